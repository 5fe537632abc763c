// The example games, built as a user builds a game on the engine (tests/consumer/
// build_example.cmake): pong against the installed package and with the engine as a
// subdirectory, catch, the walkthrough's game, and the platformer against the installed package.
// Each is played on a real X server: the keys move the paddles or the player, and a tap of Escape
// shorter than a frame ends the game with status 0.
#include "Pong.h"
#include "Program.h"
#include "Trace.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XvfbSuite.h"
#include "pixel_bounds.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const std::string INSTALLED_PONG = EXAMPLE_BUILDS "/installed/pong";
const std::string INSTALLED_CATCH = EXAMPLE_BUILDS "/catch/catch";

struct Build {
    std::string name;
    std::string binary;
};

const Build pongBuilds[] = {
    {"InstalledPackage", INSTALLED_PONG},
    {"Subdirectory", EXAMPLE_BUILDS "/subdirectory/game/pong"},
};

void PrintTo(const Build& build, std::ostream* out) {
    *out << build.name;
}

// The pixels of one colour in the columns from `from` to `to` of a picture, as shares of its width.
struct Sought {
    Rgb colour;
    double from = 0;
    double to = 1;
};

// pong's paddles, each in its quarter of the picture: the scores are drawn in their colours too.
const Sought leftPaddle{{0, 200, 255}, 0, 0.25};
const Sought rightPaddle{{255, 200, 0}, 0.75, 1};
const Sought catchPaddle{{0, 200, 255}};
const Sought block{{255, 120, 0}};
const Sought promptBand{{0, 0, 0}};

template <typename Base> class GameSuite : public XvfbSuite<Base> {
protected:
    // The bounds of the pixels sought in the window's picture.
    std::optional<Box> bounds(const Sought& sought) {
        const Image picture = client.readPixels(window);
        return extent(
            picture, [&](Rgb pixel) { return pixel == sought.colour; },
            Box{static_cast<int>(sought.from * (picture.width() - 1)), 0,
                static_cast<int>(sought.to * (picture.width() - 1)), picture.height() - 1});
    }

    // Holds an input until the edge that `edge` picks of the pixels sought has moved the way
    // `moved` wants from where it was.
    void holdUntilMoved(const std::function<void(bool)>& hold, const Sought& sought, int Box::*edge,
                        const std::function<bool(int, int)>& moved) {
        std::optional<Box> before;
        ASSERT_TRUE(waitUntil([&] { return (before = bounds(sought)).has_value(); }, 10s))
            << "nothing drawn in the colour looked for";
        hold(true);
        EXPECT_TRUE(waitUntil(
            [&] {
                const std::optional<Box> now = bounds(sought);
                return now && moved((*before).*edge, (*now).*edge);
            },
            10s));
        hold(false);
    }
    void holdUntilMoved(KeySymbol key, const Sought& sought, int Box::*edge,
                        const std::function<bool(int, int)>& moved) {
        holdUntilMoved([&](bool down) { down ? client.keyDown(key) : client.keyUp(key); }, sought,
                       edge, moved);
    }

    int quit(Program& game) {
        client.tap(XK_Escape);
        return game.wait(30s);
    }

    // F1 rebinds pong's left paddle: I for up, K for down, answered once the prompt shows.
    void rebindLeftPaddleToIAndK() {
        client.tap(XK_F1);
        ASSERT_TRUE(waitUntil([&] { return bounds(promptBand).has_value(); }, 10s));
        client.tap(XK_i);
        client.tap(XK_k);
        ASSERT_TRUE(waitUntil([&] { return !bounds(promptBand).has_value(); }, 10s));
    }

    void focusWindowOf(pid_t game) {
        window = client.waitForWindow(game, 30s);
        client.focus(window);
    }

    // The X server, and the player's own folder (userFile): the game's folder in it.
    Environment environment() const {
        return combined(XvfbSuite<Base>::server->environment(),
                        {{"XDG_CONFIG_HOME", userFolder.path().string()}});
    }
    std::string savedFile(const std::string& game, const std::string& name) const {
        return readFile(userFolder.path() / game / name);
    }

    Sandbox sandbox;
    TempDirectory userFolder{"zarvo-user"};
    XClient client{XvfbSuite<Base>::server->display()};
    WindowId window = 0;
};

const auto decreased = [](int before, int now) { return now < before; };
const auto increased = [](int before, int now) { return now > before; };

class PongTest : public GameSuite<::testing::TestWithParam<Build>> {};

// pong finds its data beside its executable: it is started from a sandbox with no data of pong's.
TEST_P(PongTest, KeysMoveThePaddlesAndATapOfEscapeEndsTheGame) {
    Program game(sandbox, environment(), GetParam().binary);
    focusWindowOf(game.pid());

    holdUntilMoved(XK_w, leftPaddle, &Box::top, decreased);
    holdUntilMoved(XK_Down, rightPaddle, &Box::top, increased);

    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
}

// Each player's pad is laid out by position: its d-pad moves the paddle. F1 and F2 rebind the
// paddles to the pads' d-pads, and the bindings saved then bring each pad back to its player in
// the next game, although the pads are listed the other way round then.
TEST_P(PongTest, EachPadKeepsItsPaddleFromOneGameToTheNext) {
    const PadDescription alpha = PadDescription::standard("Zarvo Pad Alpha");
    const PadDescription beta = PadDescription::standard("Zarvo Pad Beta");
    const auto savedUp = [&](const std::string& player) {
        try {
            return nlohmann::json::parse(savedFile("pong", "bindings.json"))
                .at(player)
                .at("PAD_UP");
        } catch (const std::exception&) {
            return nlohmann::json();
        }
    };
    {
        VirtualPad pads({alpha, beta});
        Program game(sandbox, combined(environment(), pads.environment()), GetParam().binary);
        focusWindowOf(game.pid());
        holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 0); }, leftPaddle,
                       &Box::top, decreased);
        // The prompt's band shows once the rebind has started; the d-pad's up, then its down.
        const KeySymbol rebindKeys[] = {XK_F1, XK_F2};
        for (int player = 0; player < 2; ++player) {
            client.tap(rebindKeys[player]);
            ASSERT_TRUE(waitUntil([&] { return bounds(promptBand).has_value(); }, 10s));
            for (int direction : {-1, 1}) {
                pads.setAxis(ABS_HAT0Y, direction, player);
                pads.setAxis(ABS_HAT0Y, 0, player);
            }
            ASSERT_TRUE(waitUntil([&] { return !bounds(promptBand).has_value(); }, 10s));
        }
        EXPECT_TRUE(waitUntil([&] { return savedUp("Right").contains("pad"); }, 10s));
        EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
    }
    // The pad's rebind kept the key.
    EXPECT_EQ(savedUp("Right"), nlohmann::json::parse(R"({"key": "UP", "pad": "Zarvo Pad Beta",
                                                          "seat": 0, "stick": 2, "axis": 1,
                                                          "direction": -1})"));

    VirtualPad pads({beta, alpha});
    Program game(sandbox, combined(environment(), pads.environment()), GetParam().binary);
    focusWindowOf(game.pid());
    holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 0); }, rightPaddle,
                   &Box::top, decreased);
    holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0, 1); }, leftPaddle,
                   &Box::top, decreased);
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
}

// A rebind from the keyboard keeps the pad: the saved bindings hold the new key and the pad's
// d-pad, which still moves the paddle.
TEST_P(PongTest, AKeyRebindKeepsThePadInTheSavedBindings) {
    VirtualPad pads({PadDescription::standard("Zarvo Pad Alpha")});
    Program game(sandbox, combined(environment(), pads.environment()), GetParam().binary);
    focusWindowOf(game.pid());
    holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? 1 : 0); }, leftPaddle, &Box::top,
                   increased);
    ASSERT_NO_FATAL_FAILURE(rebindLeftPaddleToIAndK());
    holdUntilMoved([&](bool down) { pads.setAxis(ABS_HAT0Y, down ? -1 : 0); }, leftPaddle,
                   &Box::top, decreased);
    holdUntilMoved(XK_i, leftPaddle, &Box::top, decreased);
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
    const nlohmann::json saved = nlohmann::json::parse(savedFile("pong", "bindings.json"));
    EXPECT_EQ(saved.at("Left").at("PAD_UP"),
              nlohmann::json::parse(R"({"key": "I", "pad": "Zarvo Pad Alpha", "seat": 0,
                                        "stick": 2, "axis": 1, "direction": -1})"));
}

// A bindings file that pong cannot read stays as the player wrote it: pong saves only after a
// rebind.
TEST_P(PongTest, ABindingsFileWithATypoIsLeftAsItIs) {
    const std::string typo = R"({"Left": {"PAD_UP": {"key": "WW"}}})";
    std::filesystem::create_directories(userFolder.path() / "pong");
    writeFile(userFolder.path() / "pong/bindings.json", typo);
    Program game(sandbox, environment(), GetParam().binary);
    focusWindowOf(game.pid());
    holdUntilMoved(XK_w, leftPaddle, &Box::top, decreased);
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
    EXPECT_EQ(savedFile("pong", "bindings.json"), typo);
}

INSTANTIATE_TEST_SUITE_P(Builds, PongTest, ::testing::ValuesIn(pongBuilds),
                         [](const auto& info) { return info.param.name; });

class ExampleTest : public GameSuite<::testing::Test> {};

// A settings file the game cannot read ends its start with one line of its own that names it:
// pong copied without its data folder.
TEST_F(ExampleTest, PongWithoutItsSettingsFileSaysSoAndEndsWithStatusOne) {
    TempDirectory install{"zarvo-pong"};
    std::filesystem::copy_file(INSTALLED_PONG, install.path() / "pong");
    Program game(sandbox, environment(), (install.path() / "pong").string());
    EXPECT_EQ(game.wait(30s), 1) << game.output();
    EXPECT_EQ(game.errorOutput(), "pong: " + (install.path() / "data/pong.json").string() +
                                      " is missing or unreadable\n");
}

// Installed where the player may not write, and started by that player from elsewhere, pong
// reads its data beside itself and saves a rebind in the player's own folder.
TEST_F(ExampleTest, PongInstalledReadOnlySavesInThePlayersFolder) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || geteuid() != 0)
        GTEST_SKIP() << "needs root, to run pong as the user nobody";
    TempDirectory install{"zarvo-pong"};
    std::filesystem::copy(std::filesystem::path(INSTALLED_PONG).parent_path() / "data",
                          install.path() / "data");
    std::filesystem::copy_file(INSTALLED_PONG, install.path() / "pong");
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(install.path()))
        std::filesystem::permissions(entry.path(),
                                     entry.is_directory() || entry.path().filename() == "pong"
                                         ? readOnly
                                         : readOnly & ~std::filesystem::perms::owner_exec &
                                               ~std::filesystem::perms::group_exec &
                                               ~std::filesystem::perms::others_exec);
    std::filesystem::permissions(install.path(), readOnly);
    std::filesystem::permissions(userFolder.path(), std::filesystem::perms::all);
    std::filesystem::permissions(sandbox.directory(), std::filesystem::perms::all);

    Program game(sandbox, environment(), (install.path() / "pong").string(), {},
                 Identity{nobody->pw_uid, nobody->pw_gid});
    focusWindowOf(game.pid());
    holdUntilMoved(XK_w, leftPaddle, &Box::top, decreased);
    ASSERT_NO_FATAL_FAILURE(rebindLeftPaddleToIAndK());
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
    const nlohmann::json saved = nlohmann::json::parse(savedFile("pong", "bindings.json"));
    EXPECT_EQ(saved.at("Left").at("PAD_UP"), nlohmann::json::parse(R"({"key": "I"})"));
    std::filesystem::permissions(install.path(), std::filesystem::perms::owner_all);
}

// A program run with the environment as it is, without the null sound output that Program
// gives every program under test.
struct UnchangedRun {
    UnchangedRun(const Sandbox& sandbox, const Environment& environment,
                 const std::string& binary) {
        Process::Options options;
        options.command = {binary};
        options.environment = environment;
        options.workingDirectory = sandbox.directory();
        options.outputFile = logs.path() / "stdout";
        options.errorFile = logs.path() / "stderr";
        process = std::make_unique<Process>(options);
    }

    std::string output() const { return readFile(logs.path() / "stdout"); }
    std::string errorOutput() const { return readFile(logs.path() / "stderr"); }
    int wait() {
        EXPECT_TRUE(process->waitForExit(30s)) << output() << errorOutput();
        return process->exitStatus().value_or(-1);
    }

    TempDirectory logs{"zarvo-run"};
    std::unique_ptr<Process> process;
};

// Catch needs no audio: it starts where the demo's audio start-up fails for want of a sound
// output. It plays; its console stays empty, as the engine's lines are off.
TEST_F(ExampleTest, CatchStartsWithoutASoundOutputPlaysAndPrintsNothing) {
    unsetenv("ALSOFT_DRIVERS"); // for the programs started below, which inherit it
    // The demo ends at once where there is no sound output; it starts where there is one (a sound
    // card or server), and this test has nothing to show there.
    UnchangedRun demo(sandbox, server->environment(), Program::defaultBinary());
    ASSERT_TRUE(waitUntil(
        [&] {
            return !demo.process->running() || client.findWindow(demo.process->pid()).has_value();
        },
        30s));
    if (demo.process->running())
        GTEST_SKIP() << "this machine has a sound output: the demo's audio starts";
    EXPECT_EQ(demo.wait(), 1);
    ASSERT_NE(demo.output().find("- Unable to install Audio ! \n"), std::string::npos)
        << demo.output();

    UnchangedRun game(sandbox, server->environment(), INSTALLED_CATCH);
    focusWindowOf(game.process->pid());
    holdUntilMoved(XK_Left, catchPaddle, &Box::left, decreased);
    holdUntilMoved(XK_Right, catchPaddle, &Box::left, increased);
    std::optional<Box> first;
    ASSERT_TRUE(waitUntil([&] { return (first = bounds(block)).has_value(); }, 20s))
        << "no block fell";
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<Box> now = bounds(block);
            return now && now->bottom != first->bottom;
        },
        10s))
        << "the blocks stand still";

    client.tap(XK_Escape);
    EXPECT_EQ(game.wait(), 0) << game.errorOutput();
    EXPECT_EQ(game.output(), "");
}

// catch's packages (zarvo_package), each unpacked into a folder of its own: the .tar.gz's folder,
// and the .deb's command, a link to the program in /usr/lib/catch, which finds its data/ there.
class CatchPackageTest : public GameSuite<::testing::TestWithParam<Build>> {};

TEST_P(CatchPackageTest, PlaysFromWhereItIsUnpacked) {
    Program game(sandbox, environment(), GetParam().binary);
    focusWindowOf(game.pid());
    holdUntilMoved(XK_Left, catchPaddle, &Box::left, decreased);
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
}

const Build catchPackages[] = {
    {"TarGz", EXAMPLE_BUILDS "/catch-packages/tar.gz/catch-1.0-Linux/catch"},
    {"DebCommand", EXAMPLE_BUILDS "/catch-packages/deb/usr/games/catch"},
};

INSTANTIATE_TEST_SUITE_P(Packages, CatchPackageTest, ::testing::ValuesIn(catchPackages),
                         [](const auto& info) { return info.param.name; });

// A failed start: the game's one line, nothing of the engine's, and the status 1.
TEST_F(ExampleTest, CatchWithoutADisplaySaysSoInOneLineOfItsOwnAndEndsWithStatusOne) {
    Program game(sandbox, {{"DISPLAY", ""}}, INSTALLED_CATCH);
    EXPECT_EQ(game.wait(30s), 1);
    EXPECT_EQ(game.output(), "");
    EXPECT_EQ(game.errorOutput(), "catch: cannot open the window: Unable to open the display\n");
}

} // namespace

// ---- Record and replay ----

namespace {

const std::string ATTRACT_RECORDING = EXAMPLE_BUILDS "/installed/data/attract.zrec";

std::string finalState(const Program& game) {
    return lastLine(game.output(), "pong: score");
}

} // namespace

class RecordingTest : public ExampleTest {
protected:
    // pong replaying `recording`, its window focused.
    std::unique_ptr<Program> replay(const std::string& recording) {
        auto game = std::make_unique<Program>(sandbox, environment(), INSTALLED_PONG,
                                              std::vector<std::string>{"--replay", recording});
        focusWindowOf(game->pid());
        return game;
    }
};

// A session of keys held and tapped, with a rebind, recorded and replayed: the replay ends where
// the recording did, in the same state; stopped for a while as it plays (as in a debugger), it
// still does; and it saves nothing.
TEST_F(RecordingTest, AReplayEndsInTheRecordedStateEvenAfterAStall) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    std::string recorded;
    {
        Program game(sandbox, environment(), INSTALLED_PONG, {"--record", recording});
        focusWindowOf(game.pid());
        holdUntilMoved(XK_w, leftPaddle, &Box::top, decreased);
        holdUntilMoved(XK_Down, rightPaddle, &Box::top, increased);
        ASSERT_NO_FATAL_FAILURE(rebindLeftPaddleToIAndK());
        holdUntilMoved(XK_k, leftPaddle, &Box::top, increased);
        ASSERT_EQ(quit(game), 0) << game.output() << game.errorOutput();
        recorded = finalState(game);
    }
    ASSERT_NE(recorded, "");
    const std::string bindings = savedFile("pong", "bindings.json");

    const std::unique_ptr<Program> replayed = replay(recording);
    EXPECT_EQ(replayed->wait(60s), 0) << replayed->errorOutput();
    EXPECT_EQ(finalState(*replayed), recorded);

    const std::unique_ptr<Program> stalled = replay(recording);
    kill(stalled->pid(), SIGSTOP);
    std::this_thread::sleep_for(1s);
    kill(stalled->pid(), SIGCONT);
    EXPECT_EQ(stalled->wait(60s), 0) << stalled->errorOutput();
    EXPECT_EQ(finalState(*stalled), recorded);
    EXPECT_EQ(savedFile("pong", "bindings.json"), bindings);
}

// A recording is written beside its file, into the file's name with ".part" added: a start that
// fails (no display) leaves an older recording of that name as it was, and nothing beside it.
TEST_F(RecordingTest, ARecordingWhoseStartFailsKeepsTheOldOne) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    const std::string old = readFile(ATTRACT_RECORDING);
    writeFile(recording, old);
    Program game(sandbox, {{"DISPLAY", ""}}, INSTALLED_PONG, {"--record", recording});
    EXPECT_EQ(game.wait(30s), 1) << game.errorOutput();
    EXPECT_EQ(readFile(recording), old);
    EXPECT_FALSE(std::filesystem::exists(recording + ".part"));
}

// A session killed as it records leaves an older recording as it was, and its own in the
// ".part" file: that replays up to its last checkpoint, and says it was cut short.
TEST_F(RecordingTest, ASessionKilledAsItRecordsReplaysUpToWhereItWasCut) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    const std::string part = recording + ".part";
    writeFile(recording, "an older recording");
    {
        Program game(sandbox, environment(), INSTALLED_PONG, {"--record", recording});
        focusWindowOf(game.pid());
        holdUntilMoved(XK_w, leftPaddle, &Box::top, decreased);
        // A checkpoint more: a second of steps after the key was let go.
        const auto written = std::filesystem::file_size(part);
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::file_size(part) > written; }, 30s));
        kill(game.pid(), SIGKILL);
        game.wait(30s);
    }
    EXPECT_EQ(readFile(recording), "an older recording");

    const std::unique_ptr<Program> replayed = replay(part);
    EXPECT_EQ(replayed->wait(60s), 0) << replayed->errorOutput();
    EXPECT_NE(finalState(*replayed), "");
    EXPECT_EQ(replayed->errorOutput(), "pong: the recording was cut short\n");
}

// The attract mode's recording, made on Linux, gives the state the Windows build under Wine and
// the page in Chromium must give too (tests/windows_test.cpp, tests/web_test.cpp).
TEST_F(RecordingTest, TheAttractModesRecordingReplaysToItsKnownState) {
    const std::unique_ptr<Program> replayed = replay(ATTRACT_RECORDING);
    EXPECT_EQ(replayed->wait(90s), 0) << replayed->errorOutput();
    EXPECT_EQ(finalState(*replayed), pongAttractFinalState);
}

// A key ends a replay at once: pong ends before the recording's end. (A key tapped before the
// game takes its first events is not seen: it is tapped until the game ends.)
TEST_F(RecordingTest, AKeyStopsAReplay) {
    const std::unique_ptr<Program> replayed = replay(ATTRACT_RECORDING);
    EXPECT_TRUE(waitUntil(
        [&] {
            client.tap(XK_space);
            return !replayed->running();
        },
        10s));
    EXPECT_EQ(replayed->wait(30s), 0) << replayed->errorOutput();
    EXPECT_NE(finalState(*replayed), "");
    EXPECT_NE(finalState(*replayed), pongAttractFinalState);
}

// With no input for "attractSeconds", pong plays its attract mode; a key gives the game back to
// the players, who see nothing of that key and play on.
TEST_F(RecordingTest, AfterAWhileWithoutInputTheAttractModePlaysUntilAKeyIsPressed) {
    TempDirectory install{"zarvo-pong"};
    std::filesystem::copy(EXAMPLE_BUILDS "/installed", install.path(),
                          std::filesystem::copy_options::recursive);
    nlohmann::json settings = nlohmann::json::parse(readFile(install.path() / "data/pong.json"));
    settings["attractSeconds"] = 1;
    writeFile(install.path() / "data/pong.json", settings.dump());
    Program game(sandbox, environment(), (install.path() / "pong").string());
    focusWindowOf(game.pid());
    ASSERT_TRUE(game.waitForOutput("pong: attract mode\n", 30s)) << game.output();
    client.tap(XK_Escape);
    ASSERT_TRUE(game.waitForOutput("pong: attract mode ended\n", 30s)) << game.output();
    EXPECT_TRUE(game.running()) << game.output();
    holdUntilMoved(XK_w, leftPaddle, &Box::top, decreased);
    EXPECT_EQ(quit(game), 0) << game.output() << game.errorOutput();
}

// A recording pong cannot replay gives one line that says why, and status 1: no window opens,
// and nothing of it is read beyond what is needed to say why. Its start values too are checked
// before the window opens.
struct BadRecording {
    std::string name;
    std::function<void(const std::string&)> make; // makes the file; none: the file is missing
    std::string reason;
};

void PrintTo(const BadRecording& recording, std::ostream* out) {
    *out << recording.name;
}

// A recording's start: `header`, then step 0 without changes.
std::string recordingStart(char version, const std::string& header) {
    std::string length;
    for (std::size_t left = header.size(); length.empty() || left; left >>= 7)
        length += static_cast<char>((left & 0x7F) | (left >> 7 ? 0x80 : 0));
    return std::string("ZREC") + version + length + header + '\0';
}
// A header for `game`, with `more` of it.
std::string recordingStart(const std::string& game, char version = 1,
                           const std::string& more = "") {
    return recordingStart(version, R"({"game":")" + game + R"(","start":{},"stepsPerSecond":60)" +
                                       more + "}");
}
// A version 3 recording of pong with the start values `start`, a step long.
std::string recordingWithStart(const std::string& start) {
    return recordingStart(3, R"({"game":"pong","random":"pcg32","start":)" + start + "}") +
           "\xff\x01";
}

std::function<void(const std::string&)> holding(const std::function<std::string()>& bytes) {
    return [=](const std::string& file) { writeFile(file, bytes()); };
}

const BadRecording badRecordings[] = {
    {"Missing", nullptr, "No such file or directory"},
    {"RandomBytes", holding([] { return std::string("\x8f\x03\xfe\x11 not a recording\n"); }),
     "it is not a recording"},
    {"Truncated", holding([] { return readFile(ATTRACT_RECORDING).substr(0, 200); }),
     "it is truncated"},
    {"AnotherGames", holding([] { return recordingStart("catch") + "\xff\x01"; }),
     "it is a recording of catch, not of pong"},
    {"FromTheFuture", holding([] { return recordingStart("pong", 5) + "\xff\x01"; }),
     "it is of a newer format (5) than this engine reads (4)"},
    {"NamesAPadButtonThisEngineLacks", holding([] {
         return recordingStart("pong", 4,
                               R"(,"random":"pcg32","padButtons":["PAD_UP","PAD_HOME"])") +
                "\xff\x01";
     }),
     "it names a pad button this engine does not have, or one twice: \"PAD_HOME\""},
    {"NamesAPadButtonTwice", holding([] {
         return recordingStart("pong", 4, R"(,"random":"pcg32","padButtons":["PAD_UP","PAD_UP"])") +
                "\xff\x01";
     }),
     "it names a pad button this engine does not have, or one twice: \"PAD_UP\""},
    {"PadButtonsNotAList", holding([] {
         return recordingStart("pong", 4, R"(,"random":"pcg32","padButtons":"PAD_UP")") +
                "\xff\x01";
     }),
     "its header is damaged"},
    {"OfAnUnknownGenerator",
     holding([] { return recordingStart("pong", 2, R"(,"random":"xorshift")") + "\xff\x01"; }),
     "it was made with a random generator this engine does not know"},
    {"UnknownRecord",
     holding([] { return recordingStart("pong") + std::string("\x7e\x00\xff\x02", 4); }),
     "it is damaged at byte " + std::to_string(recordingStart("pong").size())},
    {"WrongStepCount",
     holding([] { return recordingStart("pong") + std::string("\x00\xff\x05", 3); }),
     "it is damaged at its end"},
    // A checkpoint is a record of version 3 on.
    {"CheckpointInVersionTwo",
     holding([] { return recordingStart("pong", 2) + std::string("\x02\x01\xff\x01", 4); }),
     "it is damaged at byte " + std::to_string(recordingStart("pong", 2).size())},
    {"HeaderWithoutStart",
     holding([] { return recordingStart(3, R"({"game":"pong"})") + "\xff\x01"; }),
     "its header is damaged"},
    {"StartNestedDeep", holding([] {
         return recordingWithStart(R"({"settings":)" + std::string(100000, '[') +
                                   std::string(100000, ']') + "}");
     }),
     "its header is damaged"},
    {"BindingsOfTheWrongType", holding([] { return recordingWithStart(R"({"bindings":5})"); }),
     R"(its "bindings": the bindings must be an object, not number)"},
    {"SettingsOfTheWrongType", holding([] { return recordingWithStart(R"({"settings":[]})"); }),
     R"(its "settings": [json.exception.type_error.304] cannot use at() with array)"},
    {"Zeros", [](const std::string& file) { std::filesystem::create_symlink("/dev/zero", file); },
     "it is not a regular file"},
    {"Fifo", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); },
     "it is not a regular file"},
    {"Directory", [](const std::string& file) { std::filesystem::create_directory(file); },
     "it is not a regular file"},
    {"AGigabyte",
     [](const std::string& file) {
         writeFile(file, recordingStart("pong", 3));
         std::filesystem::resize_file(file, 1 << 30);
     },
     "it is larger than " + std::to_string((65 << 20) + 8) + " bytes"},
};

class BadRecordingTest : public ::testing::TestWithParam<BadRecording> {};

TEST_P(BadRecordingTest, GivesOneLineAndNoReplay) {
    Sandbox sandbox;
    const std::string file = (sandbox.directory() / "bad.zrec").string();
    if (GetParam().make)
        GetParam().make(file);
    Program game(sandbox, {}, INSTALLED_PONG, {"--replay", file});
    EXPECT_EQ(game.wait(30s), 1);
    EXPECT_EQ(game.errorOutput(), "pong: cannot replay " + file + ": " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Recordings, BadRecordingTest, ::testing::ValuesIn(badRecordings),
                         [](const auto& info) { return info.param.name; });

// ---- The platformer ----

namespace {

const std::string INSTALLED_PLATFORMER = EXAMPLE_BUILDS "/platformer/platformer";
const Sought sky{{110, 180, 240}};

} // namespace

// A run and its jumps recorded with real keys: right along the ground to the first coin, then
// on, the jump pressed again and again (and held, for the highest jumps), over the pit and onto
// the higher ground, until a second coin is taken. The replay takes the same coins and ends in
// the same state, on the same step: it prints what the session printed.
TEST_F(ExampleTest, PlatformerRecordedRunAndJumpsReplayToTheSameCoinsAndFinalState) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    std::string recorded;
    {
        Program game(sandbox, environment(), INSTALLED_PLATFORMER, {"--record", recording});
        focusWindowOf(game.pid());
        // Keys held before the game takes its events would not be seen: once it draws, it does.
        ASSERT_TRUE(waitUntil([&] { return bounds(sky).has_value(); }, 10s));
        client.keyDown(XK_Right);
        ASSERT_TRUE(game.waitForOutput("platformer: coin 1 of 18\n", 30s)) << game.output();
        EXPECT_TRUE(waitUntil(
            [&] {
                client.keyUp(XK_space);
                client.keyDown(XK_space);
                return game.timesPrinted("platformer: coin 2 of 18\n") == 1;
            },
            60s, 250ms))
            << game.output();
        client.keyUp(XK_space);
        client.keyUp(XK_Right);
        ASSERT_EQ(quit(game), 0) << game.errorOutput();
        recorded = game.output();
    }
    ASSERT_NE(lastLine(recorded, "platformer: at"), "") << recorded;

    Program replayed(sandbox, environment(), INSTALLED_PLATFORMER, {"--replay", recording});
    focusWindowOf(replayed.pid());
    EXPECT_EQ(replayed.wait(90s), 0) << replayed.errorOutput();
    EXPECT_EQ(replayed.output(), recorded);
}

// On the first gamepad, laid out by position: its d-pad runs, and its bottom face button (B's
// place) jumps, held for the highest jumps, as the keys do: to the coin on the ground, then over
// the pit to the coins above the higher ground.
TEST_F(ExampleTest, PlatformerPlaysOnAGamepad) {
    VirtualPad pad;
    Program game(sandbox, combined(environment(), pad.environment()), INSTALLED_PLATFORMER);
    focusWindowOf(game.pid());
    ASSERT_TRUE(waitUntil([&] { return bounds(sky).has_value(); }, 10s));
    pad.setAxis(ABS_HAT0X, 1);
    ASSERT_TRUE(game.waitForOutput("platformer: coin 1 of 18\n", 30s)) << game.output();
    EXPECT_TRUE(waitUntil(
        [&] {
            pad.setButton(BTN_SOUTH, false);
            pad.setButton(BTN_SOUTH, true);
            return game.timesPrinted("platformer: coin 2 of 18\n") == 1;
        },
        60s, 250ms))
        << game.output();
    pad.setButton(BTN_SOUTH, false);
    pad.setAxis(ABS_HAT0X, 0);
    EXPECT_EQ(quit(game), 0) << game.errorOutput();
}

// Its recorded run, made on Linux, gives the state the Windows build under Wine and the page in
// Chromium must give too (tests/windows_test.cpp, tests/web_test.cpp), after the same coins.
TEST_F(ExampleTest, PlatformersRecordedRunReplaysToItsKnownState) {
    Program replayed(sandbox, environment(), INSTALLED_PLATFORMER,
                     {"--replay", EXAMPLE_BUILDS "/platformer/data/demo.zrec"});
    focusWindowOf(replayed.pid());
    EXPECT_EQ(replayed.wait(60s), 0) << replayed.errorOutput();
    EXPECT_EQ(replayed.output(), "platformer: coin 1 of 18\nplatformer: coin 2 of 18\n"
                                 "platformer: coin 3 of 18\nplatformer: coin 4 of 18\n" +
                                     platformerDemoFinalState + "\n");
}

// A level that cannot be read ends the start with the one line of the map's reader (on the
// standard output, as the engine's failures are), which names the file, and status 1: the
// platformer copied without its data folder.
TEST_F(ExampleTest, PlatformerWithoutItsLevelSaysSoAndEndsWithStatusOne) {
    TempDirectory install{"zarvo-platformer"};
    std::filesystem::copy_file(INSTALLED_PLATFORMER, install.path() / "platformer");
    Program game(sandbox, environment(), (install.path() / "platformer").string());
    EXPECT_EQ(game.wait(30s), 1) << game.errorOutput();
    EXPECT_EQ(game.output(),
              (install.path() / "data/level.tmj").string() + ": No such file or directory\n");
}
