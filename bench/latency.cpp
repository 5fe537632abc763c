#include "latency.h"

#include "Wait.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <thread>
#include <time.h>

// Last: Xlib's macros clash with other headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace bench {

namespace {

// Frames that show the same watched pixels, one after the other, for the picture to be at rest.
const int SETTLED_FRAMES = 3;
// The longest wait for a frame that shows a press, or for the picture to settle.
const auto PRESS_TIMEOUT = 5s;
// The presses' moments in the frame come from a generator seeded with this plus the run's number:
// the same from one benchmark to the next, and for every program of a run.
const unsigned PRESS_SEED = 60;

// CLOCK_MONOTONIC, which the probe reads too.
int64_t monotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The frames a program presents, each taken once and in order from the probe's ring.
class FrameTrail {
public:
    FrameTrail(Program& program, const ProbeFile& probe, std::string name)
        : _program(program), _probe(probe), _name(std::move(name)) {
        takeNew();
    }

    // Takes the frames presented since the last look.
    void takeNew() {
        const FrameProbe now = _probe.read();
        const uint64_t first =
            _frames.empty() ? std::max<uint64_t>(now.frames, 1) : _frames.back().number + 1;
        for (uint64_t number = first; number <= now.frames; ++number) {
            const ProbedFrame& frame = now.latest[(number - 1) % FRAME_PROBE_RING];
            if (frame.number != number)
                throw std::runtime_error("frame " + std::to_string(number) +
                                         " left the probe's ring before it was read");
            _frames.push_back(frame);
        }
    }

    const ProbedFrame& newest() const { return _frames.back(); }

    // The first frame after frame `number` for which `wanted` holds, following the frames until
    // it has been presented; throws, saying `what` did not happen, when that takes longer than
    // PRESS_TIMEOUT or the program ends.
    template <typename Wanted>
    ProbedFrame firstAfter(uint64_t number, Wanted wanted, const std::string& what) {
        std::optional<ProbedFrame> found;
        follow(
            [&] {
                for (uint64_t n = std::max(number + 1, _frames.front().number);
                     n <= newest().number && !found; ++n)
                    if (wanted(_frames[n - _frames.front().number]))
                        found = _frames[n - _frames.front().number];
                return found.has_value();
            },
            what);
        return *found;
    }

    // The newest frame, once the latest SETTLED_FRAMES frames show the same watched pixels.
    ProbedFrame settled() {
        follow(
            [&] {
                return _frames.size() >= SETTLED_FRAMES &&
                       std::all_of(_frames.end() - SETTLED_FRAMES, _frames.end(),
                                   [&](const ProbedFrame& frame) {
                                       return frame.pixelsHash == newest().pixelsHash;
                                   });
            },
            "the watched pixels of " + _name + " did not settle");
        return newest();
    }

private:
    template <typename Reached> void follow(Reached reached, const std::string& what) {
        const bool happened = waitUntil(
            [&] {
                takeNew();
                return reached() || !_program.running();
            },
            PRESS_TIMEOUT, 1ms);
        if (!happened || !reached())
            throw std::runtime_error(what + "\n" + _program.output() + _program.errorOutput());
    }

    Program& _program;
    const ProbeFile& _probe;
    std::string _name;
    std::vector<ProbedFrame> _frames;
};

// Whether the window's picture holds no pixel of the colour to keep clear in that area.
bool clearToPress(XClient& client, WindowId window, const PressTarget& target) {
    if (!target.keptClear)
        return true;
    const Geometry geometry = client.geometry(window);
    const int scale = target.buffer.scale;
    const Area& area = *target.keptClear;
    const Image picture = client.readRoot(geometry.x + area.x * scale, geometry.y + area.y * scale,
                                          area.width * scale, area.height * scale);
    return picture.count(target.clearOf) == 0;
}

} // namespace

Buffer bufferOf(const std::filesystem::path& settingsFile) {
    std::ifstream file(settingsFile);
    const nlohmann::json settings = nlohmann::json::parse(file, nullptr, false);
    for (const char* key : {"width", "height", "scaleWin"})
        if (settings.is_discarded() || !settings.contains(key) || !settings[key].is_number())
            throw std::runtime_error(settingsFile.string() + " lacks " + key);
    return {settings["width"].get<int>(), settings["height"].get<int>(),
            settings["scaleWin"].get<int>()};
}

// Pong (examples/pong/pong.cpp) on the engine-owned frame: W moves the left paddle, 4 pixels wide
// at x = 8, up by 3 pixels a step while held, S down. The column watched is the paddle's, the
// court's whole height: nothing else is drawn in it but the ball (the centre line and the scores
// lie further in, the rebind prompt needs F1 or F2, and the attract mode's text cannot show: a
// key goes down every few frames, where pong waits 20 s without one before its attract mode).
// The ball moves 2 pixels a step across the court and crosses the column whenever it reaches
// the left end, so a key is pressed only while the ball is out of the court's left quarter, at
// least 34 steps away from the column: far more than the frames a press takes to show.
PressTarget leftPaddle(const Buffer& buffer) {
    PressTarget target;
    target.buffer = buffer;
    target.away = XK_w;
    target.back = XK_s;
    target.watched = {{8, 0, 4, buffer.height}};
    target.keptClear = Area{0, 0, buffer.width / 4, buffer.height};
    target.clearOf = {255, 255, 255};
    target.leftWith = "pong: attract mode";
    return target;
}

// The watched areas as the probe takes them (FRAME_PROBE_PIXELS_VARIABLE): in window pixels from
// the bottom-left corner.
std::string probeAreas(const PressTarget& target) {
    const Buffer& buffer = target.buffer;
    std::string list;
    for (const Area& area : target.watched)
        list += (list.empty() ? "" : ";") + std::to_string(area.x * buffer.scale) + "," +
                std::to_string((buffer.height - area.y - area.height) * buffer.scale) + "," +
                std::to_string(area.width * buffer.scale) + "," +
                std::to_string(area.height * buffer.scale);
    return list;
}

std::vector<double> pressLatencies(XClient& client, WindowId window, Program& program,
                                   const ProbeFile& probe, const PressTarget& target,
                                   const std::string& name, int presses, int run) {
    const Geometry geometry = client.geometry(window);
    if (geometry.width != target.buffer.width * target.buffer.scale ||
        geometry.height != target.buffer.height * target.buffer.scale)
        throw std::runtime_error(name + "'s window is " + std::to_string(geometry.width) + "x" +
                                 std::to_string(geometry.height) + ", not its buffer times " +
                                 std::to_string(target.buffer.scale) + " as the areas watched");
    client.focus(window);
    // The pointer rests off the window, so that the crosshair and the cursor stay where they are.
    const Geometry screen = client.geometry(client.root());
    client.moveTo(screen.width - 1, screen.height - 1);

    FrameTrail trail(program, probe, name);
    std::mt19937 random(PRESS_SEED + run);
    std::uniform_real_distribution<double> withinFrame(0, 1);
    std::vector<double> latencies;
    // How far the presses so far have moved the thing, in steps of `away`.
    int moved = 0;
    for (int press = 0; press < presses; ++press) {
        // Pressed once the watched pixels are at rest and the picture allows it.
        trail.settled();
        while (!clearToPress(client, window, target)) {
            trail.firstAfter(
                trail.newest().number, [](const ProbedFrame&) { return true; },
                "no frame of " + name);
            trail.settled();
        }
        if (trail.newest().pixelsHash == 0)
            throw std::runtime_error("the probe reads no pixels of " + name);
        const KeySymbol key = moved <= 0 ? target.away : target.back;
        // After the latest frame, one frame and a random part of another.
        trail.takeNew();
        const double framesLater = 1 + withinFrame(random);
        std::this_thread::sleep_for(std::chrono::nanoseconds(
            trail.newest().presentedNs + static_cast<int64_t>(framesLater * FRAME_MS * 1e6) -
            monotonicNs()));

        trail.takeNew();
        const ProbedFrame before = trail.newest();
        const int64_t pressNs = monotonicNs();
        client.keyDown(key);
        const ProbedFrame shown = trail.firstAfter(
            before.number,
            [&](const ProbedFrame& frame) { return frame.pixelsHash != before.pixelsHash; },
            "no frame of " + name + " shows the press");
        client.keyUp(key);
        if (shown.presentedNs < pressNs)
            throw std::runtime_error("the watched pixels of " + name +
                                     " changed before the key went down");
        latencies.push_back(milliseconds(shown.presentedNs - pressNs));

        // Where the picture shows the key held, each frame that does moved the thing a step: from
        // the first that showed the press to the first at rest.
        const ProbedFrame after = trail.settled();
        int steps = 1;
        if (target.showsHeldKey) {
            const auto atRest = [&](const ProbedFrame& frame) {
                return frame.pixelsHash == after.pixelsHash;
            };
            steps = static_cast<int>(
                trail.firstAfter(shown.number, atRest, "no frame of " + name + " at rest").number -
                shown.number);
        }
        moved += key == target.away ? steps : -steps;
    }
    return latencies;
}

void checkTargetStayed(const Program& program, const PressTarget& target, const std::string& name) {
    if (!target.leftWith.empty() && program.output().find(target.leftWith) != std::string::npos)
        throw std::runtime_error(name + " printed \"" + target.leftWith +
                                 "\" while its presses were measured");
}

} // namespace bench
