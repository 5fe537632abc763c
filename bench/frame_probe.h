/* What the frame probe, preloaded into a measured program, shares with the benchmark driver
 * through a file both map. The probe is the only writer; a reader retries while `version` is
 * odd or changes under it. */
#ifndef ZARVO_BENCH_FRAME_PROBE_H
#define ZARVO_BENCH_FRAME_PROBE_H

#include <stdint.h>

/* The environment variable that names the shared file: one FrameProbe, as the driver set it up. */
#define FRAME_PROBE_VARIABLE "ZARVO_FRAME_PROBE"

/* The environment variable that asks the probe to read back, from each frame about to be
 * presented, the pixels of up to FRAME_PROBE_AREAS rectangles of the window's back buffer and to
 * keep a hash of them: "x,y,width,height" in window pixels from the bottom-left corner (as
 * glReadPixels takes them), several separated by ';'. Left unset, the probe makes no call to
 * OpenGL at all and every hash is 0. */
#define FRAME_PROBE_PIXELS_VARIABLE "ZARVO_FRAME_PROBE_PIXELS"
#define FRAME_PROBE_AREAS 4

/* The latest frames kept: more than a reader that looks every few milliseconds can fall behind
 * by at 60 frames per second. */
#define FRAME_PROBE_RING 32

typedef struct ProbedFrame {
    uint64_t number;     /* its place among the frames presented, from 1; 0 in an unused slot */
    int64_t presentedNs; /* CLOCK_MONOTONIC when its presentation returned */
    uint64_t pixelsHash; /* the hash of the pixels read back before it was presented, or 0 */
} ProbedFrame;

typedef struct FrameProbe {
    uint64_t version;     /* odd while the probe writes */
    uint64_t frames;      /* frames presented (calls that have returned) */
    int64_t firstFrameNs; /* CLOCK_MONOTONIC when the first of them returned */
    int64_t lastFrameNs;  /* CLOCK_MONOTONIC when the latest returned */
    int64_t cpuNs;        /* CPU time of the whole process (all threads) when the latest returned */
    int64_t mainCpuNs;    /* CPU time of the main thread alone, at the same moment */
    int64_t fps;          /* the latest frames-per-second counter drawn ("FPS: n"), -1 before any */
    /* Frame n in latest[(n - 1) % FRAME_PROBE_RING]: the last FRAME_PROBE_RING frames. */
    ProbedFrame latest[FRAME_PROBE_RING];
} FrameProbe;

#endif
