// The engine's life cycle and frame-rate counter, seen from outside: a tiny game built on the
// engine (tests/programs/lifecycle_game.cpp) runs on a real X server and is ended with a real
// Escape key press.
#include "Files.h"
#include "Program.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::string STARTED = "+++ Controller \n - ZarvoEgine Created !\n- init Window OK !\n";
const std::string RAN = "- init ZarvoEngine OK !\n- loop ZarvoEngine OK !\n- done Window OK \n";
const std::string ENDED = "- Program terminated OK !\n- ZarvoEgine Deleted !\n--- Controller \n ";

// The test game's own lines: "fps N frames F seconds S before B period P", one per frame-rate
// measuring window.
const std::string FPS_REPORT = "fps ";

bool isFpsReport(const std::string& line) {
    return line.rfind(FPS_REPORT, 0) == 0;
}

class EngineTest : public XvfbSuite<> {
protected:
    Program startGame(const std::string& behaviour) {
        return Program(sandbox, server->environment(), LIFECYCLE_GAME, {behaviour});
    }

    // Escape only reaches the game through its focused window, once its loop runs. It is held
    // until the loop has ended: a loaded machine can stall the game past a short press.
    void endWithEscape(Program& game) {
        ASSERT_TRUE(game.waitForOutput("- init ZarvoEngine OK !\n", 20s)) << game.output();
        XClient client(server->display());
        client.focus(client.waitForWindow(game.pid()));
        client.keyDown(XK_Escape);
        EXPECT_TRUE(game.waitForOutput("- loop ZarvoEngine OK !\n", 20s)) << game.output();
        client.keyUp(XK_Escape);
    }

    Sandbox sandbox;
};

std::string withoutFpsReports(const std::string& output) {
    std::istringstream lines(output);
    std::string line;
    std::string kept;
    while (std::getline(lines, line)) {
        if (isFpsReport(line))
            continue;
        kept += line;
        if (!lines.eof())
            kept += '\n';
    }
    return kept;
}

// One measuring window of the frame-rate counter, as the test game saw it.
struct FpsReport {
    int fps;        // what getFramerate reported when the window closed
    int frames;     // the game's frames from the window's first to its last, both included
    double seconds; // the window's length by the engine's clock
    double before;  // when the frame before the last one came, from the window's start
    double period;  // the frame timer's period, in seconds
};

std::vector<FpsReport> fpsReports(const std::string& output) {
    std::vector<FpsReport> reports;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!isFpsReport(line))
            continue;
        std::istringstream fields(line.substr(FPS_REPORT.size()));
        std::string frames, seconds, before, period;
        FpsReport report{};
        if (fields >> report.fps >> frames >> report.frames >> seconds >> report.seconds >>
            before >> report.before >> period >> report.period)
            reports.push_back(report);
    }
    return reports;
}

struct LifeCycleCase {
    std::string name;
    std::string behaviour;
    bool endedByEscape;
    std::string trace;
    int exitStatus;
};

const LifeCycleCase lifeCycleCases[] = {
    {"NormalRun", "run", true,
     STARTED + RAN + "- done ZarvoEngine OK !\n- run ZarvoEngine OK !\n" + ENDED, 0},
    // Neither the window nor the game is shut down after a failed start.
    {"InitFails", "init-fails", false,
     STARTED + "- init Game error !\n- init ZarvoEngine error !\n" + ENDED, 1},
    {"DoneFails", "done-fails", true,
     STARTED + RAN + "- done Game error !\n- done ZarvoEngine error !\n" + ENDED, 3},
};

void PrintTo(const LifeCycleCase& lifeCycle, std::ostream* out) {
    *out << lifeCycle.name;
}

class LifeCycleTest : public EngineTest, public ::testing::WithParamInterface<LifeCycleCase> {};

TEST_P(LifeCycleTest, PrintsItsTraceAndExitsWithTheResultOfRun) {
    const LifeCycleCase& lifeCycle = GetParam();
    Program game = startGame(lifeCycle.behaviour);
    if (lifeCycle.endedByEscape)
        endWithEscape(game);
    EXPECT_EQ(game.wait(), lifeCycle.exitStatus) << game.errorOutput();
    EXPECT_EQ(withoutFpsReports(game.output()), lifeCycle.trace);
}

INSTANTIATE_TEST_SUITE_P(Engine, LifeCycleTest, ::testing::ValuesIn(lifeCycleCases),
                         [](const ::testing::TestParamInfo<LifeCycleCase>& info) {
                             return info.param.name;
                         });

// The rate the counter reports is the frames of a measuring window over its length, which
// depend on how fast the machine keeps up with the ticks: only the counter's rules are checked,
// which hold at any speed. The frame timer ticks 60 times a second; a window closes at the first
// frame one second or more after it opened; the rate is its frames (the opening and closing ones
// included) over its length, truncated. The first window started with the library, not with the
// loop, and is left out.
TEST_F(EngineTest, FrameRateCounterReportsTheFramesOfEachSecondAtSixtyTicksASecond) {
    Program game = startGame("run");
    std::vector<FpsReport> reports;
    EXPECT_TRUE(waitUntil(
        [&] {
            reports = fpsReports(game.output());
            return reports.size() >= 4;
        },
        30s))
        << game.output();
    SCOPED_TRACE(game.output());
    for (std::size_t window = 1; window < reports.size(); ++window) {
        const FpsReport& report = reports[window];
        EXPECT_DOUBLE_EQ(report.period, 1.0 / 60);
        EXPECT_LT(report.before, 1.0);
        EXPECT_GE(report.seconds, 1.0);
        EXPECT_EQ(report.fps, static_cast<int>(report.frames / report.seconds))
            << report.frames << " frames in " << report.seconds << " s";
    }

    endWithEscape(game);
    EXPECT_EQ(game.wait(), 0);
}

// A game object made before main and destroyed after it: the engine prints nothing from its
// constructors (the standard output may not be made yet), and releases the library's objects
// when run ends, before the library's own exit handler.
TEST_F(EngineTest, AGameMadeBeforeMainStartsAndEnds) {
    Program game(sandbox, server->environment(), GLOBAL_GAME, {});
    EXPECT_EQ(game.wait(30s), 0) << game.errorOutput();
    EXPECT_EQ(game.output(), "done after 3 steps\n");
}

// Asking to record or replay keeps what is there: a recording's file is written only once the
// game runs, as FILE.part renamed at the end, so the first target asked for keeps its old bytes;
// a replay that cannot start leaves the recording asked for; and once the game runs, no
// recording can start.
TEST_F(EngineTest, AskingToRecordOrReplayLosesNoFile) {
    const std::filesystem::path first = sandbox.directory() / "first.zrec";
    const std::filesystem::path second = sandbox.directory() / "second.zrec";
    writeFile(first, "an old recording");
    Program game(sandbox, server->environment(), SESSION_GAME, {first.string(), second.string()});
    EXPECT_EQ(game.wait(30s), 0) << game.errorOutput();
    const std::string output = game.output();
    for (const char* line : {"recordTo FIRST 1\n", "recordTo SECOND 1\n",
                             "replayFrom 0: ", "recordTo while playing 0: the game has started\n"})
        EXPECT_NE(output.find(line), std::string::npos) << line << " in:\n" << output;
    EXPECT_EQ(readFile(first), "an old recording");
    EXPECT_EQ(readFile(second).substr(0, 4), "ZREC");
    EXPECT_FALSE(std::filesystem::exists(first.string() + ".part"));
    EXPECT_FALSE(std::filesystem::exists(second.string() + ".part"));
}

} // namespace
