/* Preloaded into a measured program: counts the frames it presents, with the time of the first
 * and the CPU time at the latest (the whole process's and the main thread's), and catches the
 * frames-per-second counter it draws. The program itself is not changed; each wrapper calls the
 * library function it wraps. A frame is presented by Allegro's al_flip_display (the demo and the
 * floor), SDL's SDL_RenderPresent or SFML's sf::Window::display (the peers): whichever the program
 * calls is counted. Asked to (FRAME_PROBE_PIXELS_VARIABLE), it also reads back rectangles of each
 * frame just before it is presented and keeps their hash with the frame's time, so that the
 * driver can tell which frame first shows the effect of a key. */
#define _GNU_SOURCE
#include "frame_probe.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static const char FPS_PREFIX[] = "FPS: ";

static FrameProbe* probe;
/* The main thread's CPU clock: the one thread a renderer's worker threads do not stand in for. */
static clockid_t mainThreadClock;

/* The rectangles read back from each frame (FRAME_PROBE_PIXELS_VARIABLE); none when not asked. */
typedef struct Area {
    GLint x, y;
    GLsizei width, height;
} Area;
static Area areas[FRAME_PROBE_AREAS];
static int areaCount;
/* Room for the largest of them, in RGBA. */
static unsigned char* areaPixels;

/* "x,y,width,height;..." as the driver writes it; reading stops at the first rectangle that is
 * not one, and without room for the pixels none is read. */
static void readAreas(const char* list) {
    size_t largest = 0;
    for (const char* at = list; *at && areaCount < FRAME_PROBE_AREAS;) {
        Area area;
        int length = 0;
        const int fields =
            sscanf(at, "%d,%d,%d,%d%n", &area.x, &area.y, &area.width, &area.height, &length);
        if (fields != 4 || area.width <= 0 || area.height <= 0)
            break;
        areas[areaCount++] = area;
        const size_t size = (size_t)area.width * (size_t)area.height * 4;
        largest = size > largest ? size : largest;
        at += length;
        at += *at == ';';
    }
    areaPixels = areaCount > 0 ? malloc(largest) : NULL;
    if (!areaPixels)
        areaCount = 0;
}

/* Runs on the main thread, as the program is loaded. */
__attribute__((constructor)) static void openProbe(void) {
    const char* path = getenv(FRAME_PROBE_VARIABLE);
    if (!path || pthread_getcpuclockid(pthread_self(), &mainThreadClock) != 0)
        return;
    const int file = open(path, O_RDWR);
    if (file < 0)
        return;
    void* shared = mmap(NULL, sizeof(FrameProbe), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    close(file);
    if (shared == MAP_FAILED)
        return;
    probe = shared;
    const char* areaList = getenv(FRAME_PROBE_PIXELS_VARIABLE);
    if (areaList)
        readAreas(areaList);
}

/* The OpenGL functions the read-back needs, asked by name of the library the program has loaded,
 * which may not be in the global scope: SDL loads it with dlopen. Whichever of the libraries that
 * have glXGetProcAddressARB is loaded answers: libGL (SDL, SFML), or with the vendor-neutral
 * libraries the GLX one beside libOpenGL (Allegro). */
typedef void (*GlFunction)(void);
static struct {
    void (*getIntegerv)(GLenum, GLint*);
    void (*bindFramebuffer)(GLenum, GLuint);
    void (*bindBuffer)(GLenum, GLuint);
    void (*readBuffer)(GLenum);
    void (*pixelStorei)(GLenum, GLint);
    void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
} gl;

static int findGl(void) {
    static const char* const libraries[] = {"libGL.so.1", "libGLX.so.0"};
    GlFunction (*find)(const GLubyte*) = NULL;
    for (size_t i = 0; i < sizeof libraries / sizeof libraries[0] && !find; ++i) {
        void* library = dlopen(libraries[i], RTLD_NOLOAD | RTLD_LAZY);
        if (!library)
            continue;
        find = (GlFunction(*)(const GLubyte*))dlsym(library, "glXGetProcAddressARB");
        /* The program keeps it loaded. */
        dlclose(library);
    }
    if (!find)
        return 0;
    gl.getIntegerv = (void (*)(GLenum, GLint*))find((const GLubyte*)"glGetIntegerv");
    gl.bindFramebuffer = (void (*)(GLenum, GLuint))find((const GLubyte*)"glBindFramebuffer");
    gl.bindBuffer = (void (*)(GLenum, GLuint))find((const GLubyte*)"glBindBuffer");
    gl.readBuffer = (void (*)(GLenum))find((const GLubyte*)"glReadBuffer");
    gl.pixelStorei = (void (*)(GLenum, GLint))find((const GLubyte*)"glPixelStorei");
    gl.readPixels = (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))find(
        (const GLubyte*)"glReadPixels");
    return gl.getIntegerv && gl.bindFramebuffer && gl.bindBuffer && gl.readBuffer &&
           gl.pixelStorei && gl.readPixels;
}

static uint64_t hashBytes(uint64_t hash, const unsigned char* bytes, size_t count) {
    /* FNV-1a, 64 bits. */
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3u;
    }
    return hash;
}

/* The hash of the rectangles of the frame in the window's back buffer, read with the program's
 * context current, as the frame is about to be presented; 0 when none is asked for or OpenGL
 * cannot be found. The program's bindings and pixel-packing state are put back as they were. */
static uint64_t hashFrame(void) {
    static int glFound = -1;
    if (areaCount == 0)
        return 0;
    if (glFound < 0)
        glFound = findGl();
    if (!glFound)
        return 0;

    GLint readFramebuffer, readBuffer, packBuffer;
    gl.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    gl.getIntegerv(GL_READ_BUFFER, &readBuffer);
    gl.getIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    /* Rows packed tightly into client memory. */
    struct {
        GLenum name;
        GLint wanted;
        GLint program;
    } packing[] = {{GL_PACK_ALIGNMENT, 4, 0},
                   {GL_PACK_ROW_LENGTH, 0, 0},
                   {GL_PACK_SKIP_ROWS, 0, 0},
                   {GL_PACK_SKIP_PIXELS, 0, 0}};
    const size_t parameters = sizeof packing / sizeof packing[0];
    for (size_t i = 0; i < parameters; ++i) {
        gl.getIntegerv(packing[i].name, &packing[i].program);
        gl.pixelStorei(packing[i].name, packing[i].wanted);
    }
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.readBuffer(GL_BACK);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, 0);

    uint64_t hash = 0xcbf29ce484222325u;
    for (int i = 0; i < areaCount; ++i) {
        const Area* area = &areas[i];
        gl.readPixels(area->x, area->y, area->width, area->height, GL_RGBA, GL_UNSIGNED_BYTE,
                      areaPixels);
        hash = hashBytes(hash, areaPixels, (size_t)area->width * (size_t)area->height * 4);
    }

    gl.bindBuffer(GL_PIXEL_PACK_BUFFER, (GLuint)packBuffer);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)readFramebuffer);
    gl.readBuffer((GLenum)readBuffer);
    for (size_t i = 0; i < parameters; ++i)
        gl.pixelStorei(packing[i].name, packing[i].program);
    return hash;
}

static int64_t nanoseconds(clockid_t clock) {
    struct timespec now;
    clock_gettime(clock, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static void beginWrite(void) {
    __atomic_store_n(&probe->version, probe->version + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
}

static void endWrite(void) {
    __atomic_store_n(&probe->version, probe->version + 1, __ATOMIC_RELEASE);
}

/* Called after a frame has been presented, with the hash of its pixels read before. */
static void recordFrame(uint64_t pixelsHash) {
    if (!probe)
        return;
    const int64_t now = nanoseconds(CLOCK_MONOTONIC);
    const int64_t cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const int64_t mainCpu = nanoseconds(mainThreadClock);
    const uint64_t number = probe->frames + 1;
    ProbedFrame* slot = &probe->latest[(number - 1) % FRAME_PROBE_RING];
    beginWrite();
    if (number == 1)
        __atomic_store_n(&probe->firstFrameNs, now, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->lastFrameNs, now, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->frames, number, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->cpuNs, cpu, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->mainCpuNs, mainCpu, __ATOMIC_RELAXED);
    __atomic_store_n(&slot->number, number, __ATOMIC_RELAXED);
    __atomic_store_n(&slot->presentedNs, now, __ATOMIC_RELAXED);
    __atomic_store_n(&slot->pixelsHash, pixelsHash, __ATOMIC_RELAXED);
    endWrite();
}

void al_flip_display(void) {
    static void (*flip)(void);
    if (!flip)
        flip = (void (*)(void))dlsym(RTLD_NEXT, "al_flip_display");
    const uint64_t pixelsHash = hashFrame();
    flip();
    recordFrame(pixelsHash);
}

void SDL_RenderPresent(void* renderer) {
    static void (*present)(void*);
    static int (*flush)(void*);
    if (!present) {
        present = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
        flush = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderFlush");
    }
    /* SDL queues a frame's draws and runs them when the frame is presented: they are run first,
     * as the presentation would run them, so that the back buffer holds the frame. */
    if (areaCount > 0 && flush)
        flush(renderer);
    const uint64_t pixelsHash = hashFrame();
    present(renderer);
    recordFrame(pixelsHash);
}

/* sf::Window::display(), by its C++ symbol: a member function takes the object as its first
 * argument. (The name is reserved in C; it is the library's own symbol, interposed.) */
void _ZN2sf6Window7displayEv(void* window) {
    static void (*display)(void*);
    if (!display)
        display = (void (*)(void*))dlsym(RTLD_NEXT, "_ZN2sf6Window7displayEv");
    const uint64_t pixelsHash = hashFrame();
    display(window);
    recordFrame(pixelsHash);
}

/* Formats as the library's al_draw_textf does (vsnprintf rules) and draws with al_draw_text,
 * which is what the library's own al_draw_textf ends in. */
void al_draw_textf(const ALLEGRO_FONT* font, ALLEGRO_COLOR color, float x, float y, int flags,
                   const char* format, ...) {
    typedef void DrawText(const ALLEGRO_FONT*, ALLEGRO_COLOR, float, float, int, const char*);
    static DrawText* drawText;
    if (!drawText)
        drawText = (DrawText*)dlsym(RTLD_NEXT, "al_draw_text");

    char local[256];
    char* text = local;
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(local, sizeof local, format, arguments);
    va_end(arguments);
    if (length >= (int)sizeof local) {
        text = malloc((size_t)length + 1);
        va_start(arguments, format);
        vsnprintf(text, (size_t)length + 1, format, arguments);
        va_end(arguments);
    }
    if (probe && strncmp(text, FPS_PREFIX, sizeof FPS_PREFIX - 1) == 0) {
        beginWrite();
        __atomic_store_n(&probe->fps, atoll(text + sizeof FPS_PREFIX - 1), __ATOMIC_RELAXED);
        endWrite();
    }
    drawText(font, color, x, y, flags, length < 0 ? "" : text);
    if (text != local)
        free(text);
}
