// What the floor and the peer programs share with one another: the demo's settings file, the
// windowed factor the demo starts with, the engine's frames-per-second counter, and a 60 Hz
// pace that sleeps between frames.
#pragma once

#include <chrono>
#include <optional>

namespace bench {

const char* const SETTINGS_FILE = "data/config.json";

struct Settings {
    int width = 0;
    int height = 0;
    int scaleWin = 0;
    int gridW = 0;
    int gridH = 0;
};

// The settings file as the demo reads it; empty, after `program` has said why on standard
// error, when a key is missing or the file is no JSON.
std::optional<Settings> loadSettings(const char* program);

// The windowed factor the demo starts with: the setting, limited to what fits the monitor.
int windowScale(const Settings& settings, int monitorW, int monitorH);

// The engine's counter: frames in a window of at least one second, divided by its length. Prints
// each value as "FPS: n" when its window closes.
class FrameCounter {
public:
    // Counts a frame; the first window opens as the counter is made.
    void count();
    int fps() const { return _fps; }

private:
    using Clock = std::chrono::steady_clock;
    const Clock::time_point _start = Clock::now();
    int _frames = 0;
    int _fps = 0;
    double _windowStart = 0;
};

// Ticks at 60 Hz on fixed deadlines, as the library's timer does: the program sleeps until the
// next tick, and a frame that ends late is followed at once by the next; no tick is dropped.
class Pace {
public:
    void waitForTick();

private:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration PERIOD =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    Clock::time_point _next = Clock::now();
};

} // namespace bench
