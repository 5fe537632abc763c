// The program and its X display, through the real program. Without a display to open it ends
// with one clear line and status 1, not in a crash inside the library. A buffer larger than the
// monitor runs at factor 1 in both modes with the pointer mapped into the buffer, and a pointer
// dragged far outside the window leaves the cursor on the buffer's edge.
#include "Demo.h"
#include "Settings.h"
#include "Trace.h"
#include "Wait.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

// A display number that no X server on this machine serves (no socket, no lock file).
std::string unservedDisplay() {
    for (int number = 600;; ++number) {
        const std::string id = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + id) &&
            !std::filesystem::exists("/tmp/.X" + id + "-lock"))
            return ":" + id;
    }
}

struct NoDisplayCase {
    std::string name;
    std::optional<std::string> display; // empty: DISPLAY unset
};

std::string caseName(const ::testing::TestParamInfo<NoDisplayCase>& info) {
    return info.param.name;
}

const NoDisplayCase noDisplayCases[] = {
    {"DisplayUnset", std::nullopt},
    {"DisplayEmpty", ""},
    {"DisplayNobodyServes", unservedDisplay()},
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplayTest, EndsWithOneClearLineAndStatusOne) {
    Sandbox sandbox;
    sandbox.writeConfig(settingsText());
    const std::optional<std::string>& display = GetParam().display;
    // The program inherits the test's environment, so an unset DISPLAY takes env(1).
    Program program =
        display ? Program(sandbox, {{"DISPLAY", *display}})
                : Program(sandbox, {}, "env", {"-u", "DISPLAY", Program::defaultBinary()});
    EXPECT_EQ(program.wait(), 1);
    EXPECT_NE(program.output().find("- Unable to open the display ! \n" + demoFailedStartEnd),
              std::string::npos)
        << program.output();
    EXPECT_EQ(program.errorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest, ::testing::ValuesIn(noDisplayCases), caseName);

const Rgb black{0, 0, 0};
const Rgb white{255, 255, 255};

// The cursor image is a black-outlined white arrow with its tip at the image's top-left corner:
// black there, and the first white pixel one right and two down.
bool cursorTipAt(XClient& client, int x, int y) {
    const Image corner = client.readRoot(x, y, 2, 3);
    return corner.at(0, 0) == black && corner.at(1, 2) == white;
}

class ScreenTest : public XvfbSuite<> {};

// 4000x3000 does not fit 1920x1080 even once: the framed window is the buffer's size, centred,
// and the fullscreen window shows the buffer's middle at factor 1. Either way a buffer pixel is
// a screen pixel, so the cursor is drawn right where the pointer is. Software rendering of so
// large a buffer is slow: keys are held until the program has acted on them.
TEST_F(ScreenTest, ABufferLargerThanTheMonitorRunsAtFactorOneInBothModes) {
    Sandbox sandbox;
    sandbox.writeConfig(settingsText({{"width", "4000"}, {"height", "3000"}}));
    Program program(sandbox, server->environment());
    ASSERT_TRUE(program.waitForOutput("- init ZarvoEngine OK !\n", 20s))
        << program.output() << program.errorOutput();
    XClient client(server->display());
    const WindowId window = client.waitForWindow(program.pid());
    client.focus(window);
    const Geometry windowed{(1920 - 4000) / 2, (1080 - 3000) / 2, 4000, 3000};
    const Geometry fullscreen{0, 0, 1920, 1080};
    const struct {
        int x;
        int y;
    } pointerSpots[] = {{200, 150}, {1700, 900}};

    const auto expectFactorOne = [&](const Geometry& expected) {
        Geometry area;
        EXPECT_TRUE(waitUntil([&] { return (area = client.geometry(window)) == expected; }, 10s))
            << "expected " << expected << ", the window is " << area;
        client.keyUp(XK_space);
        for (const auto& spot : pointerSpots) {
            client.moveTo(spot.x, spot.y);
            EXPECT_TRUE(waitUntil([&] { return cursorTipAt(client, spot.x, spot.y); }, 10s))
                << "window " << expected << ": no cursor at the pointer " << spot.x << ", "
                << spot.y;
        }
    };
    expectFactorOne(windowed);
    client.keyDown(XK_space);
    expectFactorOne(fullscreen);
    client.keyDown(XK_space);
    expectFactorOne(windowed);

    client.keyDown(XK_Escape);
    EXPECT_EQ(program.wait(), 0);
    client.keyUp(XK_Escape);
    EXPECT_NE(program.output().find("- Program terminated OK !\n"), std::string::npos);
}

// A pointer dragged (a button held, which the program ignores) far past the window's edges
// keeps reaching the program: its position is kept inside the buffer, so the cursor sits on the
// buffer's first or last pixel.
TEST_F(ScreenTest, APointerFarOutsideTheWindowLeavesTheCursorOnTheBufferEdge) {
    Demo demo(*server, demoConfig(320, 200));
    XClient& client = demo.client();
    const Geometry area = client.geometry(demo.window());
    const int middleButton = 2;
    demo.pointAt(100, 100);
    client.buttonDown(middleButton);

    client.moveTo(0, 0);
    EXPECT_TRUE(waitUntil([&] { return cursorTipAt(client, area.x, area.y); }, 5s));
    client.moveTo(1919, 1079);
    // Only the tip's black pixel is inside the buffer there.
    EXPECT_TRUE(waitUntil(
        [&] { return client.readRoot(area.x + 319, area.y + 199, 1, 1).at(0, 0) == black; }, 5s));

    client.buttonUp(middleButton);
    EXPECT_EQ(demo.quit(), 0);
}

} // namespace
