// Button assignment through the real program: the right mouse button starts a pass of eight
// prompts, each answered by a key, a pad button or a d-pad direction, captured in the scan order
// (keyboard first, then on a pad a button before a stick); afterwards the markers answer to the
// new inputs, also from pads plugged in or unplugged while the program runs. Also the pad
// diagnostics, through a small program linked with the engine.
#include "Demo.h"
#include "Trace.h"
#include "VirtualPad.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>

#include <regex>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

struct BufferSize {
    int width;
    int height;
};
// Wide enough for the markers, in its centre, to stay clear of the graph boxes on the left.
const BufferSize sceneSize{1280, 240};
// Small, so that each prompt frame is quick to read back and compare.
const BufferSize smallSize{320, 180};

const std::string banner = "*-------------------------*\n"
                           "*--- ASSIGN CONTROLLER ---*\n"
                           "*-------------------------*\n";
const std::string confirmation = " * OK * \n";
const char* const playerNames[] = {"Zarvo", "Orkanvale"};
const char* const padDirections[] = {"PAD_UP", "PAD_DOWN", "PAD_LEFT", "PAD_RIGHT"};
const int promptsPerPass = 8;
// The bindings are saved after each pass.
const std::string savedLine = "Json File Saved : data/bindings.json\n";

// The console lines of a whole pass: player 0's up, down, left and right, then player 1's.
std::string passLines() {
    std::string lines;
    for (int prompt = 0; prompt < promptsPerPass; ++prompt)
        lines +=
            std::string(" > Assign ") + padDirections[prompt % 4] + " Button < " + confirmation;
    return lines + savedLine;
}

class AssignmentTest : public ::testing::Test {
protected:
    explicit AssignmentTest(std::size_t pads = 1)
        : AssignmentTest(std::vector<PadDescription>(pads, PadDescription::standard())) {}
    explicit AssignmentTest(const std::vector<PadDescription>& pads) : pad(pads) {}

    static void SetUpTestSuite() {
        // Allegro starts in this process before any X connection is made.
        font = std::make_unique<DemoFont>();
        server = XServer::startXvfb();
    }
    static void TearDownTestSuite() {
        server.reset();
        font.reset();
    }

    void start(BufferSize size) {
        buffer = size;
        demo =
            std::make_unique<Demo>(*server, demoConfig(size.width, size.height), pad.environment());
    }

    // A frame of the scene, not of a prompt.
    Image sceneFrame() {
        return demo->frameWhere(
            [](const Image& image) { return boundsOf(image, colour::markerOutline).has_value(); });
    }

    // What the program printed from the banner of the latest assignment pass on.
    std::string sinceBanner() {
        const std::string output = demo->program().output();
        const size_t start = output.rfind(banner);
        return start == std::string::npos ? "" : output.substr(start);
    }
    int confirmations() {
        const std::string printed = sinceBanner();
        int count = 0;
        for (size_t at = printed.find(confirmation); at != std::string::npos;
             at = printed.find(confirmation, at + 1))
            ++count;
        return count;
    }
    bool confirmationsReach(int count) {
        return waitUntil([&] { return confirmations() == count; }, 5s);
    }

    // Mouse buttons are held until the banner shows that a pass has begun.
    void startPass(std::initializer_list<int> mouseButtons) {
        const std::size_t passes = demo->program().timesPrinted(banner);
        for (int button : mouseButtons)
            demo->client().buttonDown(button);
        ASSERT_TRUE(waitUntil([&] { return demo->program().timesPrinted(banner) > passes; }, 5s))
            << demo->program().output();
        for (int button : mouseButtons)
            demo->client().buttonUp(button);
    }

    Image prompt(int player, int direction) {
        const Rgb text{200, 100, 80};
        const float centreX = buffer.width / 2;
        const float centreY = buffer.height / 2;
        const Image blank = filledImage(buffer.width, buffer.height, colour::promptBackground);
        const Image named = font->draw(blank, std::string("PLAYER : ") + playerNames[player],
                                       centreX, centreY - 20, -1, text);
        return font->draw(named, std::string("ASSIGN BUTTON : ") + padDirections[direction],
                          centreX, centreY, -1, text);
    }
    void waitForPrompt(int player, int direction) {
        SCOPED_TRACE(std::string(playerNames[player]) + " " + padDirections[direction]);
        const Image expected = prompt(player, direction);
        demo->frameWhere([&](const Image& image) { return nearImages(image, expected); });
    }

    // Answers prompt `answer` of the pass (from 0) with a key of its own; false when the program
    // does not confirm it.
    bool answerWithKey(int answer) {
        const KeySymbol keys[promptsPerPass] = {XK_1, XK_2, XK_3, XK_4, XK_5, XK_6, XK_7, XK_8};
        demo->client().keyDown(keys[answer]);
        const bool confirmed = confirmationsReach(answer + 1);
        demo->client().keyUp(keys[answer]);
        return confirmed;
    }

    // Holds an input until a frame shows a lit lamp (the marker has moved in that frame), then
    // waits for the lamps to go dark; returns how far that moved the marker away from the other
    // one.
    Offset holdAndMove(const std::function<void(bool)>& press) {
        const Offset from = markerOffset(sceneFrame(), together);
        press(true);
        demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) > 0; });
        press(false);
        const Image after =
            demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) == 0; });
        return markerOffset(after, together) - from;
    }

    static inline std::unique_ptr<DemoFont> font;
    static inline std::unique_ptr<XServer> server;
    VirtualPad pad;
    BufferSize buffer{};
    std::unique_ptr<Demo> demo;
    Bounds together{};
};

TEST_F(AssignmentTest, PromptsNameEachPlayerAndButtonInTurnUntilAnInputAnswers) {
    start(smallSize);
    startPass({Button3});
    for (int answer = 0; answer < promptsPerPass; ++answer) {
        waitForPrompt(answer / 4, answer % 4);
        ASSERT_TRUE(answerWithKey(answer)) << sinceBanner();
    }
    EXPECT_TRUE(demo->program().waitForOutput(savedLine, 5s)) << sinceBanner();
    EXPECT_EQ(sinceBanner(), banner + passLines());
    EXPECT_EQ(demo->quit(), 0);
}

TEST_F(AssignmentTest, CapturesKeyboardThenPadButtonThenStickAndListsPlayerZeroAfterThePass) {
    start(sceneSize);
    // Both markers start in the centre.
    together = boundsOf(sceneFrame(), colour::markerOutline).value_or(Bounds{});
    // Held before the pass begins, all at once: a key, a pad button and the d-pad up (which moves
    // the pad marker and lights its lamp, showing that the pad has been read).
    demo->client().keyDown(XK_w);
    pad.setButton(BTN_SOUTH, true);
    pad.setAxis(ABS_HAT0Y, -1);
    demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) > 0; });

    startPass({Button1, Button3});
    // Each capture holds until its input is released, although the next prompt would capture the
    // inputs still held at once: a capture that did not wait would take the key again, which the
    // listing below would show.
    const struct {
        const char* captured;
        std::function<void()> release;
    } held[] = {
        {"the key", [&] { demo->client().keyUp(XK_w); }},
        {"the pad button", [&] { pad.setButton(BTN_SOUTH, false); }},
        {"the d-pad", [&] { pad.setAxis(ABS_HAT0Y, 0); }},
    };
    for (int capture = 0; capture < 3; ++capture) {
        SCOPED_TRACE(held[capture].captured);
        ASSERT_TRUE(confirmationsReach(capture + 1)) << sinceBanner();
        EXPECT_EQ(confirmations(), capture + 1);
        held[capture].release();
    }

    // Escape answers a prompt like any key.
    waitForPrompt(0, 3);
    demo->client().holdKey(XK_Escape);
    ASSERT_TRUE(confirmationsReach(4)) << sinceBanner();
    // Player 1: a pad button, the d-pad right, two keys.
    const std::function<void(bool)> answers[] = {
        [&](bool pressed) { pad.setButton(BTN_EAST, pressed); },
        [&](bool pressed) { pad.setAxis(ABS_HAT0X, pressed ? 1 : 0); },
        [&](bool pressed) { pressed ? demo->client().keyDown(XK_k) : demo->client().keyUp(XK_k); },
        [&](bool pressed) { pressed ? demo->client().keyDown(XK_l) : demo->client().keyUp(XK_l); },
    };
    for (int direction = 0; direction < 4; ++direction) {
        waitForPrompt(1, direction);
        answers[direction](true);
        ASSERT_TRUE(confirmationsReach(5 + direction)) << sinceBanner();
        answers[direction](false);
    }

    // The listing comes from the frame that started the pass, which saw both mouse buttons.
    const std::string listing = controllerListing({{PAD_UP, "23 0 0 0 0 -1"},
                                                   {PAD_DOWN, "0 0 0 0 0 0"},
                                                   {PAD_LEFT, "0 0 2 1 -1 -1"},
                                                   {PAD_RIGHT, "59 0 0 0 0 -1"}});
    EXPECT_TRUE(demo->program().waitForOutput(listing, 5s)) << sinceBanner();
    EXPECT_EQ(sinceBanner(), banner + passLines() + listing);
    EXPECT_TRUE(demo->program().running());

    // The pad marker now goes left on the d-pad's up, up on the key and down on the pad button.
    const struct {
        const char* input;
        std::function<void(bool)> press;
        int signX;
        int signY;
    } moves[] = {
        {"d-pad up", [&](bool pressed) { pad.setAxis(ABS_HAT0Y, pressed ? -1 : 0); }, -1, 0},
        {"key W",
         [&](bool pressed) { pressed ? demo->client().keyDown(XK_w) : demo->client().keyUp(XK_w); },
         0, -1},
        {"pad button", [&](bool pressed) { pad.setButton(BTN_SOUTH, pressed); }, 0, 1},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.input);
        const Offset moved = holdAndMove(move.press);
        EXPECT_EQ(moved.dx > 0, move.signX > 0);
        EXPECT_EQ(moved.dx < 0, move.signX < 0);
        EXPECT_EQ(moved.dy > 0, move.signY > 0);
        EXPECT_EQ(moved.dy < 0, move.signY < 0);
    }
    EXPECT_EQ(demo->quit(), 0);
}

// Two pads, which come and go while the program runs. A mapping names a pad by its place in the
// library's list of pads at the time of the capture.
class PadChangeTest : public AssignmentTest {
protected:
    PadChangeTest() : AssignmentTest(2) {}

    void SetUp() override {
        if (!VirtualPad::hotPlugWatchAvailable())
            GTEST_SKIP() << "no /dev/input for the library's hot-plug watch, and none can be made";
    }

    // Both markers start in the centre.
    void startScene() {
        start(sceneSize);
        together = boundsOf(sceneFrame(), colour::markerOutline).value_or(Bounds{});
    }

    // During a pass begun with both mouse buttons: answers its first prompt, player 0's up, with
    // the first button of pad `index` and the others with keys. Player 0's listing, printed once
    // the pass is over, names the pad as joystick `listedAs`; the button then moves marker 0 up.
    void assignUpToPadButtonAndDrive(int index, int listedAs) {
        pad.setButton(BTN_SOUTH, true, index);
        ASSERT_TRUE(confirmationsReach(1)) << sinceBanner();
        pad.setButton(BTN_SOUTH, false, index);
        for (int answer = 1; answer < promptsPerPass; ++answer)
            ASSERT_TRUE(answerWithKey(answer)) << sinceBanner();
        const std::string up =
            " id = 3 ::  > PAD_UP = 0 " + std::to_string(listedAs) + " 0 0 0 0\n";
        EXPECT_TRUE(demo->program().waitForOutput(up, 5s)) << sinceBanner();

        const Offset moved =
            holdAndMove([&](bool pressed) { pad.setButton(BTN_SOUTH, pressed, index); });
        EXPECT_EQ(moved.dx, 0);
        EXPECT_LT(moved.dy, 0);
    }
};

// The scan takes in a pad plugged in during the pass: the second in the list.
TEST_F(PadChangeTest, APadPluggedInDuringThePassAnswersAndThenDrives) {
    pad.unplug(1);
    startScene();
    startPass({Button1, Button3});
    waitForPrompt(0, 0);
    pad.plugIn(1);
    // The press waits in the new device until the program opens it.
    assignUpToPadButtonAndDrive(1, 1);
    EXPECT_EQ(demo->quit(), 0);
}

// With the first pad unplugged, the second one is the first in the list.
TEST_F(PadChangeTest, AfterTheFirstPadIsUnpluggedTheSecondAnswersAndThenDrives) {
    startScene();
    // Player 0 steers with joystick 0's d-pad: its lamp goes dark once the program has taken in
    // that the pad is gone.
    const auto lampLit = [](const Image& image) { return image.count(colour::litLamp) > 0; };
    pad.setAxis(ABS_HAT0Y, -1);
    demo->frameWhere(lampLit);
    pad.unplug(0);
    demo->frameWhere([&](const Image& image) { return !lampLit(image); });

    startPass({Button1, Button3});
    assignUpToPadButtonAndDrive(1, 0);
    EXPECT_EQ(demo->quit(), 0);
}

// A pad unplugged while its captured button is held reads as released: the next prompt comes.
TEST_F(PadChangeTest, APadUnpluggedDuringTheReleaseWaitEndsTheWait) {
    start(smallSize);
    startPass({Button3});
    pad.setButton(BTN_SOUTH, true);
    ASSERT_TRUE(confirmationsReach(1)) << sinceBanner();
    pad.unplug(0);
    waitForPrompt(0, 1);
    for (int answer = 1; answer < promptsPerPass; ++answer)
        ASSERT_TRUE(answerWithKey(answer)) << sinceBanner();
    EXPECT_EQ(demo->quit(), 0);
}

// Pads of different names that come and go: each mapping stays with the pad it was made on.
class ReplugTest : public AssignmentTest {
protected:
    ReplugTest()
        : AssignmentTest({PadDescription::standard("Zarvo Pad Alpha"),
                          PadDescription::standard("Zarvo Pad Beta"),
                          PadDescription::standard("Zarvo Pad Gamma")}) {}

    static constexpr int alpha = 0;
    static constexpr int beta = 1;
    static constexpr int gamma = 2;

    void SetUp() override {
        if (!VirtualPad::hotPlugWatchAvailable())
            GTEST_SKIP() << "no /dev/input for the library's hot-plug watch, and none can be made";
    }

    // A pass that gives player 0's up to the first button of pad `up` and player 1's down to
    // that of pad `down`; keys answer the rest. Player 0 can then only go up and player 1 only
    // down, so the top of the markers' common bounds is marker 0's and the bottom marker 1's.
    void assignUpAndDown(int up, int down) {
        startPass({Button3});
        for (int answer = 0; answer < promptsPerPass; ++answer) {
            const int padAnswering = answer == 0 ? up : answer == 5 ? down : -1;
            if (padAnswering < 0) {
                ASSERT_TRUE(answerWithKey(answer)) << sinceBanner();
                continue;
            }
            pad.setButton(BTN_SOUTH, true, padAnswering);
            ASSERT_TRUE(confirmationsReach(answer + 1)) << sinceBanner();
            pad.setButton(BTN_SOUTH, false, padAnswering);
        }
    }

    struct Moved {
        bool player0;
        bool player1;
    };
    // Holds the first button of pad `index` until a frame shows a lit lamp, then lets it go and
    // waits for the lamps to go dark: which markers moved.
    Moved press(int index) {
        const Bounds before = boundsOf(sceneFrame(), colour::markerOutline).value_or(Bounds{});
        pad.setButton(BTN_SOUTH, true, index);
        demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) > 0; });
        pad.setButton(BTN_SOUTH, false, index);
        const Image after =
            demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) == 0; });
        const Bounds now = boundsOf(after, colour::markerOutline).value_or(Bounds{});
        return {now.top<before.top, now.bottom> before.bottom};
    }

    // Holds both first buttons until both markers move, unplugs both pads, and waits until the
    // program has taken in that they are gone: the lamps go dark although the buttons were
    // never let go.
    void unplugBothWhileHeld() {
        const Bounds before = boundsOf(sceneFrame(), colour::markerOutline).value_or(Bounds{});
        pad.setButton(BTN_SOUTH, true, alpha);
        pad.setButton(BTN_SOUTH, true, beta);
        demo->frameWhere([&](const Image& image) {
            const Bounds now = boundsOf(image, colour::markerOutline).value_or(before);
            return now.top < before.top && now.bottom > before.bottom;
        });
        pad.unplug(alpha);
        pad.unplug(beta);
        demo->frameWhere([](const Image& image) { return image.count(colour::litLamp) == 0; }, 10s);
    }
};

TEST_F(ReplugTest, EachPlayerKeepsItsPadThroughUnplugAndReplugInTheOtherOrder) {
    pad.unplug(gamma);
    start(sceneSize);
    assignUpAndDown(alpha, beta);
    const auto expectMoves = [&](int index, bool player0, bool player1) {
        const Moved moved = press(index);
        EXPECT_EQ(moved.player0, player0);
        EXPECT_EQ(moved.player1, player1);
    };
    {
        SCOPED_TRACE("both pads plugged in");
        expectMoves(alpha, true, false);
        expectMoves(beta, false, true);
    }

    unplugBothWhileHeld();
    // A third pad of another name comes, then beta: once beta drives again, gamma has been taken
    // in too (the library looks for all its devices at once).
    pad.plugIn(gamma);
    pad.plugIn(beta);
    {
        SCOPED_TRACE("beta and gamma plugged in, alpha away: beta drives player 1 only");
        expectMoves(beta, false, true);
    }
    {
        SCOPED_TRACE("gamma, never assigned, drives nobody");
        const auto markers = [&] {
            const Bounds bounds = boundsOf(sceneFrame(), colour::markerOutline).value_or(Bounds{});
            return std::vector{bounds.left, bounds.top, bounds.right, bounds.bottom};
        };
        const auto before = markers();
        pad.setButton(BTN_SOUTH, true, gamma);
        demo->awaitFrames(30);
        EXPECT_EQ(markers(), before);
        pad.setButton(BTN_SOUTH, false, gamma);
    }
    // Alpha comes back last: after beta and gamma in the library's list.
    pad.plugIn(alpha);
    {
        SCOPED_TRACE("both back in the other order");
        expectMoves(alpha, true, false);
        expectMoves(beta, false, true);
    }

    // Once assigned, gamma drives its player, and beta no longer does.
    assignUpAndDown(alpha, gamma);
    expectMoves(gamma, false, true);
    expectMoves(alpha, true, false);
    EXPECT_EQ(demo->quit(), 0);
}

// Player 0's default mapping, the d-pad of the first pad, takes the first pad plugged in when
// there was none at start-up.
TEST_F(ReplugTest, WithNoPadAtStartUpTheFirstPadPluggedInDrivesPlayerZero) {
    pad.unplug(alpha);
    pad.unplug(beta);
    pad.unplug(gamma);
    start(sceneSize);
    together = boundsOf(sceneFrame(), colour::markerOutline).value_or(Bounds{});
    pad.plugIn(beta);
    const Offset moved =
        holdAndMove([&](bool pressed) { pad.setAxis(ABS_HAT0Y, pressed ? -1 : 0, beta); });
    EXPECT_EQ(moved.dx, 0);
    EXPECT_LT(moved.dy, 0);
    EXPECT_EQ(demo->quit(), 0);
}

TEST(PadInfoTest, ListsTheButtonsThenEachStickWithItsAxesNumberedByTheStick) {
    VirtualPad pad;
    Sandbox sandbox;
    Program info(sandbox, pad.environment(), PAD_INFO_PROGRAM);
    ASSERT_EQ(info.wait(), 0) << info.output() << info.errorOutput();

    const std::string dashes = "-------------------------------------\n";
    std::string pattern = dashes + "- GamePad : 0 \n" + dashes +
                          "- Num Stick   = 3 \n"
                          "- Num Buttons = 15 \n";
    for (int button = 0; button < 15; ++button)
        pattern += " Button \\[ " + std::to_string(button) + "\\] = [^\n]+ \n";
    for (int stick = 0; stick < 3; ++stick) {
        const std::string number = std::to_string(stick);
        pattern += " Stick \\[ " + number + "\\] = [^\n]+ \n";
        pattern += " Axis \\[ " + number + "\\] = [^\n]+ \n";
        pattern += " Axis \\[ " + number + "\\] = [^\n]+ \n";
    }
    pattern += dashes;
    EXPECT_TRUE(std::regex_match(info.output(), std::regex(pattern))) << info.output();
}

} // namespace
