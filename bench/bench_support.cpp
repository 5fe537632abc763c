/*
 * Loads the settings, derives the window's factor from them and the monitor's size, and keeps time
 * for a frame loop. One class counts frames against a steady clock and the other blocks until the
 * next deadline; they share no state.
 */
#include "bench_support.h"

#include "Scale.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <thread>

namespace bench {

std::optional<Settings> loadSettings(const char* program) {
    std::ifstream file(SETTINGS_FILE);
    // With exceptions off, a missing or malformed file gives a discarded value, which the loop
    // below reports as lacking its first key, width.
    const nlohmann::json json = nlohmann::json::parse(file, nullptr, false);
    Settings settings;
    const struct {
        const char* key;
        int Settings::*field;
    } keys[] = {{"width", &Settings::width},
                {"height", &Settings::height},
                {"scaleWin", &Settings::scaleWin},
                {"gridW", &Settings::gridW},
                {"gridH", &Settings::gridH}};
    for (const auto& key : keys) {
        // Presence is tested before the type because indexing a const object with an absent key is
        // undefined.
        if (json.is_discarded() || !json.contains(key.key) || !json[key.key].is_number()) {
            std::fprintf(stderr, "%s: %s lacks %s\n", program, SETTINGS_FILE, key.key);
            return std::nullopt;
        }
        settings.*key.field = json[key.key].get<int>();
    }
    return settings;
}

int windowScale(const Settings& settings, int monitorW, int monitorH) {
    return zarvo::scaleFor(-1, settings.scaleWin,
                           zarvo::fitsOn(monitorW, monitorH, settings.width, settings.height),
                           false);
}

void FrameCounter::count() {
    const double now = std::chrono::duration<double>(Clock::now() - _start).count();
    if (now - _windowStart >= 1.0) {
        _fps = static_cast<int>(_frames / (now - _windowStart));
        std::printf("FPS: %i\n", _fps);
        std::fflush(stdout);
        _frames = 1;
        _windowStart = now;
    }
    ++_frames;
}

void Pace::waitForTick() {
    // Advances from the previous deadline, not from now, so one late wake-up does not shift the
    // later ticks.
    _next += PERIOD;
    std::this_thread::sleep_until(_next);
}

} // namespace bench
