// The Windows build, run under Wine on a virtual X server with openbox: its trace, the window's
// place and state in both modes, keys, the mouse, and a bad settings file. Wine turns the
// program's window into an X window, so the test reads it as it reads the Linux build's.
// Gamepads are not tested here: under Wine they go through Windows' joystick stack, not the
// Linux joystick driver that the virtual pad feeds.
#include "Demo.h"
#include "Trace.h"
#include "Wait.h"
#include "Wine.h"

#include <gtest/gtest.h>

#include <algorithm>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo::test;

namespace {

const int monitorW = 1920;
const int monitorH = 1080;
// At factor 1 the window is this size, centred on the monitor; in fullscreen the largest
// factor, 3, leaves borders of 60 and 90 pixels.
const int bufferW = 600;
const int bufferH = 300;
const Geometry centredWindow{(monitorW - bufferW) / 2, (monitorH - bufferH) / 2, bufferW, bufferH};
const Geometry wholeMonitor{0, 0, monitorW, monitorH};
const int fullScale = 3;
const int borderX = (monitorW - bufferW * fullScale) / 2;
const int borderY = (monitorH - bufferH * fullScale) / 2;

class WindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = XServer::startXvfb(monitorW, monitorH);
        server->startWindowManager();
    }
    static void TearDownTestSuite() { server.reset(); }

    std::unique_ptr<Demo> startDemo(const std::string& config = demoConfig(bufferW, bufferH)) {
        return std::make_unique<Demo>(*server, config, Environment{}, wine.launch());
    }
    Geometry geometry(Demo& demo) { return demo.client().geometry(demo.window()); }
    // Wine on a software renderer draws a frame in tens of milliseconds, more on a busy
    // machine: state is waited for, never assumed after a time.
    bool showsAs(Demo& demo, const Geometry& expected) {
        return waitUntil([&] { return geometry(demo) == expected; }, 20s);
    }
    // Holds `key` until the window is `expected`, then releases it and waits until a frame
    // shows the pointer moved after the release: input is polled, so a press that follows
    // before the program has polled the release would not count as a new one (a switch of mode
    // takes Wine long enough for that).
    bool pressUntil(Demo& demo, KeySymbol key, const Geometry& expected) {
        demo.client().keyDown(key);
        const bool shown = showsAs(demo, expected);
        demo.client().keyUp(key);
        // A new buffer pixel each time, right of the graph boxes; the window pixel where it
        // starts.
        const int bufferX = 520 + ++_moves;
        const int bufferY = 200;
        if (expected == wholeMonitor)
            demo.showPointerAt(borderX + bufferX * fullScale, borderY + bufferY * fullScale, 20s);
        else
            demo.showPointerAt(bufferX, bufferY, 20s);
        return shown;
    }
    bool keptAbove(Demo& demo) {
        const auto state = demo.client().atomProperty(demo.window(), "_NET_WM_STATE");
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
    }

    static inline std::unique_ptr<XServer> server;
    Wine wine;

private:
    int _moves = 0;
};

TEST_F(WindowsTest, StartsAndEndsOnEscapeWithTheWholeTraceInCrlfLines) {
    const auto demo = startDemo();
    EXPECT_EQ(demo->quit(), 0);
    const std::string output = demo->program().output();
    EXPECT_EQ(withUnixLineEnds(output), demoStartUpTrace(0) + demoShutdownTrace);
    EXPECT_NE(output.find("- init Window OK !\r\n"), std::string::npos) << output;
}

TEST_F(WindowsTest, WindowedClientAreaIsCentredOnTheMonitor) {
    const auto demo = startDemo();
    EXPECT_TRUE(showsAs(*demo, centredWindow)) << geometry(*demo);
    EXPECT_EQ(demo->quit(), 0);
}

TEST_F(WindowsTest, SpaceGoesFullscreenInFrontOfOtherWindowsAndBack) {
    const auto demo = startDemo();
    ASSERT_TRUE(pressUntil(*demo, XK_space, wholeMonitor)) << geometry(*demo);
    EXPECT_TRUE(waitUntil([&] { return keptAbove(*demo); }, 20s));

    ASSERT_TRUE(pressUntil(*demo, XK_space, centredWindow)) << geometry(*demo);
    EXPECT_TRUE(keptAbove(*demo)) << "a window once put in front stays there";
    EXPECT_EQ(demo->quit(), 0);
}

TEST_F(WindowsTest, FullscreenShowsTheBufferEnlargedInTheMiddleWithBlackBorders) {
    const auto demo = startDemo();
    ASSERT_TRUE(pressUntil(*demo, XK_space, wholeMonitor)) << geometry(*demo);
    // A buffer pixel is a fullScale-sided square; the pointer is mapped back into the buffer,
    // where the cursor image's black top-left pixel then stands.
    const int bufferX = 550;
    const int bufferY = 250;
    const int left = borderX + bufferX * fullScale;
    const int top = borderY + bufferY * fullScale;
    const Image frame = demo->showPointerAt(left, top, 20s);
    const Rgb black{0, 0, 0};
    EXPECT_EQ(frame.at(left + fullScale - 1, top + fullScale - 1), black);
    EXPECT_NE(frame.at(left + fullScale, top), black) << "the cursor's second pixel is clear";
    EXPECT_NE(frame.at(left, top - 1), black);

    const Box borders[] = {{0, 0, monitorW - 1, borderY - 1},
                           {0, monitorH - borderY, monitorW - 1, monitorH - 1},
                           {0, 0, borderX - 1, monitorH - 1},
                           {monitorW - borderX, 0, monitorW - 1, monitorH - 1}};
    for (const Box& border : borders)
        EXPECT_FALSE(extent(
            frame, [&](Rgb pixel) { return pixel != black; }, border))
            << "border " << border.left << "," << border.top;
    // Left of the graph boxes and between two of them, clear of the grid's lines.
    EXPECT_EQ(frame.at(borderX + 5 * fullScale, borderY + 121 * fullScale), colour::background);
    EXPECT_EQ(demo->quit(), 0);
}

TEST_F(WindowsTest, UpArrowMovesTheKeyboardMarkerOnePixelPerFrame) {
    // Wide enough for the markers, in its centre, to stay clear of the graph boxes.
    const auto demo = startDemo(demoConfig(1280, 240));
    const auto outline = [](const Image& image) { return boundsOf(image, colour::markerOutline); };
    const std::optional<Bounds> together = outline(
        demo->frameWhere([&](const Image& image) { return outline(image).has_value(); }, 20s));
    ASSERT_TRUE(together);

    demo->client().keyDown(XK_Up);
    demo->frameWhere([&](const Image& image) { return markerOffset(image, *together).dy <= -20; },
                     20s);
    demo->client().keyUp(XK_Up);
    // Graph 5 records the keyboard player's up presses, one column per frame.
    const Image after =
        demo->frameWhere([](const Image& image) { return newestPressRun(image, 5) > 0; }, 20s);
    EXPECT_EQ(markerOffset(after, *together), (Offset{0, -newestPressRun(after, 5)}));
    EXPECT_EQ(demo->quit(), 0);
}

TEST_F(WindowsTest, ASettingsFileWithoutAKeyEndsTheStartWithItsLineAndStatusOne) {
    Sandbox sandbox;
    sandbox.writeConfig(R"({"fullscreen": false, "height": 300, "scaleWin": 1, "scaleFull": 0,
                            "gridW": 16, "gridH": 16})");
    const Launch launch = wine.launch();
    Program program(sandbox, combined(server->environment(), launch.environment), launch.binary,
                    launch.arguments);
    EXPECT_EQ(program.wait(60s), 1);
    EXPECT_EQ(withUnixLineEnds(program.output()),
              demoConstructionTrace + demoLoadLine +
                  "- Bad settings in data/config.json : [json.exception.out_of_range.403] key "
                  "'width' not found !\n" +
                  demoFailedStartEnd);
}

} // namespace
