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
//   run_bench [--runs N] [--frames N] [--warm-up N] [--prompt-frames N] [--demo PROGRAM]...
//             [--floor PROGRAM] [--scenarios rest|play|rest,play] [--peers yes|no]
//
// Each --demo adds a build of the demo (e.g. one before an optimisation), measured in the same
// rounds; without it, the demo built here. --floor measures another build of the floor.
#include "frame_probe.h"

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
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros clash with other headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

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

double milliseconds(int64_t nanoseconds) {
    return nanoseconds / 1e6;
}

// A program that ended before its first frame. The X server now and then resets a new connection
// (seen with Xvfb on a loaded machine); the program then finds no display and ends, and the run
// is started again.
struct StartFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
const int START_ATTEMPTS = 3;

// The probe's file, mapped here too.
class SharedProbe {
public:
    SharedProbe() : _path(_directory.path() / "probe") {
        const int file = open(_path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        FrameProbe initial{};
        initial.fps = -1;
        if (file < 0 || write(file, &initial, sizeof initial) != sizeof initial)
            throw std::runtime_error("cannot create " + _path.string());
        void* shared = mmap(nullptr, sizeof(FrameProbe), PROT_READ, MAP_SHARED, file, 0);
        close(file);
        if (shared == MAP_FAILED)
            throw std::runtime_error("cannot map " + _path.string());
        _probe = static_cast<const FrameProbe*>(shared);
    }
    ~SharedProbe() { munmap(const_cast<FrameProbe*>(_probe), sizeof(FrameProbe)); }
    SharedProbe(const SharedProbe&) = delete;
    SharedProbe& operator=(const SharedProbe&) = delete;

    const std::filesystem::path& path() const { return _path; }

    FrameProbe read() const {
        for (;;) {
            const uint64_t before = __atomic_load_n(&_probe->version, __ATOMIC_ACQUIRE);
            FrameProbe copy;
            copy.version = before;
            copy.frames = __atomic_load_n(&_probe->frames, __ATOMIC_RELAXED);
            copy.firstFrameNs = __atomic_load_n(&_probe->firstFrameNs, __ATOMIC_RELAXED);
            copy.lastFrameNs = __atomic_load_n(&_probe->lastFrameNs, __ATOMIC_RELAXED);
            copy.cpuNs = __atomic_load_n(&_probe->cpuNs, __ATOMIC_RELAXED);
            copy.mainCpuNs = __atomic_load_n(&_probe->mainCpuNs, __ATOMIC_RELAXED);
            copy.fps = __atomic_load_n(&_probe->fps, __ATOMIC_RELAXED);
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            if (before % 2 == 0 && __atomic_load_n(&_probe->version, __ATOMIC_RELAXED) == before)
                return copy;
        }
    }

private:
    TempDirectory _directory{"zarvo-bench"};
    std::filesystem::path _path;
    const FrameProbe* _probe = nullptr;
};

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

// One measured program, started in a sandbox of its own.
class Subject {
public:
    Subject(const XServer& server, const Contender& contender)
        : _drawsItsCounter(contender.isDemo), _start(std::chrono::steady_clock::now()),
          _program(
              _sandbox,
              combined(combined(server.environment(), contender.environment),
                       {{"LD_PRELOAD", BENCH_FRAME_PROBE}, {FRAME_PROBE_VARIABLE, _probe.path()}}),
              contender.binary) {}

    Program& program() { return _program; }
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
    SharedProbe _probe;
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
    // Held until the program ends: a short press can fall between two scans on a busy machine.
    client.keyDown(XK_Escape);
    const int status = subject.program().wait(20s);
    client.keyUp(XK_Escape);
    if (status != 0)
        throw std::runtime_error(contender.binary + " ended with status " + std::to_string(status) +
                                 "\n" + subject.program().output() +
                                 subject.program().errorOutput());
    return run;
}

Run measureStarted(const XServer& server, XClient& client, const Contender& contender,
                   Scenario scenario, const Options& options) {
    for (int attempt = 1;; ++attempt) {
        try {
            return measure(server, client, contender, scenario, options);
        } catch (const StartFailure& failure) {
            if (attempt == START_ATTEMPTS)
                throw;
            std::fprintf(stderr, "run_bench: %s did not start; started again\n%s",
                         contender.binary.c_str(), failure.what());
        }
    }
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
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line, model = "unknown";
    while (std::getline(cpuinfo, line))
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    return std::to_string(std::thread::hardware_concurrency()) + " CPUs (" + model +
           "), renderer " + renderer;
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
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

// The peers built here: BENCH_PEERS is "name|program|name|program...", empty without peers.
std::vector<Contender> peers() {
    std::vector<std::string> fields;
    std::stringstream list(BENCH_PEERS);
    for (std::string field; std::getline(list, field, '|');)
        fields.push_back(field);
    std::vector<Contender> contenders;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        contenders.push_back({fields[i], fields[i + 1], {}, false});
        contenders.push_back({fields[i] + " tuned", fields[i + 1], ALLOCATOR_TUNING, false});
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

std::vector<Scenario> parseScenarios(const std::string& value) {
    std::vector<Scenario> scenarios;
    std::stringstream list(value);
    for (std::string name; std::getline(list, name, ',');) {
        if (name == "rest")
            scenarios.push_back(Scenario::AT_REST);
        else if (name == "play")
            scenarios.push_back(Scenario::IN_PLAY);
        else
            return {};
    }
    return scenarios;
}

Options parse(int argc, char** argv) {
    const char* const usage = "usage: run_bench [--runs N] [--frames N] [--warm-up N] "
                              "[--prompt-frames N] [--demo PROGRAM]... [--floor PROGRAM] "
                              "[--scenarios rest|play|rest,play] [--peers yes|no]";
    Options options;
    const struct {
        const char* flag;
        int Options::*field;
    } counts[] = {{"--runs", &Options::runs},
                  {"--frames", &Options::frames},
                  {"--warm-up", &Options::warmUp},
                  {"--prompt-frames", &Options::promptFrames}};
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 == argc)
            throw std::invalid_argument(usage);
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        const auto count = std::find_if(std::begin(counts), std::end(counts),
                                        [&](const auto& c) { return flag == c.flag; });
        if (count != std::end(counts) && std::atoi(value.c_str()) > 0)
            options.*(count->field) = std::atoi(value.c_str());
        else if (flag == "--demo")
            options.demos.push_back(std::filesystem::absolute(value));
        else if (flag == "--floor")
            options.floor = std::filesystem::absolute(value);
        else if (flag == "--scenarios" && !parseScenarios(value).empty())
            options.scenarios = parseScenarios(value);
        else if (flag == "--peers" && (value == "yes" || value == "no"))
            options.peers = value == "yes";
        else
            throw std::invalid_argument(usage);
    }
    if (options.demos.empty())
        options.demos.push_back(Program::defaultBinary());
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
        std::printf("ZarvoEngine benchmark: %d runs of each program in each scenario, "
                    "alternately; %d frames measured after %d warm-up frames (%d in play); "
                    "prompt: %d frames\n",
                    options.runs, options.frames, options.warmUp,
                    std::max(options.warmUp, PLAY_WARM_UP), options.promptFrames);
        for (const Contender& contender : contenders)
            std::printf("%-14s %s%s\n", contender.name.c_str(), contender.binary.c_str(),
                        contender.environment.empty() ? "" : " (glibc's allocator tuned)");
        std::printf("machine: %s; Xvfb 1920x1080x24; load average %s\n\n",
                    machine(floorRenderer(*server)).c_str(), loadAverage().c_str());
        std::printf("%-14s %-8s %3s %10s %10s %12s %10s %6s %12s %9s\n", "", "", "run", "cpu/frame",
                    "main/frame", "first frame", "peak RSS", "FPS", "prompt cpu/f", "prompt/s");
        std::printf("%-14s %-8s %3s %10s %10s %12s %10s %6s %12s %9s\n", "", "", "", "ms", "ms",
                    "ms", "MiB", "lowest", "ms", "frames");
        std::vector<Results> results;
        for (const Contender& contender : contenders)
            for (Scenario scenario : options.scenarios)
                results.push_back({&contender, scenario, {}});
        for (int i = 1; i <= options.runs; ++i)
            for (Scenario scenario : options.scenarios)
                for (Results& row : results)
                    if (row.scenario == scenario) {
                        row.runs.push_back(
                            measureStarted(*server, client, *row.contender, scenario, options));
                        printRun(row.contender->name, scenario, i, row.runs.back());
                    }
        printSummary(contenders, results, options);
        std::printf("load average at the end: %s\n", loadAverage().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "run_bench: %s\n", error.what());
        return 1;
    }
}
