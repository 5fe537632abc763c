/* What the frame probe, preloaded into a measured program, shares with the benchmark driver
 * through a file both map. The probe is the only writer; a reader retries while `version` is
 * odd or changes under it. */
#ifndef ZARVO_BENCH_FRAME_PROBE_H
#define ZARVO_BENCH_FRAME_PROBE_H

#include <stdint.h>

/* The environment variable that names the shared file: one FrameProbe, as the driver set it up. */
#define FRAME_PROBE_VARIABLE "ZARVO_FRAME_PROBE"

typedef struct FrameProbe {
    uint64_t version;     /* odd while the probe writes */
    uint64_t frames;      /* frames presented (calls that have returned) */
    int64_t firstFrameNs; /* CLOCK_MONOTONIC when the first of them returned */
    int64_t lastFrameNs;  /* CLOCK_MONOTONIC when the latest returned */
    int64_t cpuNs;        /* CPU time of the whole process (all threads) when the latest returned */
    int64_t mainCpuNs;    /* CPU time of the main thread alone, at the same moment */
    int64_t fps;          /* the latest frames-per-second counter drawn ("FPS: n"), -1 before any */
} FrameProbe;

#endif
