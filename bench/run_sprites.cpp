// Measures the ways bench_sprites draws its sprites and shapes (sprites.cpp) side by side, on a
// virtual X server of its own. First it checks that each way draws plain's picture: the buffer
// after the same frame, every pixel compared (a way that differs ends the run, as its figures
// would compare different work). Then, round after round, it runs every way once, each in a fresh
// sandbox with the frame probe (frame_probe.c) preloaded, and measures it over the same number of
// frames after a warm-up: the CPU time per frame of the whole process (all threads, the
// renderer's workers included) and of the main thread alone (what a machine whose GPU draws still
// spends on its CPU), and the frames it presented per second. Prints every run, then the medians
// and each way's ratio to plain.
//
// Then the tile map scene (map_scene.h), drawn by a game on the engine and by the SDL2 and SFML
// programs built here, on the files make_map_scene.py writes into a temporary folder: measured
// the same way, round after round, with the medians' ratios to the cheaper of the other two.
//
//   run_sprites [--runs N] [--frames N] [--warm-up N] [--scenes sprites,maps]
#include "driver_support.h"

#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Last: Xlib's macros clash with other headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;
using namespace bench;

namespace {

struct Options {
    int runs = 3;
    int frames = 300; // 5 s at 60 Hz
    int warmUp = 60;  // the renderer has compiled what the frame needs
    bool sprites = true;
    bool maps = true;
};

// plain first: every ratio is to it. empty, the frame with nothing on it, draws another picture.
const char* const REFERENCE = "plain";
const char* const EMPTY = "empty";
const std::vector<std::string> WAYS = {REFERENCE, "held", "buffer", EMPTY};
const char* const LEGEND =
    "plain   one al_draw_filled_circle per circle, one al_draw_bitmap_region per sprite\n"
    "held    the circles one ShapeBatch gathered each frame; the sprites held\n"
    "buffer  the circles one static vertex buffer, made once from a ShapeBatch; the sprites held\n"
    "empty   nothing drawn: the buffer cleared and presented\n";
// Written by the program in its sandbox, 4 bytes a pixel, after the frame it chooses.
const char* const PICTURE_FILE = "picture.rgba";
const int BYTES_PER_PIXEL = 4;
// Time enough for the program to reach its picture's frame on a loaded machine.
const std::chrono::milliseconds PICTURE_TIME = 60s;

std::chrono::milliseconds timeFor(uint64_t frames) {
    return std::chrono::milliseconds(frames * 1000 / 60 * 3) + 20s;
}

// A measured program started in a sandbox of its own with the probe preloaded.
class Launch {
public:
    Launch(const XServer& server, const std::string& binary,
           const std::vector<std::string>& arguments)
        : _binary(binary),
          _program(_sandbox,
                   combined(server.environment(), {{"LD_PRELOAD", BENCH_FRAME_PROBE},
                                                   {FRAME_PROBE_VARIABLE, _probe.path()}}),
                   binary, arguments) {}

    Program& program() { return _program; }
    const Sandbox& sandbox() const { return _sandbox; }
    uint64_t framesPresented() const { return _probe.read().frames; }

    // The probe once `frames` frames have been presented.
    FrameProbe waitForFrames(uint64_t frames) {
        FrameProbe now = _probe.read();
        waitUntil(
            [&] {
                now = _probe.read();
                return now.frames >= frames || !_program.running();
            },
            timeFor(frames), 2ms);
        if (now.frames < frames)
            fail("no frame " + std::to_string(frames) + " (" + std::to_string(now.frames) +
                 " presented)");
        return now;
    }

    // Throws unless the program ended with status 0.
    void expectSuccess(int status) {
        if (status != 0)
            fail("ended with status " + std::to_string(status));
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        const std::string failure =
            _binary + ": " + what + "\n" + _program.output() + _program.errorOutput();
        if (_probe.read().frames == 0 && !_program.running())
            throw StartFailure(failure);
        throw std::runtime_error(failure);
    }

    std::string _binary;
    bench::ProbeFile _probe;
    Sandbox _sandbox;
    Program _program;
};

struct Picture {
    std::string pixels;
    uint64_t frames; // presented when it was taken
};

Picture pictureOf(const XServer& server, const std::string& way) {
    return startedAgainIfNeeded("run_sprites", way, [&] {
        Launch launch(server, BENCH_SPRITES, {way, "--picture", PICTURE_FILE});
        launch.expectSuccess(launch.program().wait(PICTURE_TIME));
        return Picture{readFile(launch.sandbox().directory() / PICTURE_FILE),
                       launch.framesPresented()};
    });
}

std::size_t differingPixels(const Picture& picture, const Picture& reference) {
    if (picture.pixels.size() != reference.pixels.size() || picture.frames != reference.frames)
        throw std::runtime_error("pictures of different sizes or frames");
    std::size_t differing = 0;
    for (std::size_t at = 0; at < picture.pixels.size(); at += BYTES_PER_PIXEL)
        differing +=
            picture.pixels.compare(at, BYTES_PER_PIXEL, reference.pixels, at, BYTES_PER_PIXEL) != 0;
    return differing;
}

// False when a way's picture is not plain's. Prints how many pixels differ for every way, empty's
// too: what the comparison sees of the scene.
bool checkPictures(const XServer& server) {
    const Picture reference = pictureOf(server, REFERENCE);
    bool same = true;
    for (const std::string& way : WAYS) {
        if (way == REFERENCE)
            continue;
        const std::size_t differing = differingPixels(pictureOf(server, way), reference);
        std::printf("picture after %llu frames, %-6s against %s: %zu of %zu pixels differ\n",
                    static_cast<unsigned long long>(reference.frames), way.c_str(), REFERENCE,
                    differing, reference.pixels.size() / BYTES_PER_PIXEL);
        same = same && (differing == 0 || way == EMPTY);
    }
    return same;
}

struct Run {
    double cpuPerFrameMs;
    double mainCpuPerFrameMs;
    double framesPerSecond;
};

// `binary` with `arguments`, named `what` in reports.
Run measure(const XServer& server, XClient& client, const std::string& what,
            const std::string& binary, const std::vector<std::string>& arguments,
            const Options& options) {
    return startedAgainIfNeeded("run_sprites", what, [&] {
        Launch launch(server, binary, arguments);
        const FrameProbe from = launch.waitForFrames(options.warmUp);
        const FrameProbe to = launch.waitForFrames(from.frames + options.frames);
        client.focus(client.waitForWindow(launch.program().pid()));
        // The program reads the key's event, which a tap gives however busy it is.
        client.tap(XK_Escape);
        launch.expectSuccess(launch.program().wait(20s));
        const double frames = to.frames - from.frames;
        return Run{milliseconds(to.cpuNs - from.cpuNs) / frames,
                   milliseconds(to.mainCpuNs - from.mainCpuNs) / frames,
                   frames / ((to.lastFrameNs - from.lastFrameNs) / 1e9)};
    });
}

template <typename Field> double median(const std::vector<Run>& runs, Field field) {
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A program measured in a table: its name, and how it is started.
struct Measured {
    std::string name;
    std::string binary;
    std::vector<std::string> arguments;
};

// Every program once a round, `options.runs` rounds; prints each run.
std::vector<std::vector<Run>> measureRounds(const XServer& server, XClient& client,
                                            const std::vector<Measured>& programs,
                                            const Options& options) {
    std::printf("\n%-8s %3s %10s %10s %9s\n%-8s %3s %10s %10s %9s\n", "", "run", "cpu/frame",
                "main/frame", "frames/s", "", "", "ms", "ms", "");
    std::vector<std::vector<Run>> runs(programs.size());
    for (int round = 1; round <= options.runs; ++round)
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const Measured& program = programs[i];
            const Run run =
                measure(server, client, program.name, program.binary, program.arguments, options);
            runs[i].push_back(run);
            std::printf("%-8s %3d %10.3f %10.3f %9.1f\n", program.name.c_str(), round,
                        run.cpuPerFrameMs, run.mainCpuPerFrameMs, run.framesPerSecond);
            std::fflush(stdout);
        }
    return runs;
}

// The medians, each CPU figure also divided by the lowest median of `references` (indices into
// `programs`) for that figure, under the heading `against`.
void printSummary(const std::vector<Measured>& programs, const std::vector<std::vector<Run>>& runs,
                  const std::vector<std::size_t>& references, const char* against,
                  const Options& options) {
    std::printf("\nMedians of %d runs\n%-8s %10s %8s %10s %8s %9s\n%-8s %10s %8s %10s %8s %9s\n",
                options.runs, "", "cpu/frame", against, "main/frame", against, "frames/s", "", "ms",
                "", "ms", "", "");
    const auto lowest = [&](double Run::*field) {
        double low = INFINITY;
        for (std::size_t reference : references)
            low = std::min(low, median(runs[reference], field));
        return low;
    };
    const double referenceCpu = lowest(&Run::cpuPerFrameMs);
    const double referenceMain = lowest(&Run::mainCpuPerFrameMs);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const double cpu = median(runs[i], &Run::cpuPerFrameMs);
        const double main = median(runs[i], &Run::mainCpuPerFrameMs);
        std::printf("%-8s %10.3f %8.2f %10.3f %8.2f %9.1f\n", programs[i].name.c_str(), cpu,
                    cpu / referenceCpu, main, main / referenceMain,
                    median(runs[i], &Run::framesPerSecond));
    }
}

void measureSprites(const XServer& server, XClient& client, const Options& options) {
    std::printf("Sprites and shapes: %d runs of each way, alternately; %d frames measured "
                "after %d warm-up frames\n%s\n",
                options.runs, options.frames, options.warmUp, LEGEND);
    if (!checkPictures(server))
        throw std::runtime_error("the ways do not draw the same picture");
    std::vector<Measured> ways;
    for (const std::string& way : WAYS)
        ways.push_back({way, BENCH_SPRITES, {way}});
    printSummary(ways, measureRounds(server, client, ways, options), {0}, "/ plain", options);
}

// The map scene's files, written by make_map_scene.py into `folder`.
void writeMapScene(const std::filesystem::path& folder) {
    Sandbox sandbox;
    Program script(sandbox, {}, "python3", {BENCH_MAP_SCENE_SCRIPT, folder.string()});
    if (script.wait(60s) != 0)
        throw std::runtime_error(std::string(BENCH_MAP_SCENE_SCRIPT) + " failed\n" +
                                 script.errorOutput());
}

void measureMaps(const XServer& server, XClient& client, const Options& options) {
    std::printf("\nA tile map of 100 x 100 tiles of 16 pixels scrolled every step, 1,000 animated "
                "sprites over it, into a 320 x 180 buffer shown at factor 2: %d runs of each "
                "program, alternately; %d frames measured after %d warm-up frames; load average "
                "%s\n",
                options.runs, options.frames, options.warmUp, bench::loadAverage().c_str());
    const TempDirectory folder("zarvo-map-scene");
    writeMapScene(folder.path());
    std::vector<Measured> programs;
    std::vector<std::size_t> peers;
    for (const auto& [name, binary] : namedPrograms(BENCH_MAP_PROGRAMS)) {
        if (!programs.empty())
            peers.push_back(programs.size());
        programs.push_back({name, binary, {folder.path().string()}});
    }
    const std::vector<std::vector<Run>> runs = measureRounds(server, client, programs, options);
    // Without peers (SDL2 and SFML not installed) the engine is its own reference.
    if (peers.empty())
        printSummary(programs, runs, {0}, "/ engine", options);
    else
        printSummary(programs, runs, peers, "/ peer", options);
}

Options parse(int argc, char** argv) {
    const char* const usage =
        "usage: run_sprites [--runs N] [--frames N] [--warm-up N] [--scenes sprites,maps]";
    Options options;
    const CountOption<Options> counts[] = {{"--runs", &Options::runs},
                                           {"--frames", &Options::frames},
                                           {"--warm-up", &Options::warmUp}};
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 == argc)
            throw std::invalid_argument(usage);
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--scenes") {
            options.sprites = value.find("sprites") != std::string::npos;
            options.maps = value.find("maps") != std::string::npos;
        } else if (!setCount(options, counts, flag, value)) {
            throw std::invalid_argument(usage);
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        const auto server = XServer::startXvfb();
        XClient client(server->display());
        std::printf("%s; machine: %s; Xvfb 1920x1080x24; load average %s\n", bench::today().c_str(),
                    bench::processors().c_str(), bench::loadAverage().c_str());
        if (options.sprites)
            measureSprites(*server, client, options);
        if (options.maps)
            measureMaps(*server, client, options);
        std::printf("load average at the end: %s\n", bench::loadAverage().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "run_sprites: %s\n", error.what());
        return 1;
    }
}
