/* Preloaded into a measured program: counts the frames it presents, with the time of the first
 * and the CPU time at the latest (the whole process's and the main thread's), and catches the
 * frames-per-second counter it draws. The program itself is not changed; each wrapper calls the
 * library function it wraps. A frame is presented by Allegro's al_flip_display (the demo and the
 * floor), SDL's SDL_RenderPresent or SFML's sf::Window::display (the peers): whichever the program
 * calls is counted. */
#define _GNU_SOURCE
#include "frame_probe.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>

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
    if (shared != MAP_FAILED)
        probe = shared;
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

/* Called after a frame has been presented. */
static void recordFrame(void) {
    if (!probe)
        return;
    const int64_t now = nanoseconds(CLOCK_MONOTONIC);
    const int64_t cpu = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const int64_t mainCpu = nanoseconds(mainThreadClock);
    beginWrite();
    if (probe->frames == 0)
        __atomic_store_n(&probe->firstFrameNs, now, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->lastFrameNs, now, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->frames, probe->frames + 1, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->cpuNs, cpu, __ATOMIC_RELAXED);
    __atomic_store_n(&probe->mainCpuNs, mainCpu, __ATOMIC_RELAXED);
    endWrite();
}

void al_flip_display(void) {
    static void (*flip)(void);
    if (!flip)
        flip = (void (*)(void))dlsym(RTLD_NEXT, "al_flip_display");
    flip();
    recordFrame();
}

void SDL_RenderPresent(void* renderer) {
    static void (*present)(void*);
    if (!present)
        present = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    present(renderer);
    recordFrame();
}

/* sf::Window::display(), by its C++ symbol: a member function takes the object as its first
 * argument. (The name is reserved in C; it is the library's own symbol, interposed.) */
void _ZN2sf6Window7displayEv(void* window) {
    static void (*display)(void*);
    if (!display)
        display = (void (*)(void*))dlsym(RTLD_NEXT, "_ZN2sf6Window7displayEv");
    display(window);
    recordFrame();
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
