// A game on the engine-owned frame (tests/programs/game_probe.cpp), driven on a real X server with
// real key and pointer events (XTest) and the virtual gamepad: what each step's input shows, the
// rebind, a stall, the window's close button, title, stacking and mode changes, a pad plugged in
// later, controllers destroyed under a recording or a rebind, many controllers, and a pad
// unplugged during a step.
#include "Program.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"
#include "XvfbSuite.h"
#include <zarvo/ZarvoGame.h>

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

// The probe, started on `server`, with its window found and focused.
struct Probe {
    Probe(XServer& server, Sandbox& sandbox, VirtualPad& pad,
          const std::vector<std::string>& arguments = {})
        : program(sandbox, combined(server.environment(), pad.environment()), GAME_PROBE,
                  arguments),
          client(server.display()) {
        if (!program.waitForOutput("ready\n", 30s))
            throw std::runtime_error("the probe did not start: " + program.errorOutput());
        window = client.waitForWindow(program.pid());
        client.focus(window);
    }

    // Waits until the probe has printed `line` `count` times.
    bool waitFor(const std::string& line, std::size_t count = 1) {
        return waitUntil([&] { return program.timesPrinted(line) >= count; }, 10s);
    }

    // Escape ends it; its exit status.
    int quit() {
        client.tap(XK_Escape);
        return program.wait(30s);
    }

    Program program;
    XClient client;
    WindowId window = 0;
};

class GameFrameTest : public XvfbSuite<> {
protected:
    Sandbox sandbox;
    VirtualPad pad;
};

// ---- The input of a step ----

// The lines that tell what the game's pad did.
std::string padLines(const std::string& output) {
    static const std::regex padLine("(PAD_|pad ).*\n");
    std::string lines;
    for (std::sregex_iterator line(output.begin(), output.end(), padLine), end; line != end; ++line)
        lines += line->str();
    return lines;
}

struct InputCase {
    std::string name;
    std::function<void(Probe&, VirtualPad&, bool)> set; // down or up
    std::string line;                                   // the probe's name for it
    // Whether a release shorter than a step, while held, is sent. Not for a key: X takes a key's
    // release and press at one moment for the key's auto-repeat, and on a busy server a release of
    // a few milliseconds gets the press's timestamp.
    bool quickRelease = true;
};

void PrintTo(const InputCase& input, std::ostream* out) {
    *out << input.name;
}

const InputCase inputCases[] = {
    {"Key",
     [](Probe& p, VirtualPad&, bool down) {
         down ? p.client.keyDown(XK_space) : p.client.keyUp(XK_space);
     },
     "key SPACE", false},
    {"MouseButton",
     [](Probe& p, VirtualPad&, bool down) { down ? p.client.buttonDown(1) : p.client.buttonUp(1); },
     "mouse 1"},
    {"PadButton", [](Probe&, VirtualPad& pad, bool down) { pad.setButton(BTN_SOUTH, down); },
     "PAD_A"},
    {"PadDirection",
     [](Probe&, VirtualPad& pad, bool down) { pad.setAxis(ABS_HAT0Y, down ? -1 : 0); }, "PAD_UP"},
};

class InputTest : public GameFrameTest, public ::testing::WithParamInterface<InputCase> {};

// Taps shorter than a step are pressed and released in one step, each once; a press held is down
// until released; a release shorter than a step while held is seen once, as a release and a press.
TEST_P(InputTest, EachEdgeIsSeenInExactlyOneStepAndTheAnswersHoldThroughTheStep) {
    const InputCase& input = GetParam();
    Probe probe(*server, sandbox, pad);
    const Geometry window = probe.client.geometry(probe.window);
    probe.client.moveTo(window.x, window.y);
    const std::string name = input.line;
    const std::string where = name == "mouse 1" ? " at 0,0" : "";
    const auto set = [&](bool down) { input.set(probe, pad, down); };
    const auto seen = [&](const std::string& edge) {
        return probe.program.timesPrinted(name + " " + edge + ", up" + where + "\n") +
               probe.program.timesPrinted(name + " " + edge + ", down" + where + "\n");
    };

    const std::size_t taps = 5;
    for (std::size_t count = 1; count <= taps; ++count) {
        set(true);
        set(false);
        ASSERT_TRUE(probe.waitFor(name + " released, up" + where + "\n", count))
            << probe.program.output();
    }
    set(true);
    ASSERT_TRUE(waitUntil([&] { return seen("pressed") == taps + 1; }, 10s))
        << probe.program.output();
    const std::size_t presses = input.quickRelease ? taps + 2 : taps + 1;
    if (input.quickRelease) {
        set(false);
        std::this_thread::sleep_for(3ms);
        set(true);
        ASSERT_TRUE(waitUntil([&] { return seen("pressed") == presses; }, 10s))
            << probe.program.output();
    }
    set(false);
    ASSERT_TRUE(waitUntil([&] { return seen("released") == presses; }, 10s))
        << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);

    const std::string& output = probe.program.output();
    EXPECT_EQ(seen("pressed"), presses) << output;
    EXPECT_EQ(seen("released"), presses) << output;
    // A tap whose press and release reach the program either side of a frame's gathering of
    // events spans two steps, as it should; on a busy machine that can be any of them, not all.
    EXPECT_GE(probe.program.timesPrinted(name + " pressed, up" + where + "\n"), 1u) << output;
    EXPECT_EQ(output.find("answers differ"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Inputs, InputTest, ::testing::ValuesIn(inputCases),
                         [](const auto& info) { return info.param.name; });

// PAD_A answers to pad button 0 and to the keys X and Z: down while any of them is, pressed when
// the first goes down, released when the last comes up. Recorded, the replay sees what the game
// saw: the recording holds the pad button's states, not its inputs.
TEST_F(GameFrameTest, APadButtonIsDownWhileAnyOfItsInputsIs) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    Probe probe(*server, sandbox, pad, {"--record", recording});
    pad.setButton(BTN_SOUTH, true);
    ASSERT_TRUE(probe.waitFor("PAD_A pressed, down\n")) << probe.program.output();
    probe.client.keyDown(XK_x);
    ASSERT_TRUE(probe.waitFor("key X pressed, down\n")) << probe.program.output();
    probe.client.keyDown(XK_z);
    ASSERT_TRUE(probe.waitFor("key Z pressed, down\n")) << probe.program.output();
    pad.setButton(BTN_SOUTH, false);
    probe.client.keyUp(XK_x);
    ASSERT_TRUE(probe.waitFor("key X released, up\n")) << probe.program.output();
    probe.client.keyUp(XK_z);
    ASSERT_TRUE(probe.waitFor("PAD_A released, up\n")) << probe.program.output();
    // Each input alone is the button too.
    probe.client.tap(XK_x);
    ASSERT_TRUE(probe.waitFor("PAD_A released, up\n", 2)) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);

    const std::string& output = probe.program.output();
    EXPECT_EQ(probe.program.timesPrinted("PAD_A pressed, down\n") +
                  probe.program.timesPrinted("PAD_A pressed, up\n"),
              2u)
        << output;
    EXPECT_EQ(probe.program.timesPrinted("PAD_A released, up\n"), 2u) << output;
    // The first release came in the step that saw the last input's.
    const std::string lastRelease = "key Z released, up\n";
    EXPECT_EQ(output.find("PAD_A released"),
              output.find(lastRelease + "PAD_A released") + lastRelease.size())
        << output;

    Program replay(sandbox, server->environment(), GAME_PROBE, {"--replay", recording});
    EXPECT_EQ(replay.wait(30s), 0) << replay.errorOutput();
    EXPECT_EQ(padLines(replay.output()), padLines(output));
}

// The mouse and its wheel in buffer pixels: the window shows its 160x90 buffer at factor 2.
TEST_F(GameFrameTest, TheMouseIsInBufferPixelsAndTheWheelCountsNotches) {
    Probe probe(*server, sandbox, pad);
    const Geometry window = probe.client.geometry(probe.window);
    probe.client.moveTo(window.x + 101, window.y + 61);
    probe.client.buttonDown(1);
    probe.client.buttonUp(1);
    EXPECT_TRUE(probe.waitFor("mouse 1 released, up at 50,30\n")) << probe.program.output();
    probe.client.buttonDown(4); // the wheel turned away from the user
    probe.client.buttonUp(4);
    EXPECT_TRUE(probe.waitFor("wheel 1\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
}

// A stick's centred analog value, both directions as one axis.
TEST_F(GameFrameTest, AStickReadsItsAnalogValue) {
    Probe probe(*server, sandbox, pad);
    const struct {
        int value;
        std::string line;
    } readings[] = {{16384, "stick 0.50\n"}, {-32768, "stick -1.00\n"}, {0, "stick 0.00\n"}};
    for (const auto& reading : readings) {
        pad.setAxis(ABS_X, reading.value);
        EXPECT_TRUE(probe.waitFor(reading.line)) << probe.program.output();
    }
    EXPECT_EQ(probe.quit(), 0);
}

// Asked for the display's vertical sync, which Xvfb's software renderer does not give, the game
// is paced by its timer: about one frame drawn per step, not as many as the machine can draw.
TEST_F(GameFrameTest, AGameThatAsksForVerticalSyncWhereThereIsNoneIsPacedByItsTimer) {
    Probe probe(*server, sandbox, pad, {"--vsync"});
    probe.client.tap(XK_space);
    EXPECT_TRUE(probe.waitFor("key SPACE released, up\n")) << probe.program.output();
    ASSERT_TRUE(waitUntil([&] { return probe.program.timesPrinted("step 180\n") > 0; }, 60s))
        << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
    std::smatch counts;
    const std::string output = probe.program.output();
    ASSERT_TRUE(
        std::regex_search(output, counts, std::regex("steps ([0-9]+)(.|\n)*frames ([0-9]+)")))
        << output;
    const long long steps = std::stoll(counts[1]);
    const long long frames = std::stoll(counts[3]);
    // A frame runs one step or, after a stall, a few; never none.
    EXPECT_LE(frames, steps) << output;
    EXPECT_GE(frames, steps / zarvo::ZarvoGame::MAX_CATCH_UP) << output;
}

// Ctrl+Alt+End, which Allegro takes for its "three finger exit" (SIGTERM at once), reaches a game
// as keys: the game goes on, and ends by its own rule with its done.
TEST_F(GameFrameTest, CtrlAltEndDoesNotEndAGame) {
    Probe probe(*server, sandbox, pad);
    probe.client.keyDown(XK_Control_L);
    probe.client.keyDown(XK_Alt_L);
    probe.client.tap(XK_End);
    probe.client.keyUp(XK_Alt_L);
    probe.client.keyUp(XK_Control_L);
    EXPECT_TRUE(probe.waitFor("key LCTRL released, up\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
    const std::string& output = probe.program.output();
    EXPECT_NE(output.find("key END pressed"), std::string::npos) << output;
    EXPECT_NE(output.find("\nsteps "), std::string::npos) << output;
}

// Left and right Shift are two keys; a binding to Left Shift does not answer Right Shift.
TEST_F(GameFrameTest, RightShiftIsNotLeftShift) {
    Probe probe(*server, sandbox, pad);
    probe.client.tap(XK_Shift_R);
    probe.client.tap(XK_Shift_L);
    ASSERT_TRUE(probe.waitFor("PAD_L released, up\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
    const std::string& output = probe.program.output();
    EXPECT_EQ(probe.program.timesPrinted("key RSHIFT pressed, up\n"), 1u) << output;
    EXPECT_EQ(probe.program.timesPrinted("key LSHIFT pressed, up\n"), 1u) << output;
    EXPECT_EQ(probe.program.timesPrinted("PAD_L pressed, up\n"), 1u) << output;
}

// ---- The rebind ----

// The bindings the probe printed at the end of its rebind.
std::string rebindLine(const Program& program) {
    std::smatch found;
    const std::string output = program.output();
    return std::regex_search(output, found, std::regex("rebind (completed|cancelled) .*\n"))
               ? found.str()
               : "";
}

// Those bindings as JSON.
nlohmann::json reboundBindings(const Program& program) {
    const std::string line = rebindLine(program);
    return nlohmann::json::parse(line.substr(line.find('{')));
}

// F2 opens a rebind of ten buttons; then ten taps far shorter than a step, back to back, are each
// taken. F2 is not bound, and no tap acts on the game.
TEST_F(GameFrameTest, ARebindTakesEveryTapButNotTheKeyThatOpenedIt) {
    Probe probe(*server, sandbox, pad);
    // As a person holds a key: the step that sees it pressed opens the rebind (the prompt shows),
    // and the key is let go afterwards; the taps answer the prompt once a step has shown it.
    probe.client.keyDown(XK_F2);
    ASSERT_TRUE(probe.waitFor("key F2 pressed, down\n")) << probe.program.output();
    probe.client.keyUp(XK_F2);
    ASSERT_TRUE(probe.waitFor("rebind waiting\n")) << probe.program.output();
    const KeySymbol keys[] = {XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j};
    for (KeySymbol key : keys)
        probe.client.tap(key);
    ASSERT_TRUE(probe.waitFor("rebind completed")) << probe.program.output();
    const nlohmann::json bindings = reboundBindings(probe.program);
    const char* const expected[] = {"PAD_START", "PAD_SELECT", "PAD_UP", "PAD_DOWN", "PAD_LEFT",
                                    "PAD_RIGHT", "PAD_A",      "PAD_B",  "PAD_X",    "PAD_Y"};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bindings.at(expected[i]).value("key", ""), std::string(1, 'A' + i))
            << expected[i] << " in " << bindings;
    EXPECT_EQ(bindings.dump().find("F2"), std::string::npos) << bindings;

    // The taps reached the rebind only: neither the keys nor the pad buttons they now map to.
    const std::string& output = probe.program.output();
    EXPECT_EQ(output.find("key A "), std::string::npos) << output;
    EXPECT_EQ(output.find("PAD_START pressed"), std::string::npos) << output;
    EXPECT_EQ(output.find("key F2 released"), std::string::npos) << output;
    // Bound, a tap acts on the game again.
    probe.client.tap(XK_a);
    EXPECT_TRUE(probe.waitFor("PAD_START pressed, up\n")) << output;
    EXPECT_EQ(probe.quit(), 0);
    // The game went on stepping all through the rebind.
    std::smatch counts;
    const std::string end = probe.program.output();
    ASSERT_TRUE(std::regex_search(end, counts, std::regex("during rebind ([0-9]+)")));
    EXPECT_GT(std::stoll(counts[1]), 0);
}

struct RebindCase {
    std::string name;
    std::function<void(Probe&, VirtualPad&)> answer;
    std::string outcome; // the probe's line, up to PAD_UP's bindings
};

void PrintTo(const RebindCase& rebind, std::ostream* out) {
    *out << rebind.name;
}

// A key replaces PAD_UP's key and keeps its d-pad; a pad input replaces the d-pad and keeps the
// key.
const RebindCase rebindCases[] = {
    {"RightShift", [](Probe& p, VirtualPad&) { p.client.tap(XK_Shift_R); },
     "rebind completed .*\"PAD_UP\":\\{\"axis\":1,\"direction\":-1,\"key\":\"RSHIFT\",\"pad\":"
     "\"Zarvo Virtual Pad\",\"seat\":0,\"stick\":2\\}"},
    {"PadButton",
     [](Probe&, VirtualPad& pad) {
         pad.setButton(BTN_EAST, true);
         pad.setButton(BTN_EAST, false);
     },
     "rebind completed .*\"PAD_UP\":\\{\"button\":1,\"key\":\"UP\",\"pad\":\"Zarvo Virtual "
     "Pad\",\"seat\":0\\}"},
    {"PadStick",
     [](Probe&, VirtualPad& pad) {
         pad.setAxis(ABS_X, 32767);
         pad.setAxis(ABS_X, 0);
     },
     "rebind completed .*\"PAD_UP\":\\{\"axis\":0,\"direction\":1,\"key\":\"UP\",\"pad\":"
     "\"Zarvo Virtual Pad\",\"seat\":0,\"stick\":0\\}"},
    // Escape cancels: PAD_UP keeps its key and d-pad, and the game does not see Escape.
    {"Escape", [](Probe& p, VirtualPad&) { p.client.tap(XK_Escape); },
     "rebind cancelled .*\"PAD_UP\":\\{\"axis\":1,\"direction\":-1,\"key\":\"UP\",\"pad\":\"Zarvo "
     "Virtual Pad\",\"seat\":0,\"stick\":2\\}"},
};

class RebindTest : public GameFrameTest, public ::testing::WithParamInterface<RebindCase> {};

TEST_P(RebindTest, TheInputGivenIsBoundAndNotSeenByTheGame) {
    Probe probe(*server, sandbox, pad);
    probe.client.tap(XK_F1);
    // The rebind has started once the step that saw F1 is over: F1's release is muted.
    ASSERT_TRUE(probe.waitFor("key F1 pressed, up\n")) << probe.program.output();
    GetParam().answer(probe, pad);
    ASSERT_TRUE(waitUntil([&] { return !rebindLine(probe.program).empty(); }, 10s))
        << probe.program.output();
    EXPECT_TRUE(std::regex_search(rebindLine(probe.program), std::regex(GetParam().outcome)))
        << rebindLine(probe.program);
    const std::string output = probe.program.output();
    for (const char* unseen : {"key ESCAPE", "key RSHIFT", "PAD_UP pressed", "PAD_A pressed"})
        EXPECT_EQ(output.find(unseen), std::string::npos) << unseen << " in " << output;
    EXPECT_TRUE(probe.program.running()) << output;
    EXPECT_EQ(probe.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, RebindTest, ::testing::ValuesIn(rebindCases),
                         [](const auto& info) { return info.param.name; });

// A jump on the keys X and Z and on pad button 0, rebound from the keyboard to C: C replaces the
// keys, and the pad still jumps.
TEST_F(GameFrameTest, AKeyRebindKeepsTheButtonsPadInputs) {
    Probe probe(*server, sandbox, pad);
    probe.client.tap(XK_F7);
    ASSERT_TRUE(probe.waitFor("key F7 pressed, up\n")) << probe.program.output();
    probe.client.tap(XK_c);
    ASSERT_TRUE(probe.waitFor("rebind completed")) << probe.program.output();
    EXPECT_EQ(reboundBindings(probe.program).at("PAD_A"),
              nlohmann::json::parse(
                  R"({"key": "C", "pad": "Zarvo Virtual Pad", "seat": 0, "button": 0})"));
    pad.setButton(BTN_SOUTH, true);
    pad.setButton(BTN_SOUTH, false);
    ASSERT_TRUE(probe.waitFor("PAD_A released, up\n")) << probe.program.output();
    probe.client.tap(XK_c);
    ASSERT_TRUE(probe.waitFor("PAD_A released, up\n", 2)) << probe.program.output();
    // X is no longer the button's.
    probe.client.tap(XK_x);
    ASSERT_TRUE(probe.waitFor("key X released, up\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
    EXPECT_EQ(probe.program.timesPrinted("PAD_A released, up\n"), 2u) << probe.program.output();
}

// ---- Controllers that go, many controllers, and pads that change during a step ----

// Recorded, a game whose controller is destroyed and made anew goes on with the new one, and its
// replay sees what the game saw. (Reading the destroyed one would be a use after free, which the
// sanitizer build turns into a failure of the game.)
TEST_F(GameFrameTest, ARecordedSessionGoesOnWhenItsControllerIsDestroyed) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    std::string recorded;
    {
        Probe probe(*server, sandbox, pad, {"--record", recording});
        pad.setButton(BTN_SOUTH, true);
        ASSERT_TRUE(probe.waitFor("PAD_A pressed, down\n")) << probe.program.output();
        probe.client.tap(XK_F4);
        ASSERT_TRUE(probe.waitFor("pad replaced\n")) << probe.program.output();
        // The new controller finds the button held, and sees it go and come again.
        pad.setButton(BTN_SOUTH, false);
        ASSERT_TRUE(probe.waitFor("PAD_A released, up\n"))
            << probe.program.output() << probe.program.errorOutput();
        pad.setButton(BTN_SOUTH, true);
        pad.setButton(BTN_SOUTH, false);
        ASSERT_TRUE(probe.waitFor("PAD_A released, up\n", 2))
            << probe.program.output() << probe.program.errorOutput();
        EXPECT_EQ(probe.quit(), 0) << probe.program.errorOutput();
        recorded = padLines(probe.program.output());
    }
    Program replay(sandbox, server->environment(), GAME_PROBE, {"--replay", recording});
    EXPECT_EQ(replay.wait(30s), 0) << replay.errorOutput();
    EXPECT_EQ(padLines(replay.output()), recorded);
}

// A controller destroyed while it is rebound ends the rebind without rebindEnded, and the game
// goes on; the keys pressed afterwards reach no rebind.
TEST_F(GameFrameTest, ARebindEndsWhenItsControllerIsDestroyed) {
    const std::string recording = (sandbox.directory() / "session.zrec").string();
    Probe probe(*server, sandbox, pad, {"--record", recording});
    probe.client.tap(XK_F5);
    ASSERT_TRUE(probe.waitFor("pad replaced while rebinding\n")) << probe.program.output();
    probe.client.tap(XK_w);
    ASSERT_TRUE(probe.waitFor("rebind ended unseen\n"))
        << probe.program.output() << probe.program.errorOutput();
    probe.client.tap(XK_space);
    ASSERT_TRUE(probe.waitFor("key SPACE released, up\n"))
        << probe.program.output() << probe.program.errorOutput();
    EXPECT_EQ(probe.quit(), 0) << probe.program.errorOutput();
    EXPECT_EQ(probe.program.output().find("rebind c"), std::string::npos) << probe.program.output();
}

class CrowdTest : public GameFrameTest, public ::testing::WithParamInterface<bool> {};

// The 22nd controller a game reads is read as the first are, live and while recording.
TEST_P(CrowdTest, EveryControllerIsRead) {
    std::vector<std::string> arguments = {"--crowd", "20"};
    if (GetParam())
        arguments.insert(arguments.end(),
                         {"--record", (sandbox.directory() / "session.zrec").string()});
    Probe probe(*server, sandbox, pad, arguments);
    probe.client.tap(XK_x);
    EXPECT_TRUE(probe.waitFor("crowd PAD_X released, up\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0) << probe.program.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Sessions, CrowdTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Recorded" : "Live"; });

// A pad unplugged while a step runs, its button held, changes none of that step's answers.
TEST_F(GameFrameTest, ThePadsStayTheSameAllThroughAStep) {
    if (!VirtualPad::hotPlugWatchAvailable())
        GTEST_SKIP() << "no /dev/input for the library's hot-plug watch, and none can be made";
    Probe probe(*server, sandbox, pad);
    pad.setButton(BTN_SOUTH, true);
    ASSERT_TRUE(probe.waitFor("PAD_A pressed, down\n")) << probe.program.output();
    probe.client.tap(XK_F6);
    ASSERT_TRUE(probe.waitFor("waiting for a pad change\n")) << probe.program.output();
    pad.unplug();
    ASSERT_TRUE(probe.waitFor("pad change within the step\n")) << probe.program.output();
    EXPECT_EQ(probe.program.output().find("answers differ"), std::string::npos)
        << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
}

// ---- The frame ----

// Stopped for 2 s (as in a debugger) and continued, the game runs at most five steps to catch up
// and drops the other hundred and more: it presents no burst of frames.
TEST_F(GameFrameTest, AfterAStallTheGameCatchesUpAFewStepsOnly) {
    Probe probe(*server, sandbox, pad);
    ASSERT_EQ(::kill(probe.program.pid(), SIGSTOP), 0);
    std::this_thread::sleep_for(2s);
    ASSERT_EQ(::kill(probe.program.pid(), SIGCONT), 0);
    // A tap after the stall is seen: the frames go on.
    probe.client.tap(XK_space);
    ASSERT_TRUE(probe.waitFor("key SPACE released, up\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);

    const std::string output = probe.program.output();
    std::smatch found;
    ASSERT_TRUE(std::regex_search(output, found, std::regex("dropped ([0-9]+)"))) << output;
    EXPECT_GE(std::stoll(found[1]), 100) << output;
    const std::regex frameRan("frame ran ([0-9]+) steps");
    for (auto line = std::sregex_iterator(output.begin(), output.end(), frameRan);
         line != std::sregex_iterator(); ++line)
        EXPECT_LE(std::stoi((*line)[1]), 5) << output;
}

TEST_F(GameFrameTest, TheWindowHasTheGamesTitleAndItsCloseButtonEndsTheGame) {
    Probe probe(*server, sandbox, pad);
    EXPECT_EQ(probe.client.title(probe.window), "game probe");
    probe.client.requestClose(probe.window);
    EXPECT_TRUE(probe.waitFor("close asked\n")) << probe.program.output();
    EXPECT_EQ(probe.program.wait(30s), 0) << probe.program.output();
}

TEST_F(GameFrameTest, AGameMaySayNoToTheCloseButton) {
    Probe probe(*server, sandbox, pad, {"--keep-open"});
    probe.client.requestClose(probe.window);
    ASSERT_TRUE(probe.waitFor("close asked\n")) << probe.program.output();
    // Frames go on after the refusal.
    probe.client.tap(XK_space);
    EXPECT_TRUE(probe.waitFor("key SPACE released, up\n")) << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
}

// A game asked for the standard layout of pad 0 when there was none: the pad plugged in later is
// laid out (its bottom face button is PAD_B).
TEST_F(GameFrameTest, APadPluggedInAfterStartUpIsLaidOut) {
    if (!VirtualPad::hotPlugWatchAvailable())
        GTEST_SKIP() << "no /dev/input for the library's hot-plug watch, and none can be made";
    pad.unplug();
    Probe probe(*server, sandbox, pad, {"--layout"});
    pad.plugIn();
    ASSERT_TRUE(waitUntil(
        [&] {
            pad.setButton(BTN_SOUTH, true);
            pad.setButton(BTN_SOUTH, false);
            return probe.program.timesPrinted("PAD_B released, up\n") > 0;
        },
        10s, 200ms))
        << probe.program.output();
    EXPECT_EQ(probe.quit(), 0);
}

// Under a window manager: kept above the others while fullscreen, and no longer once windowed.
TEST(GameWindowManagerTest, TheWindowIsAboveOthersOnlyWhileFullscreen) {
    auto server = XServer::startXvfb();
    server->startWindowManager();
    Sandbox sandbox;
    VirtualPad pad;
    Probe probe(*server, sandbox, pad);
    const auto above = [&] {
        const auto state = probe.client.atomProperty(probe.window, "_NET_WM_STATE");
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
    };
    EXPECT_FALSE(above());
    probe.client.tap(XK_F3);
    EXPECT_TRUE(waitUntil(above, 5s));
    probe.client.focus(probe.window);
    probe.client.tap(XK_F3);
    EXPECT_TRUE(waitUntil([&] { return !above(); }, 5s));
    probe.client.focus(probe.window);
    EXPECT_EQ(probe.quit(), 0);
}

// A game's mode changes go through the one X connection of its own opened at start-up, and the
// window ends where each mode puts it, also where a window manager adds and removes the frame
// while the frames go on.
TEST(GameModeChangeTest, TogglesOpenNoConnectionAndPlaceTheWindow) {
    for (const bool windowManager : {false, true}) {
        SCOPED_TRACE(windowManager ? "under openbox" : "without a window manager");
        auto server = XServer::startXvfb();
        if (windowManager)
            server->startWindowManager();
        Sandbox sandbox;
        VirtualPad pad;
        Probe probe(*server, sandbox, pad);
        ConnectionCounter connections(server->display());
        const Geometry placed[] = {{0, 0, 1920, 1080}, {800, 450, 320, 180}};
        for (int toggle = 0; toggle < 6; ++toggle) {
            probe.client.focus(probe.window);
            probe.client.tap(XK_F3);
            Geometry geometry;
            EXPECT_TRUE(waitUntil(
                [&] {
                    geometry = probe.client.geometry(probe.window);
                    return geometry == placed[toggle % 2];
                },
                5s))
                << "toggle " << toggle + 1 << ": " << geometry;
        }
        EXPECT_EQ(connections.opened(), 0);
        EXPECT_EQ(probe.quit(), 0);
    }
}

} // namespace
