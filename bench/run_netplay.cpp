// The netplay benchmark: pong (examples/pong) played by two peers, each in a network namespace of
// its own and on a virtual X server of its own, over an emulated wire of 50 +- 10 ms each way
// (tests/support/NetworkNamespaces.h), against pong alone. Every pong runs with the frame probe
// (frame_probe.c) preloaded; its CPU time per frame is the process's (user + system, all threads)
// between two presented frames over the frames between them.
//
// Sessions: in rounds, pong offline replaying the host's recording (tests/assets/netplay), then a
// netplay session at each input delay, 0 to 4 steps, both peers driven by their recordings (the
// host's ends with Escape, which ends both after the same step). Per run: each pong's CPU time per
// frame from the warm-up to its last frame, and each peer's netplay figures (its last line but
// one). Prints every run, then the CPU per frame of the default delay's peers over offline's, and
// per delay the rollbacks a second, the deepest rollback, the steps waited and the latency the
// delay adds.
//
// Rollbacks: in rounds, pong offline and with `--sync-test 1` and `--sync-test 8` (each step run
// again from 1 or 8 steps back, its state compared), no key pressed, over the same frames after a
// warm-up. What a frame of `--sync-test 8` costs over offline is one rollback of 8 steps with its
// state compare; over `--sync-test 1`, the 7 steps more.
//
// Latency: in rounds, the time from a key press to the picture (latency.h) of pong offline and of
// the host of a netplay session at the default delay, the joiner driven by its recording.
//
//   run_netplay [--runs N] [--frames N] [--warm-up N] [--latency-presses N]
//               [--scenarios sessions,rollbacks,latency]
#include "driver_support.h"
#include "frame_probe.h"
#include "latency.h"

#include "NetworkNamespaces.h"
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include "Parts.h"

#include <zarvo/ZarvoGame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Last: Xlib's macros clash with other headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;
using namespace bench;
using Side = ImpairedLink::Side;

namespace {

struct Options {
    int runs = 3;
    int frames = 600; // 10 s at 60 Hz
    int warmUp = 120;
    int latencyPresses = 60;
    bool sessions = true;
    bool rollbacks = true;
    bool latency = true;
};

// Each way of the wire between the peers.
const WireWay WIRE = {50, 10, 0};
const int PORT = 7000;
const std::string PORT_TEXT = std::to_string(PORT);
const std::filesystem::path RECORDINGS =
    std::filesystem::path(ZARVO_SOURCE_DIR) / "tests" / "assets" / "netplay";
const std::string HOST_RECORDING = (RECORDINGS / "host.zrec").string();
const std::string JOINER_RECORDING = (RECORDINGS / "joiner.zrec").string();
// The host prints this once it waits for the joiner.
const char* const HOST_WAITS = "netplay: waiting for a peer";
const int DEFAULT_DELAY = zarvo::NetplaySetup::DEFAULT_INPUT_DELAY;
const int MOST_DELAY = zarvo::NetplaySetup::MOST_INPUT_DELAY;
// The depth of the rollback measured: the deepest the engine goes.
const int ROLLBACK_DEPTH = zarvo::MOST_STEPS_RUN_AGAIN;

std::chrono::milliseconds timeFor(int frames) {
    return std::chrono::milliseconds(frames * 1000 / 60 * 3) + 20s;
}

Launch launchOf(const std::string& binary, const std::vector<std::string>& arguments) {
    Launch launch;
    launch.binary = binary;
    launch.arguments = arguments;
    return launch;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.empty()      ? NAN
           : values.size() % 2 ? values[middle]
                               : (values[middle - 1] + values[middle]) / 2;
}

// One pong, with the frame probe preloaded, in a sandbox and a home of its own (pong keeps its
// players' bindings there); `name` names it in failures.
class Pong {
public:
    Pong(std::string name, const XServer& server, const Launch& launch,
         const Environment& extra = {})
        : _name(std::move(name)),
          _program(_sandbox,
                   combined(combined(server.environment(), {{"LD_PRELOAD", BENCH_FRAME_PROBE},
                                                            {FRAME_PROBE_VARIABLE, _probe.path()},
                                                            {"HOME", _home.path()}}),
                            extra),
                   launch) {}

    Program& program() { return _program; }
    const ProbeFile& probe() const { return _probe; }

    // The probe once `frames` frames have been presented.
    FrameProbe waitForFrames(uint64_t frames) {
        FrameProbe now = _probe.read();
        waitUntil(
            [&] {
                now = _probe.read();
                return now.frames >= frames || !_program.running();
            },
            timeFor(static_cast<int>(frames)), 2ms);
        if (now.frames < frames)
            fail("no frame " + std::to_string(frames) + " (" + std::to_string(now.frames) +
                 " presented)");
        return now;
    }

    // Waits for the end; throws unless it ended with status 0.
    void waitForEnd() {
        const int status = _program.wait(60s);
        if (status != 0)
            fail("ended with status " + std::to_string(status));
    }

    // The CPU time per frame from `from` to the latest frame presented: the process's
    // (FrameProbe::cpuNs), or the main thread's alone (FrameProbe::mainCpuNs).
    double cpuPerFrameMs(const FrameProbe& from,
                         int64_t FrameProbe::*clock = &FrameProbe::cpuNs) const {
        const FrameProbe to = _probe.read();
        return milliseconds(to.*clock - from.*clock) / static_cast<double>(to.frames - from.frames);
    }

    // Holds Escape, in the window that has the focus, until pong ends.
    void endWithEscape(XClient& client) {
        client.keyDown(XK_Escape);
        waitForEnd();
        client.keyUp(XK_Escape);
    }

    // Throws `what` with pong's output: a StartFailure if it ended before its first frame.
    [[noreturn]] void fail(const std::string& what) {
        const std::string failure =
            _name + ": " + what + "\n" + _program.output() + _program.errorOutput();
        if (_probe.read().frames == 0 && !_program.running())
            throw StartFailure(failure);
        throw std::runtime_error(failure);
    }

private:
    std::string _name;
    ProbeFile _probe;
    TempDirectory _home{"zarvo-bench-home"};
    Sandbox _sandbox;
    Program _program;
};

// A copy of pong with its data/, whose settings give it an input delay.
class PongWithDelay {
public:
    explicit PongWithDelay(int delay) {
        const std::filesystem::path built = BENCH_PONG;
        std::filesystem::copy(built.parent_path() / "data", _folder.path() / "data");
        std::filesystem::copy_file(built, binary());
        const std::filesystem::path settingsFile = _folder.path() / "data" / "pong.json";
        nlohmann::json settings = nlohmann::json::parse(std::ifstream(settingsFile));
        settings["netplayInputDelay"] = delay;
        std::ofstream(settingsFile) << settings.dump(4);
    }
    std::string binary() const { return (_folder.path() / "pong").string(); }

private:
    TempDirectory _folder{"zarvo-bench-pong"};
};

// The two peers' servers, each as if on a machine of its own, and the wire between them.
struct Network {
    std::unique_ptr<XServer> hostServer = XServer::startXvfb();
    std::unique_ptr<XServer> joinerServer = XServer::startXvfb();
    ImpairedLink link{{WIRE, WIRE}};
};

// A netplay session of `binary`: the host in side A, the joiner in side B with its recording;
// the host with its recording too unless it is played live (`hostArguments` adds to it).
struct Peers {
    Peers(const Network& network, const std::string& binary,
          const std::vector<std::string>& hostArguments, const Environment& hostExtra = {})
        : host("the host", *network.hostServer, hostLaunch(network, binary, hostArguments),
               hostExtra) {
        if (!host.program().waitForOutput(HOST_WAITS, 30s))
            host.fail("does not wait for a peer");
        joiner.emplace(
            "the joiner", *network.joinerServer,
            network.link.launchInNamespace(
                Side::B,
                launchOf(binary, {"--join", network.link.address(Side::A) + ":" + PORT_TEXT,
                                  "--replay", JOINER_RECORDING})));
    }

    static Launch hostLaunch(const Network& network, const std::string& binary,
                             std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--host", PORT_TEXT});
        return network.link.launchInNamespace(Side::A, launchOf(binary, arguments));
    }

    Pong host;
    std::optional<Pong> joiner;
};

// What a netplay peer printed at its end.
struct NetplayFigures {
    long long steps = 0;
    long long rollbacks = 0;
    long long deepest = 0;
    long long waited = 0;
    double roundTripMs = NAN;
};

NetplayFigures netplayFiguresOf(Pong& peer) {
    const std::string output = peer.program().output();
    const std::size_t line = output.rfind("netplay: ");
    NetplayFigures figures;
    if (line == std::string::npos ||
        std::sscanf(output.c_str() + line,
                    "netplay: %lld steps, %lld rollbacks, the deepest %lld steps, %lld steps "
                    "waited, round trip %lf ms",
                    &figures.steps, &figures.rollbacks, &figures.deepest, &figures.waited,
                    &figures.roundTripMs) != 5)
        peer.fail("printed no netplay figures");
    return figures;
}

// --- Sessions ---

// One run: offline (no figures), or a netplay session's two peers.
struct Session {
    double hostCpuMs = NAN;
    double joinerCpuMs = NAN;
    NetplayFigures host, joiner;
};

Session offlineSession(const Network& network, const Options& options) {
    Pong pong("pong offline", *network.hostServer,
              launchOf(BENCH_PONG, {"--replay", HOST_RECORDING}));
    const FrameProbe from = pong.waitForFrames(options.warmUp);
    pong.waitForEnd();
    Session session;
    session.hostCpuMs = pong.cpuPerFrameMs(from);
    return session;
}

Session netplaySession(const Network& network, const std::string& binary, const Options& options) {
    Peers peers(network, binary, {"--replay", HOST_RECORDING});
    const FrameProbe hostFrom = peers.host.waitForFrames(options.warmUp);
    const FrameProbe joinerFrom = peers.joiner->waitForFrames(options.warmUp);
    peers.host.waitForEnd();
    peers.joiner->waitForEnd();
    return {peers.host.cpuPerFrameMs(hostFrom), peers.joiner->cpuPerFrameMs(joinerFrom),
            netplayFiguresOf(peers.host), netplayFiguresOf(*peers.joiner)};
}

double rollbacksPerSecond(const NetplayFigures& peer) {
    return peer.rollbacks / (static_cast<double>(peer.steps) / zarvo::ZarvoGame::STEPS_PER_SECOND);
}

void printPeer(const char* row, const char* peer, int run, double cpuMs,
               const NetplayFigures& figures) {
    std::printf("%-10s %-7s %3d %10.3f %7lld %9lld %11.1f %8lld %7lld %10.0f\n", row, peer, run,
                cpuMs, figures.steps, figures.rollbacks, rollbacksPerSecond(figures),
                figures.deepest, figures.waited, figures.roundTripMs);
}

void measureSessions(const Network& network, const Options& options) {
    std::printf("Sessions: pong offline replaying the host's recording, and two peers over the "
                "wire, both driven by their recordings (%s), at each input delay; %d runs of "
                "each, alternately; CPU per frame from frame %d to the last; load average %s\n",
                RECORDINGS.c_str(), options.runs, options.warmUp, loadAverage().c_str());
    std::vector<std::unique_ptr<PongWithDelay>> builds;
    for (int delay = 0; delay <= MOST_DELAY; ++delay)
        builds.push_back(std::make_unique<PongWithDelay>(delay));
    const char* const headings = "%-10s %-7s %3s %10s %7s %9s %11s %8s %7s %10s\n";
    std::printf("\n");
    std::printf(headings, "", "", "run", "cpu/frame", "steps", "rollbacks", "rollbacks/s",
                "deepest", "waited", "round trip");
    std::printf(headings, "", "", "", "ms", "", "", "", "steps", "steps", "ms");
    std::vector<Session> offline;
    std::vector<std::vector<Session>> sessions(builds.size());
    for (int run = 1; run <= options.runs; ++run) {
        offline.push_back(startedAgainIfNeeded("run_netplay", "pong offline",
                                               [&] { return offlineSession(network, options); }));
        std::printf("%-10s %-7s %3d %10.3f\n", "offline", "", run, offline.back().hostCpuMs);
        for (int delay = 0; delay <= MOST_DELAY; ++delay) {
            sessions[delay].push_back(startedAgainIfNeeded("run_netplay", "a session", [&] {
                return netplaySession(network, builds[delay]->binary(), options);
            }));
            const Session& session = sessions[delay].back();
            const std::string row = "delay " + std::to_string(delay);
            printPeer(row.c_str(), "host", run, session.hostCpuMs, session.host);
            printPeer(row.c_str(), "joiner", run, session.joinerCpuMs, session.joiner);
            std::fflush(stdout);
        }
    }

    const auto medianOf = [](const std::vector<Session>& runs, auto field) {
        std::vector<double> values;
        for (const Session& session : runs)
            values.push_back(field(session));
        return median(values);
    };
    const double offlineCpu = medianOf(offline, [](const Session& s) { return s.hostCpuMs; });
    const std::vector<Session>& byDefault = sessions[DEFAULT_DELAY];
    const double hostCpu = medianOf(byDefault, [](const Session& s) { return s.hostCpuMs; });
    const double joinerCpu = medianOf(byDefault, [](const Session& s) { return s.joinerCpuMs; });
    std::printf("\nCPU per frame (medians, ms), the default delay (%d)\n%-14s %10.3f\n%-14s %10.3f "
                "%6.2f of offline\n%-14s %10.3f %6.2f of offline\n",
                DEFAULT_DELAY, "offline", offlineCpu, "netplay host", hostCpu, hostCpu / offlineCpu,
                "netplay joiner", joinerCpu, joinerCpu / offlineCpu);

    std::printf("\nBy input delay (per peer: medians of the runs' means of the two peers; the "
                "deepest of all)\n");
    const char* const columns = "%-6s %13s %11s %8s %12s %10s %10s\n";
    std::printf(columns, "delay", "latency added", "rollbacks/s", "deepest", "steps waited",
                "round trip", "cpu/frame");
    std::printf(columns, "", "ms", "", "steps", "", "ms", "/ offline");
    for (int delay = 0; delay <= MOST_DELAY; ++delay) {
        const std::vector<Session>& runs = sessions[delay];
        long long deepest = 0;
        for (const Session& s : runs)
            deepest = std::max({deepest, s.host.deepest, s.joiner.deepest});
        const double meanCpu =
            medianOf(runs, [](const Session& s) { return (s.hostCpuMs + s.joinerCpuMs) / 2; });
        std::printf(
            "%-6d %13.1f %11.2f %8lld %12.1f %10.0f %10.2f\n", delay, delay * FRAME_MS,
            medianOf(runs,
                     [](const Session& s) {
                         return (rollbacksPerSecond(s.host) + rollbacksPerSecond(s.joiner)) / 2;
                     }),
            deepest,
            medianOf(runs,
                     [](const Session& s) { return (s.host.waited + s.joiner.waited) / 2.0; }),
            medianOf(runs, [](const Session& s) { return s.host.roundTripMs; }),
            meanCpu / offlineCpu);
    }
}

// --- Rollbacks ---

// The CPU time per frame of a run, the process's and the main thread's, which runs the steps.
struct Cpu {
    double processMs;
    double mainMs;
};

// `arguments` of pong, no key pressed: its CPU time per frame over `options.frames` frames after
// the warm-up; then ended with Escape.
Cpu idleCpuPerFrame(const Network& network, XClient& client,
                    const std::vector<std::string>& arguments, const Options& options) {
    Pong pong("pong", *network.hostServer, launchOf(BENCH_PONG, arguments));
    const FrameProbe from = pong.waitForFrames(options.warmUp);
    pong.waitForFrames(from.frames + options.frames);
    const Cpu cpu = {pong.cpuPerFrameMs(from), pong.cpuPerFrameMs(from, &FrameProbe::mainCpuNs)};
    client.focus(client.waitForWindow(pong.program().pid()));
    pong.endWithEscape(client);
    return cpu;
}

void measureRollbacks(const Network& network, XClient& client, const Options& options) {
    const std::string depth = std::to_string(ROLLBACK_DEPTH);
    const std::vector<std::pair<std::string, std::vector<std::string>>> ways = {
        {"offline", {}},
        {"sync test 1", {"--sync-test", "1"}},
        {"sync test " + depth, {"--sync-test", depth}}};
    const char* const headings = "%-14s %3s %10s %10s\n";
    std::printf("Rollbacks: pong offline and sync tested (each step run again from 1 or %d steps "
                "back), no key pressed; %d runs of each, alternately; %d frames after %d; load "
                "average %s\n\n",
                ROLLBACK_DEPTH, options.runs, options.frames, options.warmUp,
                loadAverage().c_str());
    std::printf(headings, "", "run", "cpu/frame", "main/frame");
    std::printf(headings, "", "", "ms", "ms");
    std::vector<std::vector<Cpu>> runs(ways.size());
    for (int run = 1; run <= options.runs; ++run)
        for (std::size_t i = 0; i < ways.size(); ++i) {
            runs[i].push_back(startedAgainIfNeeded("run_netplay", ways[i].first, [&] {
                return idleCpuPerFrame(network, client, ways[i].second, options);
            }));
            std::printf("%-14s %3d %10.3f %10.3f\n", ways[i].first.c_str(), run,
                        runs[i].back().processMs, runs[i].back().mainMs);
            std::fflush(stdout);
        }
    const auto medianOf = [&](std::size_t way, double Cpu::*field) {
        std::vector<double> values;
        for (const Cpu& cpu : runs[way])
            values.push_back(cpu.*field);
        return median(values);
    };
    std::printf("\nCPU per frame (medians, ms)\n");
    std::printf(headings, "", "", "cpu/frame", "main/frame");
    for (std::size_t i = 0; i < ways.size(); ++i)
        std::printf("%-14s %3s %10.3f %10.3f\n", ways[i].first.c_str(), "",
                    medianOf(i, &Cpu::processMs), medianOf(i, &Cpu::mainMs));
    for (const auto& [field, what] :
         {std::pair{&Cpu::processMs, "process"}, std::pair{&Cpu::mainMs, "main thread"}}) {
        const double rollback = medianOf(2, field) - medianOf(0, field);
        std::printf("a rollback of %d steps with its state compare, %s (sync test %d - offline): "
                    "%.3f ms a frame, %.3f of a frame (goal <= 0.25: %s); sync test %d - sync "
                    "test 1: %.3f ms\n",
                    ROLLBACK_DEPTH, what, ROLLBACK_DEPTH, rollback, rollback / FRAME_MS,
                    rollback / FRAME_MS <= 0.25 ? "met" : "MISSED", ROLLBACK_DEPTH,
                    medianOf(2, field) - medianOf(1, field));
    }
}

// --- Latency ---

// The latencies of `pong`'s presses, after the warm-up; then ended with Escape.
std::vector<double> pressesOf(XClient& client, Pong& pong, const PressTarget& target,
                              const std::string& name, const Options& options, int run) {
    pong.waitForFrames(1);
    const WindowId window = client.waitForWindow(pong.program().pid());
    pong.waitForFrames(options.warmUp);
    const std::vector<double> latencies = pressLatencies(
        client, window, pong.program(), pong.probe(), target, name, options.latencyPresses, run);
    pong.endWithEscape(client);
    checkTargetStayed(pong.program(), target, name);
    return latencies;
}

std::vector<double> offlineLatencies(const Network& network, XClient& client,
                                     const PressTarget& target, const Options& options, int run) {
    Pong pong("pong offline", *network.hostServer, launchOf(BENCH_PONG, {}),
              {{FRAME_PROBE_PIXELS_VARIABLE, probeAreas(target)}});
    return pressesOf(client, pong, target, "pong offline", options, run);
}

std::vector<double> netplayLatencies(const Network& network, XClient& client,
                                     const PressTarget& target, const Options& options, int run) {
    Peers peers(network, BENCH_PONG, {}, {{FRAME_PROBE_PIXELS_VARIABLE, probeAreas(target)}});
    const std::vector<double> latencies =
        pressesOf(client, peers.host, target, "the netplay host", options, run);
    peers.joiner->waitForEnd();
    return latencies;
}

void measureLatency(const Network& network, XClient& client, const Options& options) {
    const std::filesystem::path pong = BENCH_PONG;
    const PressTarget target = leftPaddle(bufferOf(pong.parent_path() / "data" / "pong.json"));
    std::printf("Key press to picture: pong offline, and the host of a netplay session at the "
                "default delay (%d steps), the joiner driven by its recording; %d presses of "
                "each in each of %d runs, alternately; load average %s\n\n%-8s %3s %8s %9s "
                "%9s\n%-8s %3s %8s %9s %9s\n",
                DEFAULT_DELAY, options.latencyPresses, options.runs, loadAverage().c_str(), "",
                "run", "presses", "median", "worst", "", "", "", "ms", "ms");
    const std::vector<std::string> names = {"offline", "netplay"};
    std::vector<std::vector<double>> latencies(names.size());
    for (int run = 1; run <= options.runs; ++run)
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::vector<double> presses =
                startedAgainIfNeeded("run_netplay", "pong " + names[i], [&] {
                    return i == 0 ? offlineLatencies(network, client, target, options, run)
                                  : netplayLatencies(network, client, target, options, run);
                });
            latencies[i].insert(latencies[i].end(), presses.begin(), presses.end());
            std::printf("%-8s %3d %8zu %9.2f %9.2f\n", names[i].c_str(), run, presses.size(),
                        median(presses), *std::max_element(presses.begin(), presses.end()));
            std::fflush(stdout);
        }
    std::printf("\nKey press to picture, all runs (ms, and frames of 1/60 s)\n");
    for (std::size_t i = 0; i < names.size(); ++i)
        std::printf("%-8s %8zu %9.2f %9.2f %8.2f\n", names[i].c_str(), latencies[i].size(),
                    median(latencies[i]),
                    *std::max_element(latencies[i].begin(), latencies[i].end()),
                    median(latencies[i]) / FRAME_MS);
    const double added = median(latencies[1]) - median(latencies[0]);
    std::printf("netplay - offline: %.2f ms, %.2f frames (goal <= the input delay, %.1f ms: %s)\n",
                added, added / FRAME_MS, DEFAULT_DELAY * FRAME_MS,
                added <= DEFAULT_DELAY * FRAME_MS ? "met" : "MISSED");
}

Options parse(int argc, char** argv) {
    const char* const usage = "usage: run_netplay [--runs N] [--frames N] [--warm-up N] "
                              "[--latency-presses N] [--scenarios sessions,rollbacks,latency]";
    Options options;
    const CountOption<Options> counts[] = {{"--runs", &Options::runs},
                                           {"--frames", &Options::frames},
                                           {"--warm-up", &Options::warmUp},
                                           {"--latency-presses", &Options::latencyPresses}};
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 == argc)
            throw std::invalid_argument(usage);
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (setCount(options, counts, flag, value))
            continue;
        if (flag != "--scenarios")
            throw std::invalid_argument(usage);
        options.sessions = options.rollbacks = options.latency = false;
        std::stringstream list(value);
        for (std::string name; std::getline(list, name, ',');) {
            bool* const scenario = name == "sessions"    ? &options.sessions
                                   : name == "rollbacks" ? &options.rollbacks
                                   : name == "latency"   ? &options.latency
                                                         : nullptr;
            if (!scenario)
                throw std::invalid_argument(usage);
            *scenario = true;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const Options options = parse(argc, argv);
        const Network network;
        XClient client(network.hostServer->display());
        std::printf("ZarvoEngine netplay benchmark: %s; pong %s; two peers in two network "
                    "namespaces, each on an Xvfb 1920x1080x24 of its own, over an emulated wire "
                    "of %u +- %u ms each way; load average %s\n\n",
                    processors().c_str(), BENCH_PONG, WIRE.delayMs, WIRE.jitterMs,
                    loadAverage().c_str());
        if (options.sessions) {
            measureSessions(network, options);
            std::printf("\n");
        }
        if (options.rollbacks) {
            measureRollbacks(network, client, options);
            std::printf("\n");
        }
        if (options.latency) {
            measureLatency(network, client, options);
            std::printf("\n");
        }
        std::printf("load average at the end: %s\n", loadAverage().c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "run_netplay: %s\n", error.what());
        return 1;
    }
}
