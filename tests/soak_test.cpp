// A long random session through the real program on Xvfb with the virtual pad: keys (Escape
// aside), pointer moves, mouse buttons, button assignment passes answered by random keys and pad
// inputs, and pad events. The program must keep running, end normally by Escape, hold its
// resident memory, and print nothing but its known lines. The session lasts
// ZARVO_SOAK_FRAMES frames at 60 Hz (2000 by default; 20000 for the full run).
#include "Program.h"
#include "Settings.h"
#include "Trace.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <thread>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

const unsigned int seed = 20240607;
const int defaultFrames = 2000;
const double framesPerSecond = 60;

// With the default settings: windowed at factor 2 (1280x720 on the 1920x1080 screen); the
// fullscreen factor is 3.
const Geometry startWindow{320, 180, 1280, 720};

#ifdef __SANITIZE_ADDRESS__
// AddressSanitizer holds freed memory back for a while and adds its own: resident memory then
// says nothing of the program's (leak_test checks it for leaks instead).
const bool memoryIsTheProgramsOwn = false;
#else
const bool memoryIsTheProgramsOwn = true;
#endif

// Every key the session presses: the game's own (the players' keys, Space, Tab, the keypad) and
// others it ignores. Escape is left out: it ends the program.
const KeySymbol sessionKeys[] = {
    XK_z,     XK_s,    XK_q,     XK_d,     XK_Up,      XK_Down,      XK_Left,   XK_Right,
    XK_space, XK_Tab,  XK_KP_0,  XK_KP_1,  XK_KP_2,    XK_KP_3,      XK_KP_4,   XK_a,
    XK_w,     XK_x,    XK_1,     XK_9,     XK_F1,      XK_F12,       XK_Return, XK_BackSpace,
    XK_Home,  XK_Next, XK_minus, XK_comma, XK_Shift_L, XK_Control_L, XK_Alt_L,  XK_Caps_Lock,
};

const int leftButton = 1;
const int middleButton = 2;
const int rightButton = 3; // the game's assignment button
const int wheelUp = 4;
const int wheelDown = 5;
const int otherButtons[] = {leftButton, middleButton, wheelUp, wheelDown};

// What the program may print, line by line: its trace lines, the controller listing, the
// assignment banner and prompts, and the line of the bindings saved after each pass. A line that
// follows a controller's trace line starts with the space that ends that trace; it is taken off
// before matching.
const std::regex knownLines[] = {
    std::regex(R"((\+\+\+|---) Controller )"),
    std::regex(R"(- ZarvoEgine (Created|Deleted) !)"),
    std::regex(R"(\+\+\+ PlayerManager  )"),
    std::regex(R"(--- PlayerManager )"),
    std::regex(R"(\+\+\+ Player (Zarvo|Orkanvale) )"),
    std::regex(R"(--- Player )"),
    std::regex(R"(Json File Loaded : data/config\.json)"),
    std::regex(R"(- init (Window|Game|ZarvoEngine) OK !)"),
    std::regex(R"(Num of Joystick : 1)"),
    std::regex(R"(\*\*\* show Controller \*\*\* )"),
    std::regex(R"( id = ([1-9]|1[0-2]) ::  > PAD_(START|SELECT|UP|DOWN|LEFT|RIGHT|A|B|X|Y|L|R))"
               R"( = \d+ \d+ \d+ \d+ -?\d+(\.\d+)?(e-\d+)? -?\d+)"),
    std::regex(R"(\*-------------------------\*)"),
    std::regex(R"(\*--- ASSIGN CONTROLLER ---\*)"),
    std::regex(R"( > Assign PAD_(UP|DOWN|LEFT|RIGHT) Button <  \* OK \* )"),
    std::regex(R"(Json File Saved : data/bindings\.json)"),
    std::regex(R"(- (loop|done|run) ZarvoEngine OK !)"),
    std::regex(R"(- done Window OK )"),
    std::regex(R"(- done Game OK !)"),
    std::regex(R"(- Program terminated OK !)"),
};

// The lines of `output` that match no known line.
std::vector<std::string> unknownLines(const std::string& output) {
    std::vector<std::string> unknown;
    bool afterController = false;
    std::size_t start = 0;
    for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = output.substr(start, end - start);
        if (afterController && line.rfind(' ', 0) == 0)
            line.erase(0, 1);
        else if (afterController)
            unknown.push_back("(no space after a controller's line) " + line);
        afterController = line == "+++ Controller " || line == "--- Controller ";
        bool known = false;
        for (const std::regex& pattern : knownLines)
            known = known || std::regex_match(line, pattern);
        if (!known)
            unknown.push_back(line);
    }
    const std::string rest = output.substr(start);
    if (rest != (afterController ? " " : ""))
        unknown.push_back("(unfinished) " + rest);
    return unknown;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string field;
    while (status >> field)
        if (field == "VmRSS:") {
            long kilobytes = 0;
            status >> kilobytes;
            return kilobytes;
        }
    return 0;
}

int sessionFrames() {
    const char* frames = std::getenv("ZARVO_SOAK_FRAMES");
    return frames ? std::atoi(frames) : defaultFrames;
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.writeConfig(settingsText());
        ASSERT_TRUE(program.waitForOutput("- init ZarvoEngine OK !\n", 20s))
            << program.output() << program.errorOutput();
        window = client.waitForWindow(program.pid());
        client.focus(window);
    }

    int between(int low, int high) { return std::uniform_int_distribution(low, high)(random); }
    template <typename T, std::size_t N> const T& oneOf(const T (&choices)[N]) {
        return choices[between(0, N - 1)];
    }
    std::chrono::milliseconds holdTime() { return std::chrono::milliseconds(between(20, 150)); }
    const PadAxis& randomAxis() { return pad.axes[between(0, int(pad.axes.size()) - 1)]; }
    int randomPadButton() { return pad.buttons[between(0, int(pad.buttons.size()) - 1)]; }

    std::size_t printed(const std::string& text) const { return program.timesPrinted(text); }

    void pressKey() {
        const KeySymbol key = oneOf(sessionKeys);
        client.keyDown(key);
        std::this_thread::sleep_for(holdTime());
        client.keyUp(key);
    }

    void pointSomewhere() { client.moveTo(between(0, 1919), between(0, 1079)); }

    // Mouse buttons reach the program over its window only.
    void pointInsideWindow() {
        const Geometry area = client.geometry(window);
        client.moveTo(area.x + between(0, area.width - 1), area.y + between(0, area.height - 1));
    }

    void clickButton(int button) {
        pointInsideWindow();
        client.buttonDown(button);
        std::this_thread::sleep_for(holdTime());
        client.buttonUp(button);
    }

    void padEvent() {
        if (between(0, 1) == 0) {
            const PadAxis& axis = randomAxis();
            virtualPad.setAxis(axis.code, between(axis.minimum, axis.maximum));
            std::this_thread::sleep_for(holdTime());
            virtualPad.setAxis(axis.code, 0);
        } else {
            const int button = randomPadButton();
            virtualPad.setButton(button, true);
            std::this_thread::sleep_for(holdTime());
            virtualPad.setButton(button, false);
        }
    }

    // An input the session can hold down and release.
    struct Input {
        std::string name;
        std::function<void(bool)> hold; // true: press or deflect, false: release
    };

    Input randomInput() {
        switch (between(0, 2)) {
        case 0: {
            const KeySymbol key = oneOf(sessionKeys);
            return {"key " + std::to_string(key),
                    [this, key](bool down) { down ? client.keyDown(key) : client.keyUp(key); }};
        }
        case 1: {
            const int button = randomPadButton();
            return {"pad button " + std::to_string(button),
                    [this, button](bool down) { virtualPad.setButton(button, down); }};
        }
        default: {
            const PadAxis& axis = randomAxis();
            const int end = between(0, 1) == 0 ? axis.minimum : axis.maximum;
            const int code = axis.code;
            return {"pad axis " + std::to_string(code) + " at " + std::to_string(end),
                    [this, code, end](bool held) { virtualPad.setAxis(code, held ? end : 0); }};
        }
        }
    }

    // One input held until the assignment has taken it (one more " * OK * "), then released.
    // The program waits for the release of each input it takes, polling: the same input
    // released and pressed again at once (the next prompt's answer) could read as held all
    // along, so a prompt is never answered with the input that answered the one before.
    void answerPrompt(std::string& previous) {
        Input input = randomInput();
        while (input.name == previous)
            input = randomInput();
        previous = input.name;
        const std::size_t taken = printed(" * OK * \n");
        input.hold(true);
        EXPECT_TRUE(waitUntil([&] { return printed(" * OK * \n") > taken; }, 10s))
            << "the assignment did not take " << input.name;
        input.hold(false);
    }

    // The right button starts a pass that assigns four directions of each player; it blocks
    // the program until all eight are given.
    void assignmentPass() {
        const std::size_t passes = printed("*--- ASSIGN CONTROLLER ---*\n");
        const std::size_t answers = printed(" * OK * \n") + 8;
        pointInsideWindow();
        client.buttonDown(rightButton);
        const bool started =
            waitUntil([&] { return printed("*--- ASSIGN CONTROLLER ---*\n") > passes; }, 10s);
        client.buttonUp(rightButton);
        ASSERT_TRUE(started) << "the right button started no assignment";
        std::string previous;
        while (printed(" * OK * \n") < answers && !HasFailure())
            answerPrompt(previous);
    }

    void randomAction() {
        const int roll = between(0, 99);
        if (roll < 45)
            pressKey();
        else if (roll < 65)
            pointSomewhere();
        else if (roll < 75)
            clickButton(oneOf(otherButtons));
        else if (roll < 98)
            padEvent();
        else
            assignmentPass();
    }

    // Back to the start's mode and factor, so that memory is compared like for like.
    void restoreStartWindow() {
        client.focus(window);
        if (client.geometry(window).width == 1920) {
            client.keyDown(XK_space);
            EXPECT_TRUE(waitUntil([&] { return client.geometry(window).width != 1920; }, 10s));
            client.keyUp(XK_space);
        }
        client.keyDown(XK_KP_2);
        EXPECT_TRUE(waitUntil([&] { return client.geometry(window) == startWindow; }, 10s))
            << client.geometry(window);
        client.keyUp(XK_KP_2);
    }

    std::mt19937 random{seed};
    const PadDescription pad = PadDescription::standard();
    std::unique_ptr<XServer> server = XServer::startXvfb();
    VirtualPad virtualPad{{pad}};
    Sandbox sandbox;
    Program program{sandbox, combined(server->environment(), virtualPad.environment())};
    XClient client{server->display()};
    WindowId window = 0;
};

TEST_F(SoakTest, ARandomSessionEndsNormallyWithSteadyMemoryAndOnlyKnownOutput) {
    const int frames = sessionFrames();
    std::cout << "soak session: " << frames << " frames, random seed " << seed << std::endl;

    std::this_thread::sleep_for(1s);
    const long firstSecond = residentKilobytes(program.pid());
    ASSERT_GT(firstSecond, 0);

    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long>(frames / framesPerSecond * 1000));
    while (std::chrono::steady_clock::now() < end && !HasFailure()) {
        randomAction();
        ASSERT_TRUE(program.running()) << program.output() << program.errorOutput();
    }

    restoreStartWindow();
    std::this_thread::sleep_for(1s);
    const long last = residentKilobytes(program.pid());
    if (memoryIsTheProgramsOwn) {
        EXPECT_NEAR(last, firstSecond, firstSecond * 0.05)
            << "resident memory in kB after the first second and at the end";
    }

    client.keyDown(XK_Escape);
    EXPECT_EQ(program.wait(), 0);
    client.keyUp(XK_Escape);
    const std::string output = program.output();
    EXPECT_EQ(output.substr(output.size() - std::min(output.size(), demoShutdownTrace.size())),
              demoShutdownTrace);
    const std::vector<std::string> unknown = unknownLines(output);
    EXPECT_TRUE(unknown.empty()) << unknown.size()
                                 << " unknown lines, the first: " << unknown.front();
    EXPECT_EQ(program.errorOutput(), "");
    std::cout << "assignment passes: " << printed("*--- ASSIGN CONTROLLER ---*\n")
              << ", resident memory: " << firstSecond << " kB after the first second, " << last
              << " kB at the end" << std::endl;
}

} // namespace
