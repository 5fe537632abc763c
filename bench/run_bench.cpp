// The benchmark: the demo against the floor program (floor.cpp) and the peer programs (the demo's
// frame drawn with SDL2 and with SFML, where they were built), alternately, on a virtual X server
// of its own, in two scenarios: at rest (no input) and in play (the keys of both players held in
// a fixed script, so that the markers move and every curve changes every frame). Every program
// runs with the frame probe (frame_probe.c) preloaded, which counts the frames it presents; each
// run is measured over the same number of frames after a warm-up and then ended with Escape. Per
// run: CPU time (user + system, all threads) per frame, the main thread's CPU time per frame (what
// a machine whose GPU draws still spends on its CPU: the renderer's worker threads stand in for the
// GPU here), time from the start of the process to its first presented frame, peak resident memory,
// the lowest value of the program's own frames-per-second counter while measured, and for the demo
// at rest the CPU time per frame while an assignment prompt waits (right mouse button held over its
// window). The demo tunes glibc's allocator itself; each peer runs once more with the same tuning
// through glibc's environment variables. Prints every run, then the medians and the ratios of each
// demo to the floor and to the peers.
//
// Then the latency from a key press to the picture, of each demo, of pong (the example game, on
// the engine-owned frame) and of each peer as it is, in rounds too: in each run a program's key is
// pressed --latency-presses times through XTest, each at a random moment of a frame (from a
// seeded generator), and held until a frame shows it. The probe reads back rectangles of every
// frame where only that key changes the pixels; the latency runs from just before the press to
// the return of the first presented frame whose pixels there differ from those of the frame
// presented before the press. Prints every run, then the median and the worst of all presses of
// each program, in milliseconds and in 60 Hz frames, and their ratios to each peer's.
//
// Then what ten mode changes cost a game's frames: the toggling game (toggling_game.cpp), in
// rounds too, on a virtual X server of its own without a window manager and on one with openbox.
// Prints every run, then per build and server the medians of the steps its frames dropped, of its
// longest frame, and of the time its 360 steps took over the 6 s they take at 60 Hz.
//
//   run_bench [--runs N] [--frames N] [--warm-up N] [--prompt-frames N] [--latency-presses N]
//             [--demo PROGRAM]... [--floor PROGRAM] [--game PROGRAM]...
//             [--scenarios rest,play,latency,toggles] [--peers yes|no]
//
// Each --demo adds a build of the demo (e.g. one before an optimisation), measured in the same
// rounds; without it, the demo built here. --floor measures another build of the floor. Each
// --game adds a build of the toggling game the same way. --scenarios names what is measured, any
// of rest, play, latency and toggles (all four by default).
#include "driver_support.h"
#include "frame_probe.h"
#include "latency.h"
#include "peer_scene.h"

#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros clash with other headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;
using namespace bench;

namespace {

enum class Scenario { AT_REST, IN_PLAY };

struct Options {
    int runs = 5;
    int frames = 600; // 10 s at 60 Hz
    int warmUp = 120; // the counter's first one-second window, opened at start-up, has closed
    int promptFrames = 300;
    std::vector<std::string> demos;
    std::string floor = BENCH_FLOOR;
    std::vector<Scenario> scenarios{Scenario::AT_REST, Scenario::IN_PLAY};
    bool latency = true;
    int latencyPresses = 60;
    std::vector<std::string> games;
    bool toggles = true;
    bool peers = true;
};

// The demo prints this just before its first prompt frame.
const char* const ASSIGNMENT_STARTS = "*--- ASSIGN CONTROLLER ---*\n";
const char* const ASSIGNED = " * OK * ";
// Four directions of two players.
const int PROMPTS = 8;
const int RIGHT_MOUSE_BUTTON = 3;

// glibc's allocator tuned as the demo tunes it at start-up (platform::keepFreedMemory).
const Environment ALLOCATOR_TUNING = {{"MALLOC_MMAP_THRESHOLD_", "33554432"},
                                      {"MALLOC_TRIM_THRESHOLD_", "67108864"}};

// In play: the keys held, step by step, each step for STEP_FRAMES frames of the program's own,
// over and over. Player 0 steers with Z, S, Q, D (up, down, left, right), player 1 with the
// arrows; over one round each marker makes a loop and comes back to where it started, 45 pixels
// at most from the centre. The graphs span 480 frames, so the measurement starts once the script
// has run that long: from then on every direction graph holds presses and releases, and every
// frame moves them.
const int STEP_FRAMES = 15;
const std::vector<std::vector<KeySymbol>> PLAY_SCRIPT = {
    {XK_d, XK_Up},   {XK_d, XK_Up, XK_Left},    {XK_d, XK_s, XK_Left},  {XK_s, XK_Left},  {},
    {XK_q, XK_Down}, {XK_q, XK_Down, XK_Right}, {XK_q, XK_z, XK_Right}, {XK_z, XK_Right}, {},
};
const int PLAY_WARM_UP = 480;

// A program measured: a build of the demo, the floor or a peer.
struct Contender {
    std::string name;
    std::string binary;
    Environment environment;
    bool isDemo;
};

struct Run {
    double cpuPerFrameMs = NAN;
    double mainCpuPerFrameMs = NAN;
    double firstFrameMs = NAN;
    double peakRssMiB = NAN;
    int lowestFps = -1;
    double promptCpuPerFrameMs = NAN;
    double promptFramesPerSecond = NAN;
};

// The keys of the play script, pressed and released through XTest as a program's frames pass.
class PlayScript {
public:
    explicit PlayScript(XClient& client) : _client(client) {}
    ~PlayScript() {
        try {
            releaseAll();
        } catch (const std::exception&) {
            // The server is gone with the program's run; nothing is held any more.
        }
    }
    PlayScript(const PlayScript&) = delete;
    PlayScript& operator=(const PlayScript&) = delete;

    // Holds the keys of the step that frame `frames` belongs to.
    void follow(uint64_t frames) {
        const auto& step = PLAY_SCRIPT[frames / STEP_FRAMES % PLAY_SCRIPT.size()];
        const std::set<KeySymbol> wanted(step.begin(), step.end());
        for (KeySymbol key : std::set<KeySymbol>(_held))
            if (!wanted.count(key)) {
                _client.keyUp(key);
                _held.erase(key);
            }
        for (KeySymbol key : wanted)
            if (_held.insert(key).second)
                _client.keyDown(key);
    }

    void releaseAll() {
        for (KeySymbol key : _held)
            _client.keyUp(key);
        _held.clear();
    }

private:
    XClient& _client;
    std::set<KeySymbol> _held;
};

// One measured program, started in a sandbox of its own, with `extra` in its environment.
class Subject {
public:
    Subject(const XServer& server, const Contender& contender, const Environment& extra = {})
        : _drawsItsCounter(contender.isDemo), _start(std::chrono::steady_clock::now()),
          _program(_sandbox,
                   combined(combined(combined(server.environment(), contender.environment),
                                     {{"LD_PRELOAD", BENCH_FRAME_PROBE},
                                      {FRAME_PROBE_VARIABLE, _probe.path()}}),
                            extra),
                   contender.binary) {}

    Program& program() { return _program; }
    const ProbeFile& probe() const { return _probe; }
    const FrameProbe current() const { return _probe.read(); }

    double firstFrameMs() {
        const FrameProbe first = waitForFrames(1, 30s);
        const int64_t startNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(_start.time_since_epoch()).count();
        return milliseconds(first.firstFrameNs - startNs);
    }

    // Called with the frame count while frames are awaited.
    void onFrames(std::function<void(uint64_t)> follow) { _follow = std::move(follow); }

    // The probe once `frames` frames have been presented. While waiting, keeps the lowest
    // counter value shown (the first one-second window is not counted: it opens at start-up).
    FrameProbe waitForFrames(uint64_t frames, std::chrono::milliseconds timeout) {
        FrameProbe now = current();
        const bool reached = waitUntil(
            [&] {
                now = current();
                if (_follow)
                    _follow(now.frames);
                const int fps = _watchFps ? reportedFps() : -1;
                if (fps >= 0)
                    _lowestFps = _lowestFps < 0 ? fps : std::min(_lowestFps, fps);
                return now.frames >= frames || !_program.running();
            },
            timeout, 2ms);
        const std::string failure = "no frame " + std::to_string(frames) + " (" +
                                    std::to_string(now.frames) + " presented)\n" +
                                    _program.output() + _program.errorOutput();
        if (now.frames == 0 && !_program.running())
            throw StartFailure(failure);
        if (!reached || now.frames < frames)
            throw std::runtime_error(failure);
        return now;
    }

    void watchFps(bool watch) { _watchFps = watch; }
    int lowestFps() const { return _lowestFps; }

    // VmHWM of the running program.
    double peakRssMiB() {
        std::ifstream status("/proc/" + std::to_string(_program.pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stod(line.substr(6)) / 1024;
        throw std::runtime_error("no VmHWM for the program");
    }

private:
    // The demo draws its counter (the probe catches it); the floor and the peers print it.
    int reportedFps() {
        if (_drawsItsCounter)
            return static_cast<int>(current().fps);
        const std::string output = _program.output();
        const std::size_t last = output.rfind("FPS: ");
        return last == std::string::npos ? -1 : std::stoi(output.substr(last + 5));
    }

    bool _drawsItsCounter;
    bool _watchFps = false;
    int _lowestFps = -1;
    std::function<void(uint64_t)> _follow;
    ProbeFile _probe;
    Sandbox _sandbox;
    std::chrono::steady_clock::time_point _start;
    Program _program;
};

double cpuPerFrameMs(const FrameProbe& from, const FrameProbe& to) {
    return milliseconds(to.cpuNs - from.cpuNs) / (to.frames - from.frames);
}

double mainCpuPerFrameMs(const FrameProbe& from, const FrameProbe& to) {
    return milliseconds(to.mainCpuNs - from.mainCpuNs) / (to.frames - from.frames);
}

std::chrono::milliseconds timeFor(int frames) {
    return std::chrono::milliseconds(frames * 1000 / 60 * 3) + 20s;
}

// Holds the right button over the demo until its prompt has shown `promptFrames` frames, then
// answers the eight prompts with the keys A to H (one key each: a release followed at once by a
// press of the same key would read as an auto-repeat).
void measurePrompt(Subject& demo, XClient& client, WindowId window, const Options& options,
                   Run& run) {
    const Geometry geometry = client.geometry(window);
    client.moveTo(geometry.x + geometry.width / 2, geometry.y + geometry.height / 2);
    client.buttonDown(RIGHT_MOUSE_BUTTON);
    if (!demo.program().waitForOutput(ASSIGNMENT_STARTS, 10s))
        throw std::runtime_error("the demo shows no assignment prompt\n" + demo.program().output());
    const FrameProbe settled = demo.waitForFrames(demo.current().frames + 30, timeFor(30));
    const FrameProbe end =
        demo.waitForFrames(settled.frames + options.promptFrames, timeFor(options.promptFrames));
    run.promptCpuPerFrameMs = cpuPerFrameMs(settled, end);
    run.promptFramesPerSecond =
        (end.frames - settled.frames) / ((end.lastFrameNs - settled.lastFrameNs) / 1e9);
    client.buttonUp(RIGHT_MOUSE_BUTTON);

    const auto answers = [&] {
        const std::string output = demo.program().output();
        int found = 0;
        for (std::size_t at = output.find(ASSIGNED); at != std::string::npos;
             at = output.find(ASSIGNED, at + 1))
            ++found;
        return found;
    };
    // Each key stays down until the demo has taken it: on a loaded machine a short press can
    // fall between two of its scans.
    for (int answered = 1; answered <= PROMPTS; ++answered) {
        const KeySymbol key = XK_a + answered - 1;
        client.keyDown(key);
        const bool taken = waitUntil([&] { return answers() >= answered; }, 10s);
        client.keyUp(key);
        if (!taken)
            throw std::runtime_error("prompt " + std::to_string(answered) + " not answered\n" +
                                     demo.program().output());
    }
}

// Ends a run with Escape; a run counts only if the program then exits with status 0.
void end(Subject& subject, XClient& client, const Contender& contender) {
    // Held until the program ends: a short press can fall between two scans on a busy machine.
    client.keyDown(XK_Escape);
    const int status = subject.program().wait(20s);
    client.keyUp(XK_Escape);
    if (status != 0)
        throw std::runtime_error(contender.binary + " ended with status " + std::to_string(status) +
                                 "\n" + subject.program().output() +
                                 subject.program().errorOutput());
}

Run measure(const XServer& server, XClient& client, const Contender& contender, Scenario scenario,
            const Options& options) {
    Subject subject(server, contender);
    Run run;
    run.firstFrameMs = subject.firstFrameMs();
    const WindowId window = client.waitForWindow(subject.program().pid());
    client.focus(window);
    PlayScript script(client);
    if (scenario == Scenario::IN_PLAY)
        subject.onFrames([&](uint64_t frames) { script.follow(frames); });

    const int warmUp =
        scenario == Scenario::IN_PLAY ? std::max(options.warmUp, PLAY_WARM_UP) : options.warmUp;
    const FrameProbe from = subject.waitForFrames(warmUp, timeFor(warmUp));
    subject.watchFps(true);
    const FrameProbe to =
        subject.waitForFrames(from.frames + options.frames, timeFor(options.frames));
    subject.watchFps(false);
    subject.onFrames(nullptr);
    script.releaseAll();
    run.cpuPerFrameMs = cpuPerFrameMs(from, to);
    run.mainCpuPerFrameMs = mainCpuPerFrameMs(from, to);
    run.lowestFps = subject.lowestFps();
    if (contender.isDemo && scenario == Scenario::AT_REST)
        measurePrompt(subject, client, window, options, run);

    run.peakRssMiB = subject.peakRssMiB();
    end(subject, client, contender);
    return run;
}

// --- From a key press to the picture ---

// A program whose latency is measured; the peers' are the measures the others are compared with.
struct Pressed {
    Contender contender;
    PressTarget target;
    bool isPeer;
};

// The demo's scene, which the peers draw too (peer_scene.h). Player 1's arrows move marker 1 one
// pixel a frame and light the lamp of the arrow held, an opaque disc of radius LAMP_RADIUS on its
// ellipse; marker 0, player 0's, whose keys stay up here, starts at the same place, the buffer's
// centre, and stays there. A band of rows around the centre does not do: the curves of the
// keyboard's direction graphs run from row 150 to 210 and across the buffer's centre, and each
// press leaves a step in them that scrolls through the markers (whose fills are translucent) for
// the graphs' 480 frames. Marker 0's left and right lamps are opaque and drawn over the graphs,
// so the squares watched, inside them (their corners 3.5 pixels from the lamp's centre, within
// its radius of 4 even as a 20-sided fan), show only what is drawn later over marker 0: marker 1
// (its fill, outline, lamps and name), the frame counter, which is at the top right, and the
// crosshair and the cursor, which stay where the pointer rests, off the window. At rest they do
// not change, wherever marker 1 stands. From the first frame that sees an arrow down, marker 1's
// lamp of that arrow is lit (red) and covers part of the square as long as marker 1 stands
// within a few pixels of the centre: the frames with a lamp lit tell how far it went, and the
// driver brings it back.
PressTarget markers(const Buffer& buffer) {
    const int centreX = buffer.width / 2;
    const int centreY = buffer.height / 2;
    const int half = 3;
    PressTarget target;
    target.buffer = buffer;
    target.away = XK_Right;
    target.back = XK_Left;
    for (const float lampX : {centreX - bench::MARKER_RX, centreX + bench::MARKER_RX})
        target.watched.push_back(
            {static_cast<int>(lampX) - half, centreY - half, 2 * half, 2 * half});
    target.showsHeldKey = true;
    return target;
}

// Presses one program's key `options.latencyPresses` times (pressLatencies), after the warm-up.
std::vector<double> measureLatency(const XServer& server, XClient& client, const Pressed& pressed,
                                   const Options& options, int run) {
    const PressTarget& target = pressed.target;
    // A home of its own: nothing saved by an earlier session (pong keeps its players' bindings
    // there) steers the program.
    TempDirectory home("zarvo-bench-home");
    Subject subject(server, pressed.contender,
                    {{FRAME_PROBE_PIXELS_VARIABLE, probeAreas(target)}, {"HOME", home.path()}});
    subject.waitForFrames(1, 30s);
    const WindowId window = client.waitForWindow(subject.program().pid());
    subject.waitForFrames(options.warmUp, timeFor(options.warmUp));
    const std::vector<double> latencies =
        pressLatencies(client, window, subject.program(), subject.probe(), target,
                       pressed.contender.name, options.latencyPresses, run);
    end(subject, client, pressed.contender);
    checkTargetStayed(subject.program(), target, pressed.contender.name);
    return latencies;
}

double median(std::vector<double> values) {
    values.erase(
        std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
        values.end());
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Field> double medianOf(const std::vector<Run>& runs, Field field) {
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(field(run));
    return median(values);
}

const char* scenarioName(Scenario scenario) {
    return scenario == Scenario::AT_REST ? "at rest" : "in play";
}

void printRun(const std::string& name, Scenario scenario, int index, const Run& run) {
    std::printf("%-14s %-8s %3d %10.3f %10.3f %12.1f %10.1f %6d", name.c_str(),
                scenarioName(scenario), index, run.cpuPerFrameMs, run.mainCpuPerFrameMs,
                run.firstFrameMs, run.peakRssMiB, run.lowestFps);
    if (!std::isnan(run.promptCpuPerFrameMs))
        std::printf(" %12.3f %9.1f", run.promptCpuPerFrameMs, run.promptFramesPerSecond);
    std::printf("\n");
    std::fflush(stdout);
}

std::string machine(const std::string& renderer) {
    return processors() + ", renderer " + renderer;
}

std::string floorRenderer(const XServer& server) {
    Sandbox sandbox;
    Program floor(sandbox, server.environment(), BENCH_FLOOR);
    floor.waitForOutput("renderer: ", 30s);
    const bool printed = floor.waitForOutput("\n", 5s);
    floor.kill();
    const std::string output = floor.output();
    const std::size_t at = output.find("renderer: ");
    if (!printed || at == std::string::npos)
        return "unknown";
    return output.substr(at + 10, output.find('\n', at) - at - 10);
}

// The peers built here, as they are: BENCH_PEERS is "name|program|name|program...", empty
// without peers.
std::vector<Contender> peerBuilds() {
    std::vector<Contender> builds;
    for (const auto& [name, program] : namedPrograms(BENCH_PEERS))
        builds.push_back({name, program, {}, false});
    return builds;
}

// Each peer as it is and with the allocator tuned.
std::vector<Contender> peers() {
    std::vector<Contender> contenders;
    for (const Contender& build : peerBuilds()) {
        contenders.push_back(build);
        contenders.push_back({build.name + " tuned", build.binary, ALLOCATOR_TUNING, false});
    }
    return contenders;
}

// All runs of one contender in one scenario.
struct Results {
    const Contender* contender;
    Scenario scenario;
    std::vector<Run> runs;

    double cpu() const {
        return medianOf(runs, [](const Run& r) { return r.cpuPerFrameMs; });
    }
    double mainCpu() const {
        return medianOf(runs, [](const Run& r) { return r.mainCpuPerFrameMs; });
    }
};

void printSummary(const std::vector<Contender>& contenders, const std::vector<Results>& results,
                  const Options& options) {
    const auto find = [&](const std::string& name, Scenario scenario) -> const Results* {
        for (const Results& r : results)
            if (r.contender->name == name && r.scenario == scenario)
                return &r;
        return nullptr;
    };
    // A column per demo: its figure divided by each row's.
    const auto printDemoHeadings = [&] {
        for (const Contender& demo : contenders)
            if (demo.isDemo)
                std::printf(" %12s", (demo.name + "/x").c_str());
        std::printf("\n");
    };
    const auto printDemoRatios = [&](const Results& row, double (Results::*figure)() const) {
        for (const Contender& demo : contenders)
            if (demo.isDemo)
                std::printf(" %12.2f",
                            (find(demo.name, row.scenario)->*figure)() / (row.*figure)());
        std::printf("\n");
    };
    for (Scenario scenario : options.scenarios) {
        std::printf("\nCPU per frame, %s (medians, ms)\n%-14s %10s %6s", scenarioName(scenario), "",
                    "cpu/frame", "FPS");
        printDemoHeadings();
        for (const Contender& contender : contenders) {
            const Results* row = find(contender.name, scenario);
            std::printf("%-14s %10.3f %6.0f", contender.name.c_str(), row->cpu(),
                        medianOf(row->runs, [](const Run& r) { return double(r.lowestFps); }));
            printDemoRatios(*row, &Results::cpu);
        }
        for (const Contender& demo : contenders) {
            if (!demo.isDemo)
                continue;
            const double cpu = find(demo.name, scenario)->cpu();
            const double floorRatio = cpu / find("floor", scenario)->cpu();
            std::printf("%s / floor %.2f (target <= 1.25: %s)", demo.name.c_str(), floorRatio,
                        floorRatio <= 1.25 ? "met" : "MISSED");
            double cheapestPeer = NAN;
            for (const Contender& peer : contenders)
                if (!peer.isDemo && peer.name != "floor")
                    cheapestPeer = std::fmin(cheapestPeer, find(peer.name, scenario)->cpu());
            if (!std::isnan(cheapestPeer))
                std::printf("; / cheaper peer %.2f (target <= 0.8: %s)", cpu / cheapestPeer,
                            cpu / cheapestPeer <= 0.8 ? "met" : "MISSED");
            std::printf("\n");
        }

        // No target: what a machine whose GPU draws would still pay on its CPU.
        std::printf("\nMain thread's CPU per frame, %s (medians, ms; share of the process's)\n"
                    "%-14s %10s %6s",
                    scenarioName(scenario), "", "main/frame", "share");
        printDemoHeadings();
        for (const Contender& contender : contenders) {
            const Results* row = find(contender.name, scenario);
            std::printf("%-14s %10.3f %5.0f%%", contender.name.c_str(), row->mainCpu(),
                        100 * row->mainCpu() / row->cpu());
            printDemoRatios(*row, &Results::mainCpu);
        }
    }

    const Results* floor = find("floor", Scenario::AT_REST);
    if (!floor)
        return;
    std::printf("\nAt rest, against the floor (medians)\n%-14s %12s %10s %12s\n", "", "first frame",
                "peak RSS", "prompt cpu/f");
    std::printf("%-14s %12.1f %10.1f %12s\n", "floor",
                medianOf(floor->runs, [](const Run& r) { return r.firstFrameMs; }),
                medianOf(floor->runs, [](const Run& r) { return r.peakRssMiB; }), "");
    for (const Contender& demo : contenders) {
        if (!demo.isDemo)
            continue;
        const Results* row = find(demo.name, Scenario::AT_REST);
        const double first = medianOf(row->runs, [](const Run& r) { return r.firstFrameMs; });
        const double rss = medianOf(row->runs, [](const Run& r) { return r.peakRssMiB; });
        const double prompt =
            medianOf(row->runs, [](const Run& r) { return r.promptCpuPerFrameMs; });
        std::printf("%-14s %12.1f %10.1f %12.3f\n", demo.name.c_str(), first, rss, prompt);
        const double firstRatio =
            first / medianOf(floor->runs, [](const Run& r) { return r.firstFrameMs; });
        const double rssRatio =
            rss / medianOf(floor->runs, [](const Run& r) { return r.peakRssMiB; });
        const double promptRatio = prompt / floor->cpu();
        std::printf("%-14s %12.2f %10.2f %12.2f   (targets <= 1.2, <= 1.1, <= 1.25: %s, %s, %s)\n",
                    "  / floor", firstRatio, rssRatio, promptRatio,
                    firstRatio <= 1.2 ? "met" : "MISSED", rssRatio <= 1.1 ? "met" : "MISSED",
                    promptRatio <= 1.25 ? "met" : "MISSED");
        std::printf("%-14s %12s %10s %12.1f prompt frames per second\n", "", "", "",
                    medianOf(row->runs, [](const Run& r) { return r.promptFramesPerSecond; }));
    }
    std::printf("(prompt CPU per frame is compared with the floor's CPU per frame at rest)\n");
}

// The programs whose latency is measured: each demo, pong and each peer as it is.
std::vector<Pressed> pressedPrograms(const std::vector<Contender>& contenders,
                                     const Options& options) {
    const PressTarget scene =
        markers(bufferOf(std::filesystem::path(ZARVO_SOURCE_DIR) / "data" / "config.json"));
    std::vector<Pressed> programs;
    for (const Contender& contender : contenders)
        if (contender.isDemo)
            programs.push_back({contender, scene, false});
    const std::filesystem::path pong = BENCH_PONG;
    if (!pong.empty())
        programs.push_back({{"pong", pong, {}, false},
                            leftPaddle(bufferOf(pong.parent_path() / "data" / "pong.json")),
                            false});
    if (options.peers)
        for (const Contender& peer : peerBuilds())
            programs.push_back({peer, scene, true});
    return programs;
}

double worst(const std::vector<double>& values) {
    return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

void printLatencySummary(const std::vector<Pressed>& programs,
                         const std::vector<std::vector<double>>& latencies) {
    std::printf("\nKey press to picture, all runs (ms, and frames of 1/60 s; the ratios are the "
                "program's over the peer's)\n%-14s %8s %9s %9s %8s %8s",
                "", "presses", "median", "worst", "median", "worst");
    for (const Pressed& peer : programs)
        if (peer.isPeer)
            std::printf(" %13s %13s", ("median/" + peer.contender.name).c_str(),
                        ("worst/" + peer.contender.name).c_str());
    std::printf("\n%-14s %8s %9s %9s %8s %8s\n", "", "", "ms", "ms", "frames", "frames");
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const double medianMs = median(latencies[i]);
        const double worstMs = worst(latencies[i]);
        std::printf("%-14s %8zu %9.2f %9.2f %8.2f %8.2f", programs[i].contender.name.c_str(),
                    latencies[i].size(), medianMs, worstMs, medianMs / FRAME_MS,
                    worstMs / FRAME_MS);
        for (std::size_t peer = 0; peer < programs.size() && !programs[i].isPeer; ++peer)
            if (programs[peer].isPeer)
                std::printf(" %13.2f %13.2f", medianMs / median(latencies[peer]),
                            worstMs / worst(latencies[peer]));
        std::printf("\n");
    }
}

// The latency of each program, measured in rounds as the CPU time is: every program once a round.
void measureLatencies(const XServer& server, XClient& client, const std::vector<Pressed>& programs,
                      const Options& options) {
    std::printf("Key press to picture: %d presses of each program in each of %d runs, "
                "alternately, from just before the XTest press to the return of the first "
                "presented frame that shows it; load average %s\n",
                options.latencyPresses, options.runs, loadAverage().c_str());
    for (const Pressed& program : programs)
        std::printf("%-14s %s\n", program.contender.name.c_str(), program.contender.binary.c_str());
    std::printf("\n%-14s %3s %8s %9s %9s\n%-14s %3s %8s %9s %9s\n", "", "run", "presses", "median",
                "worst", "", "", "", "ms", "ms");
    std::vector<std::vector<double>> latencies(programs.size());
    for (int run = 1; run <= options.runs; ++run)
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const std::vector<double> presses =
                startedAgainIfNeeded("run_bench", programs[i].contender.binary, [&] {
                    return measureLatency(server, client, programs[i], options, run);
                });
            latencies[i].insert(latencies[i].end(), presses.begin(), presses.end());
            std::printf("%-14s %3d %8zu %9.2f %9.2f\n", programs[i].contender.name.c_str(), run,
                        presses.size(), median(presses), worst(presses));
            std::fflush(stdout);
        }
    printLatencySummary(programs, latencies);
}

// The CPU time and the rest, in rounds: each round every program at rest, then every program in
// play.
void measureCpu(const XServer& server, XClient& client, const std::vector<Contender>& contenders,
                const Options& options) {
    std::printf("%-14s %-8s %3s %10s %10s %12s %10s %6s %12s %9s\n", "", "", "run", "cpu/frame",
                "main/frame", "first frame", "peak RSS", "FPS", "prompt cpu/f", "prompt/s");
    std::printf("%-14s %-8s %3s %10s %10s %12s %10s %6s %12s %9s\n", "", "", "", "ms", "ms", "ms",
                "MiB", "lowest", "ms", "frames");
    std::vector<Results> results;
    for (const Contender& contender : contenders)
        for (Scenario scenario : options.scenarios)
            results.push_back({&contender, scenario, {}});
    for (int i = 1; i <= options.runs; ++i)
        for (Scenario scenario : options.scenarios)
            for (Results& row : results)
                if (row.scenario == scenario) {
                    row.runs.push_back(
                        startedAgainIfNeeded("run_bench", row.contender->binary, [&] {
                            return measure(server, client, *row.contender, scenario, options);
                        }));
                    printRun(row.contender->name, scenario, i, row.runs.back());
                }
    printSummary(contenders, results, options);
}

// --- Mode changes in a game ---

// What one run of the toggling game printed at its end.
struct Toggles {
    long long steps = 0;
    long long dropped = 0;
    double longestFrameMs = NAN;
    double seconds = NAN;
};

Toggles runTogglingGame(const XServer& server, const std::string& game) {
    Sandbox sandbox;
    Program program(sandbox, server.environment(), game);
    const int status = program.wait(60s);
    const std::string output = program.output();
    const std::size_t line = output.rfind("steps ");
    Toggles toggles;
    if (status != 0 || line == std::string::npos ||
        std::sscanf(output.c_str() + line,
                    "steps %lld dropped %lld longest frame %lf ms took %lf s", &toggles.steps,
                    &toggles.dropped, &toggles.longestFrameMs, &toggles.seconds) != 4)
        throw std::runtime_error(game + " ended with status " + std::to_string(status) + "\n" +
                                 output + program.errorOutput());
    return toggles;
}

// The time the toggling game's steps took, from its first step to the one after its last, over
// the 6 s they take at 60 Hz.
double tookOverNominal(const Toggles& toggles) {
    return (toggles.seconds + 1.0 / 60) / 6.0;
}

void measureToggles(const std::vector<std::string>& games, const Options& options) {
    std::printf("Ten fullscreen toggles in a game, one every 36 of its 360 steps: %d runs of each "
                "build on each server, alternately; load average %s\n",
                options.runs, loadAverage().c_str());
    for (std::size_t i = 0; i < games.size(); ++i)
        std::printf("game %-9zu %s\n", i + 1, games[i].c_str());
    const char* const headings = "%-6s %-16s %3s %8s %10s %8s\n";
    std::printf("\n");
    std::printf(headings, "", "window manager", "run", "dropped", "longest", "took");
    std::printf(headings, "", "", "", "steps", "frame ms", "/ 6 s");
    struct Row {
        std::size_t game;
        const char* windowManager;
        std::vector<Toggles> runs;
    };
    std::vector<Row> rows;
    for (const bool underOpenbox : {false, true}) {
        const char* const windowManager = underOpenbox ? "openbox" : "none";
        const auto server = XServer::startXvfb();
        if (underOpenbox)
            server->startWindowManager();
        const std::size_t first = rows.size();
        for (std::size_t game = 0; game < games.size(); ++game)
            rows.push_back({game, windowManager, {}});
        for (int run = 1; run <= options.runs; ++run)
            for (std::size_t i = first; i < rows.size(); ++i) {
                Row& row = rows[i];
                row.runs.push_back(runTogglingGame(*server, games[row.game]));
                const Toggles& t = row.runs.back();
                std::printf("game %-1zu %-16s %3d %8lld %10.1f %8.2f\n", row.game + 1,
                            windowManager, run, t.dropped, t.longestFrameMs, tookOverNominal(t));
                std::fflush(stdout);
            }
    }
    std::printf("\nTen fullscreen toggles in a game (medians)\n");
    std::printf(headings, "", "window manager", "", "dropped", "longest", "took");
    std::printf(headings, "", "", "", "steps", "frame ms", "/ 6 s");
    for (const Row& row : rows) {
        const auto medianOfRuns = [&](double (*field)(const Toggles&)) {
            std::vector<double> values;
            for (const Toggles& t : row.runs)
                values.push_back(field(t));
            return median(values);
        };
        std::printf("game %-1zu %-16s %3s %8.0f %10.1f %8.2f\n", row.game + 1, row.windowManager,
                    "", medianOfRuns([](const Toggles& t) { return double(t.dropped); }),
                    medianOfRuns([](const Toggles& t) { return t.longestFrameMs; }),
                    medianOfRuns(tookOverNominal));
    }
}

// What --scenarios names: the scenarios measured for CPU time, whether the latency is, and
// whether the mode changes in a game are.
struct ScenarioList {
    std::vector<Scenario> measured;
    bool latency = false;
    bool toggles = false;
};

// "rest", "play" and "latency", separated by commas; empty for anything else.
std::optional<ScenarioList> parseScenarios(const std::string& value) {
    ScenarioList scenarios;
    std::stringstream list(value);
    for (std::string name; std::getline(list, name, ',');) {
        if (name == "rest")
            scenarios.measured.push_back(Scenario::AT_REST);
        else if (name == "play")
            scenarios.measured.push_back(Scenario::IN_PLAY);
        else if (name == "latency")
            scenarios.latency = true;
        else if (name == "toggles")
            scenarios.toggles = true;
        else
            return std::nullopt;
    }
    if (scenarios.measured.empty() && !scenarios.latency && !scenarios.toggles)
        return std::nullopt;
    return scenarios;
}

Options parse(int argc, char** argv) {
    const char* const usage = "usage: run_bench [--runs N] [--frames N] [--warm-up N] "
                              "[--prompt-frames N] [--latency-presses N] [--demo PROGRAM]... "
                              "[--floor PROGRAM] [--game PROGRAM]... "
                              "[--scenarios rest,play,latency,toggles] [--peers yes|no]";
    Options options;
    const CountOption<Options> counts[] = {{"--runs", &Options::runs},
                                           {"--frames", &Options::frames},
                                           {"--warm-up", &Options::warmUp},
                                           {"--prompt-frames", &Options::promptFrames},
                                           {"--latency-presses", &Options::latencyPresses}};
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 == argc)
            throw std::invalid_argument(usage);
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (setCount(options, counts, flag, value))
            continue;
        if (flag == "--demo")
            options.demos.push_back(std::filesystem::absolute(value));
        else if (flag == "--floor")
            options.floor = std::filesystem::absolute(value);
        else if (flag == "--game")
            options.games.push_back(std::filesystem::absolute(value));
        else if (flag == "--scenarios" && parseScenarios(value)) {
            const ScenarioList scenarios = *parseScenarios(value);
            options.scenarios = scenarios.measured;
            options.latency = scenarios.latency;
            options.toggles = scenarios.toggles;
        } else if (flag == "--peers" && (value == "yes" || value == "no"))
            options.peers = value == "yes";
        else
            throw std::invalid_argument(usage);
    }
    if (options.demos.empty())
        options.demos.push_back(Program::defaultBinary());
    if (options.games.empty())
        options.games.push_back(BENCH_TOGGLING_GAME);
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        std::vector<Contender> contenders;
        for (std::size_t i = 0; i < options.demos.size(); ++i)
            contenders.push_back(
                {i == 0 ? "demo" : "demo " + std::to_string(i + 1), options.demos[i], {}, true});
        contenders.push_back({"floor", options.floor, {}, false});
        if (options.peers)
            for (const Contender& peer : peers())
                contenders.push_back(peer);

        const auto server = XServer::startXvfb();
        XClient client(server->display());
        if (options.scenarios.empty()) {
            std::printf("ZarvoEngine benchmark: %s\n",
                        options.latency ? "key press to picture" : "mode changes in a game");
        } else {
            std::printf("ZarvoEngine benchmark: %d runs of each program in each scenario, "
                        "alternately; %d frames measured after %d warm-up frames (%d in play); "
                        "prompt: %d frames\n",
                        options.runs, options.frames, options.warmUp,
                        std::max(options.warmUp, PLAY_WARM_UP), options.promptFrames);
            for (const Contender& contender : contenders)
                std::printf("%-14s %s%s\n", contender.name.c_str(), contender.binary.c_str(),
                            contender.environment.empty() ? "" : " (glibc's allocator tuned)");
        }
        std::printf("machine: %s; Xvfb 1920x1080x24; load average %s\n\n",
                    machine(floorRenderer(*server)).c_str(), loadAverage().c_str());
        if (!options.scenarios.empty()) {
            measureCpu(*server, client, contenders, options);
            if (options.latency)
                std::printf("\n");
        }
        if (options.latency)
            measureLatencies(*server, client, pressedPrograms(contenders, options), options);
        if (options.toggles) {
            if (!options.scenarios.empty() || options.latency)
                std::printf("\n");
            measureToggles(options.games, options);
        }
        std::printf("load average at the end: %s\n", loadAverage().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "run_bench: %s\n", error.what());
        return 1;
    }
}
