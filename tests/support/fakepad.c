/* Loaded with LD_PRELOAD into the program under test: answers the evdev ioctls that Allegro's
 * Linux joystick driver asks of a FIFO standing in for a gamepad, so that the driver takes the
 * FIFO for a real device and reads the input_event records a test writes into it.
 *
 * A FIFO is a pad when a description file "<fifo path>.pad" exists beside it:
 *     name <device name>
 *     id <bus> <vendor> <product> <version>
 *     axis <ABS_ code> <minimum> <maximum>
 *     button <KEY_/BTN_ code>
 * Every other descriptor and request goes to the real ioctl (which fails on a FIFO). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <linux/input.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

struct pad {
    char name[256];
    struct input_id id;
    unsigned char abs_bits[ABS_CNT / 8];
    unsigned char key_bits[KEY_CNT / 8];
    struct input_absinfo abs[ABS_CNT];
};

static void set_bit(unsigned char* bits, int bit) {
    bits[bit / 8] |= 1u << (bit % 8);
}

static int read_description(int fd, struct pad* pad) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode))
        return 0;
    char link[64], path[PATH_MAX + 8];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, path, PATH_MAX);
    if (length <= 0)
        return 0;
    strcpy(path + length, ".pad");
    FILE* file = fopen(path, "re");
    if (!file)
        return 0;

    memset(pad, 0, sizeof *pad);
    char line[256];
    while (fgets(line, sizeof line, file)) {
        int code, minimum, maximum;
        unsigned bus, vendor, product, version;
        if (strncmp(line, "name ", 5) == 0) {
            snprintf(pad->name, sizeof pad->name, "%s", line + 5);
            pad->name[strcspn(pad->name, "\n")] = '\0';
        } else if (sscanf(line, "id %u %u %u %u", &bus, &vendor, &product, &version) == 4) {
            pad->id.bustype = bus;
            pad->id.vendor = vendor;
            pad->id.product = product;
            pad->id.version = version;
        } else if (sscanf(line, "axis %d %d %d", &code, &minimum, &maximum) == 3 && code >= 0 &&
                   code < ABS_CNT) {
            set_bit(pad->abs_bits, code);
            pad->abs[code].minimum = minimum;
            pad->abs[code].maximum = maximum;
        } else if (sscanf(line, "button %d", &code) == 1 && code >= 0 && code < KEY_CNT) {
            set_bit(pad->key_bits, code);
        }
    }
    fclose(file);
    return 1;
}

/* Like the kernel: copies at most `size` bytes and returns how many were copied. */
static int answer(void* out, size_t size, const void* data, size_t length) {
    if (length > size)
        length = size;
    memset(out, 0, size);
    memcpy(out, data, length);
    return (int)length;
}

/* Allegro 5.2's driver asks for the name, the button and axis bitmaps and each axis' range, the
 * engine for the ids too; returns 0 for any other request. */
static int pad_ioctl(const struct pad* pad, unsigned long request, void* arg, int* result) {
    const unsigned int nr = _IOC_NR(request);
    const size_t size = _IOC_SIZE(request);
    if (nr == _IOC_NR(EVIOCGNAME(0)))
        *result = answer(arg, size, pad->name, strlen(pad->name) + 1);
    else if (nr == _IOC_NR(EVIOCGID)) {
        /* Unlike the others, the kernel's answer is 0. */
        answer(arg, size, &pad->id, sizeof pad->id);
        *result = 0;
    } else if (nr == _IOC_NR(EVIOCGBIT(EV_KEY, 0)))
        *result = answer(arg, size, pad->key_bits, sizeof pad->key_bits);
    else if (nr == _IOC_NR(EVIOCGBIT(EV_ABS, 0)))
        *result = answer(arg, size, pad->abs_bits, sizeof pad->abs_bits);
    else if (nr >= _IOC_NR(EVIOCGABS(0)) && nr < _IOC_NR(EVIOCGABS(ABS_CNT)))
        *result = answer(arg, size, &pad->abs[nr - _IOC_NR(EVIOCGABS(0))], sizeof pad->abs[0]);
    else
        return 0;
    return 1;
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*real_ioctl)(int, unsigned long, ...);
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);

    struct pad pad;
    int result;
    if (_IOC_TYPE(request) == 'E' && _IOC_DIR(request) == _IOC_READ && read_description(fd, &pad) &&
        pad_ioctl(&pad, request, arg, &result))
        return result;
    if (!real_ioctl)
        real_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    return real_ioctl(fd, request, arg);
}
