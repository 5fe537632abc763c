// The benchmark: the demo against the floor program (floor.cpp), alternately, on a virtual X
// server of its own. Both run with the frame probe (frame_probe.c) preloaded, which counts the
// frames they present; each run is measured over the same number of frames after a warm-up and
// then ended with Escape. Per run: CPU time (user + system, all threads) per frame, time from
// the start of the process to its first presented frame, peak resident memory, the lowest value
// of the program's own frames-per-second counter while measured, and for the demo the CPU time
// per frame while an assignment prompt waits (right mouse button held over its window).
// Prints every run, then the medians and the ratios demo / floor.
//
//   run_bench [--runs N] [--frames N] [--warm-up N] [--prompt-frames N] [--demo PROGRAM]
//
// --demo measures another build of the demo (e.g. one before an optimisation) against the same
// floor.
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

struct Options {
    int runs = 5;
    int frames = 600; // 10 s at 60 Hz
    int warmUp = 120; // the counter's first one-second window, opened at start-up, has closed
    int promptFrames = 300;
    std::string demo = Program::defaultBinary();
};

// The demo prints this just before its first prompt frame.
const char* const ASSIGNMENT_STARTS = "*--- ASSIGN CONTROLLER ---*\n";
const char* const ASSIGNED = " * OK * ";
// Four directions of two players.
const int PROMPTS = 8;
const int RIGHT_MOUSE_BUTTON = 3;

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

struct Run {
    double cpuPerFrameMs = NAN;
    double firstFrameMs = NAN;
    double peakRssMiB = NAN;
    int lowestFps = -1;
    double promptCpuPerFrameMs = NAN;
    double promptFramesPerSecond = NAN;
};

// One measured program: the demo or the floor, started in a sandbox of its own.
class Subject {
public:
    Subject(const XServer& server, const std::string& binary, bool drawsItsCounter)
        : _drawsItsCounter(drawsItsCounter), _start(std::chrono::steady_clock::now()),
          _program(_sandbox,
                   combined(server.environment(), {{"LD_PRELOAD", BENCH_FRAME_PROBE},
                                                   {FRAME_PROBE_VARIABLE, _probe.path()}}),
                   binary) {}

    Program& program() { return _program; }
    const FrameProbe current() const { return _probe.read(); }

    double firstFrameMs() {
        const FrameProbe first = waitForFrames(1, 30s);
        const int64_t startNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(_start.time_since_epoch()).count();
        return milliseconds(first.firstFrameNs - startNs);
    }

    // The probe once `frames` frames have been presented. While waiting, keeps the lowest
    // counter value shown (the first one-second window is not counted: it opens at start-up).
    FrameProbe waitForFrames(uint64_t frames, std::chrono::milliseconds timeout) {
        FrameProbe now = current();
        const bool reached = waitUntil(
            [&] {
                now = current();
                const int fps = _watchFps ? reportedFps() : -1;
                if (fps >= 0)
                    _lowestFps = _lowestFps < 0 ? fps : std::min(_lowestFps, fps);
                return now.frames >= frames || !_program.running();
            },
            timeout, 5ms);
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
    // The demo draws its counter (the probe catches it); the floor prints it.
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
    SharedProbe _probe;
    Sandbox _sandbox;
    std::chrono::steady_clock::time_point _start;
    Program _program;
};

double cpuPerFrameMs(const FrameProbe& from, const FrameProbe& to) {
    return milliseconds(to.cpuNs - from.cpuNs) / (to.frames - from.frames);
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

Run measure(const XServer& server, XClient& client, const std::string& binary, bool isDemo,
            const Options& options) {
    Subject subject(server, binary, isDemo);
    Run run;
    run.firstFrameMs = subject.firstFrameMs();
    const WindowId window = client.waitForWindow(subject.program().pid());
    client.focus(window);

    const FrameProbe from = subject.waitForFrames(options.warmUp, timeFor(options.warmUp));
    subject.watchFps(true);
    const FrameProbe to =
        subject.waitForFrames(from.frames + options.frames, timeFor(options.frames));
    subject.watchFps(false);
    run.cpuPerFrameMs = cpuPerFrameMs(from, to);
    run.lowestFps = subject.lowestFps();
    if (isDemo)
        measurePrompt(subject, client, window, options, run);

    run.peakRssMiB = subject.peakRssMiB();
    client.holdKey(XK_Escape);
    const int status = subject.program().wait(20s);
    if (status != 0)
        throw std::runtime_error(binary + " ended with status " + std::to_string(status) + "\n" +
                                 subject.program().output() + subject.program().errorOutput());
    return run;
}

Run measureStarted(const XServer& server, XClient& client, const std::string& binary, bool isDemo,
                   const Options& options) {
    for (int attempt = 1;; ++attempt) {
        try {
            return measure(server, client, binary, isDemo, options);
        } catch (const StartFailure& failure) {
            if (attempt == START_ATTEMPTS)
                throw;
            std::fprintf(stderr, "run_bench: %s did not start; started again\n%s", binary.c_str(),
                         failure.what());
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

template <typename Field> std::vector<double> column(const std::vector<Run>& runs, Field field) {
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(field(run));
    return values;
}

void printRun(const char* name, int index, const Run& run) {
    std::printf("%-6s %3d %10.3f %12.1f %10.1f %6d", name, index, run.cpuPerFrameMs,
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

struct Row {
    const char* name;
    double demo;
    double floor;
    double target;
};

void printSummary(const std::vector<Run>& demo, const std::vector<Run>& floor) {
    const double floorCpu = median(column(floor, [](const Run& r) { return r.cpuPerFrameMs; }));
    const Row rows[] = {
        {"CPU per frame (ms)", median(column(demo, [](const Run& r) { return r.cpuPerFrameMs; })),
         floorCpu, 1.25},
        {"first frame (ms)", median(column(demo, [](const Run& r) { return r.firstFrameMs; })),
         median(column(floor, [](const Run& r) { return r.firstFrameMs; })), 1.2},
        {"peak RSS (MiB)", median(column(demo, [](const Run& r) { return r.peakRssMiB; })),
         median(column(floor, [](const Run& r) { return r.peakRssMiB; })), 1.1},
        {"prompt CPU per frame (ms)",
         median(column(demo, [](const Run& r) { return r.promptCpuPerFrameMs; })), floorCpu, 1.25},
    };
    std::printf("\n%-26s %10s %10s %11s %8s\n", "median", "demo", "floor", "demo/floor", "target");
    for (const Row& row : rows) {
        const double ratio = row.demo / row.floor;
        std::printf("%-26s %10.3f %10.3f %11.2f %5s%.2f %s\n", row.name, row.demo, row.floor, ratio,
                    "<= ", row.target, ratio <= row.target ? "met" : "MISSED");
    }
    std::printf("%-26s %10.0f %10.0f\n", "FPS counter (lowest)",
                median(column(demo, [](const Run& r) { return double(r.lowestFps); })),
                median(column(floor, [](const Run& r) { return double(r.lowestFps); })));
    std::printf("%-26s %10.1f\n", "prompt frames per second",
                median(column(demo, [](const Run& r) { return r.promptFramesPerSecond; })));
    std::printf("(prompt CPU per frame is compared with the floor's CPU per frame)\n");
}

Options parse(int argc, char** argv) {
    const char* const usage = "usage: run_bench [--runs N] [--frames N] [--warm-up N] "
                              "[--prompt-frames N] [--demo PROGRAM]";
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
        const char* value = argv[i + 1];
        const auto count = std::find_if(std::begin(counts), std::end(counts),
                                        [&](const auto& c) { return flag == c.flag; });
        if (count != std::end(counts) && std::atoi(value) > 0)
            options.*(count->field) = std::atoi(value);
        else if (flag == "--demo")
            options.demo = std::filesystem::absolute(value);
        else
            throw std::invalid_argument(usage);
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        const auto server = XServer::startXvfb();
        XClient client(server->display());
        std::printf("ZarvoEngine benchmark: the demo against the floor, %d runs each, alternately, "
                    "%d frames measured after %d warm-up frames; prompt: %d frames\n",
                    options.runs, options.frames, options.warmUp, options.promptFrames);
        std::printf("demo: %s\nmachine: %s; Xvfb 1920x1080x24\n\n", options.demo.c_str(),
                    machine(floorRenderer(*server)).c_str());
        std::printf("%-6s %3s %10s %12s %10s %6s %12s %9s\n", "", "run", "cpu/frame", "first frame",
                    "peak RSS", "FPS", "prompt cpu/f", "prompt/s");
        std::printf("%-6s %3s %10s %12s %10s %6s %12s %9s\n", "", "", "ms", "ms", "MiB", "lowest",
                    "ms", "frames");
        std::vector<Run> demo, floor;
        for (int i = 1; i <= options.runs; ++i) {
            demo.push_back(measureStarted(*server, client, options.demo, true, options));
            printRun("demo", i, demo.back());
            floor.push_back(measureStarted(*server, client, BENCH_FLOOR, false, options));
            printRun("floor", i, floor.back());
        }
        printSummary(demo, floor);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "run_bench: %s\n", error.what());
        return 1;
    }
}
