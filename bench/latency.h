// The time from a key press to the picture, as the benchmark drivers measure it: a program's key
// pressed through XTest at a random moment of a frame, and held until a frame shows it. The frame
// probe reads back rectangles of every frame where only that key changes the pixels; the latency
// runs from just before the press to the return of the first presented frame whose pixels there
// differ from those of the frame presented before the press.
#pragma once

#include "driver_support.h"

#include "Image.h"
#include "Program.h"
#include "XClient.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// A rectangle of a program's buffer, in buffer pixels from its top-left corner.
struct Area {
    int x, y, width, height;
};

// A program's buffer and the factor its window shows it at (its settings' "scaleWin", which fits
// the virtual monitor; the run checks the window's size).
struct Buffer {
    int width, height, scale;
};

// Where and how the latency of one program is measured: the key that moves a thing of its
// picture one way and the key that moves it back, the rectangles of the picture whose pixels
// change only when one of them has been pressed (the probe reads them back from every frame), and
// what else must hold when a key goes down.
struct PressTarget {
    Buffer buffer{};
    zarvo::test::KeySymbol away = 0;
    zarvo::test::KeySymbol back = 0;
    std::vector<Area> watched;
    // Whether every frame in which a key has moved the thing shows it held (the markers' lamps):
    // the driver then counts those frames, one step each, and presses the key that brings the
    // thing back to where it started. Otherwise the two keys alternate.
    bool showsHeldKey = false;
    // A part of the picture that must hold no pixel of `clearOf` when a key goes down: pong's
    // ball, which would change the watched pixels too.
    std::optional<Area> keptClear;
    zarvo::test::Rgb clearOf;
    // A line the program prints when it stops showing what is watched (pong's attract mode): a
    // run in which it is printed fails.
    std::string leftWith;
};

const double FRAME_MS = 1000.0 / 60;

// The buffer that a program's settings file gives ("width", "height", "scaleWin").
Buffer bufferOf(const std::filesystem::path& settingsFile);

// Pong's left paddle (examples/pong), moved by W and S.
PressTarget leftPaddle(const Buffer& buffer);

// The watched areas as the probe takes them (FRAME_PROBE_PIXELS_VARIABLE).
std::string probeAreas(const PressTarget& target);

// Presses the target's keys `presses` times in `window`, the window of `program`, whose frames
// `probe` follows (started with probeAreas(target)), each at a random moment of a frame once the
// watched pixels have settled, from a generator seeded with the run's number; holds each key
// until a frame shows it. Gives the time from each press to the return of the first presented
// frame whose watched pixels differ from those of the frame presented before the press, in
// milliseconds. `name` names the program in failures.
std::vector<double> pressLatencies(zarvo::test::XClient& client, zarvo::test::WindowId window,
                                   zarvo::test::Program& program, const ProbeFile& probe,
                                   const PressTarget& target, const std::string& name, int presses,
                                   int run);

// Throws if the program, now ended, printed the target's `leftWith` line.
void checkTargetStayed(const zarvo::test::Program& program, const PressTarget& target,
                       const std::string& name);

} // namespace bench
