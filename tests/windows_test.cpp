// The Windows build, run under Wine on a virtual X server with openbox: its trace, the window's
// place and state in both modes, its picture against the Linux build's, keys, the mouse, and a
// bad settings file. Wine turns the program's window into an X window, so the test reads it as
// it reads the Linux build's.
// Not tested here: gamepads, which under Wine go through Windows' joystick stack, not the Linux
// joystick driver that the virtual pad feeds; and a second monitor, as Wine 8 shows Windows
// programs one monitor on Xorg's dummy driver with two outputs (GetSystemMetrics(SM_CMONITORS)
// is 1 where xrandr lists two, with or without its XRandR support).
#include "Demo.h"
#include "Pong.h"
#include "Ports.h"
#include "Trace.h"
#include "Wait.h"
#include "Wine.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <sys/socket.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

const int monitorW = 1920;
const int monitorH = 1080;
// At factor 1 the window is this size, centred on the monitor; in fullscreen the largest
// factor, 3, leaves borders of 60 and 12 pixels. The scene fits in it whole: the position
// graphs' box ends at row 350.
const int bufferW = 600;
const int bufferH = 352;
const Geometry centredWindow{(monitorW - bufferW) / 2, (monitorH - bufferH) / 2, bufferW, bufferH};
const Geometry wholeMonitor{0, 0, monitorW, monitorH};
const int fullScale = 3;
const int borderX = (monitorW - bufferW * fullScale) / 2;
const int borderY = (monitorH - bufferH * fullScale) / 2;

class WindowsTest : public ::testing::Test {
protected:
    // No window manager: under Wine with openbox, a switch of mode now and then loses the
    // move or the resize that follows the frame's removal, or openbox later gives the window its
    // earlier geometry back; the test that needs openbox starts its own server.
    static void SetUpTestSuite() { server = XServer::startXvfb(monitorW, monitorH); }
    static void TearDownTestSuite() { server.reset(); }

    std::unique_ptr<Demo> startDemo(const std::string& config = demoConfig(bufferW, bufferH),
                                    const XServer* on = nullptr) {
        return std::make_unique<Demo>(on ? *on : *server, config, Environment{}, wine.launch());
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
    // The buffer as the fullscreen window shows it once the graphs' history is full, with the
    // pointer at the same place, read back one pixel per buffer pixel: the same frame whichever
    // build draws it, but for the frame counter's value, which is left out (painted black).
    Image fullscreenBuffer(const Launch& launch) {
        Demo demo(*server, demoConfig(bufferW, bufferH), Environment{}, launch);
        _moves = 0;
        EXPECT_TRUE(pressUntil(demo, XK_space, wholeMonitor)) << geometry(demo);
        // The keyboard player's direction graphs, flat at 20 in their box (the last one drawn
        // over the others), reach the box's right end once they hold a sample for each column.
        // The row is either side of the curve's height (see below).
        const int flatRow = scene::keyboardBoxTop + scene::boxHeight - 20;
        const Image frame = demo.frameWhere(
            [&](const Image& image) {
                const int x = borderX + (scene::boxRight - 2) * fullScale;
                return near(image.at(x, borderY + flatRow * fullScale), scene::curveColour(11)) ||
                       near(image.at(x, borderY + (flatRow - 1) * fullScale),
                            scene::curveColour(11));
            },
            120s);
        EXPECT_EQ(demo.quit(), 0);
        Image buffer(bufferW, bufferH);
        for (int y = 0; y < bufferH; ++y)
            for (int x = 0; x < bufferW; ++x) {
                const bool counter = x >= bufferW - 64 && y < 16;
                buffer.set(
                    x, y,
                    counter ? Rgb{0, 0, 0}
                            : frame.at(borderX + x * fullScale + 1, borderY + y * fullScale + 1));
            }
        return buffer;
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
    wine.run([&] {
        const auto demo = startDemo();
        EXPECT_EQ(demo->quit(), 0);
        const std::string output = demo->program().output();
        EXPECT_EQ(withUnixLineEnds(output), demoStartUpTrace(0) + demoShutdownTrace);
        EXPECT_NE(output.find("- init Window OK !\r\n"), std::string::npos) << output;
    });
}

TEST_F(WindowsTest, WindowedClientAreaIsCentredOnTheMonitor) {
    wine.run([&] {
        const auto demo = startDemo();
        EXPECT_TRUE(showsAs(*demo, centredWindow)) << geometry(*demo);
        EXPECT_EQ(demo->quit(), 0);
    });
}

TEST_F(WindowsTest, SpaceGoesFullscreenAndBack) {
    wine.run([&] {
        const auto demo = startDemo();
        ASSERT_TRUE(pressUntil(*demo, XK_space, wholeMonitor)) << geometry(*demo);
        EXPECT_TRUE(pressUntil(*demo, XK_space, centredWindow)) << geometry(*demo);
        EXPECT_EQ(demo->quit(), 0);
    });
}

// A window manager shows SetWindowPos(HWND_TOPMOST) as _NET_WM_STATE_ABOVE. Under openbox the
// switch's geometry is not checked: now and then the window keeps or gets back its earlier size,
// a race between Wine and openbox that the test above avoids by running without a window manager.
TEST_F(WindowsTest, FullscreenWindowIsKeptInFrontOfOtherWindows) {
    wine.run([&] {
        const auto managed = XServer::startXvfb(monitorW, monitorH);
        managed->startWindowManager();
        const auto demo = startDemo(demoConfig(bufferW, bufferH), managed.get());
        EXPECT_FALSE(keptAbove(*demo));
        demo->client().keyDown(XK_space);
        EXPECT_TRUE(waitUntil([&] { return keptAbove(*demo); }, 20s));
        demo->client().keyUp(XK_space);
        EXPECT_EQ(demo->quit(), 0);
    });
}

TEST_F(WindowsTest, FullscreenShowsTheBufferEnlargedInTheMiddleWithBlackBorders) {
    wine.run([&] {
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
    });
}

// Direct3D and Mesa's OpenGL, each within its rules, rasterise some hairlines differently:
// - a hairline lying on the boundary between two rows of pixels, as the graphs' curves do (they
//   are drawn at whole-number heights), lights the row above under Direct3D and the row below
//   under OpenGL: the pixel then shows what the other build shows one row up or down;
// - where a hairline starts or ends exactly on a pixel's centre or edge, Direct3D lights that
//   pixel and OpenGL does not: the first pixel of each vertical grid line (row 0, where the
//   horizontal line blends it once more), the corners of the graph boxes' outlines and the
//   curves' last column.
// Every other pixel is the same: fills, translucent blending, the markers' ellipses, the text,
// the cursor image and the enlargement.
enum class Difference { none, curveRow, hairlineEnd, unexplained };

Difference differenceAt(const Image& windows, const Image& linux, int x, int y) {
    const Rgb shown = windows.at(x, y);
    if (shown == linux.at(x, y))
        return Difference::none;
    // The curves at rest: the direction graphs at 20, the position graphs at 50 (the markers
    // stand in the middle).
    const std::pair<int, int> curves[] = {
        {scene::padBoxTop, 20}, {scene::keyboardBoxTop, 20}, {scene::positionBoxTop, 50}};
    for (const auto& [top, value] : curves) {
        const int row = top + scene::boxHeight - value;
        if ((y == row - 1 && shown == linux.at(x, row)) ||
            (y == row && shown == linux.at(x, row - 1)))
            return Difference::curveRow;
    }
    return scene::atHairlineEnd(x, y) ? Difference::hairlineEnd : Difference::unexplained;
}

TEST_F(WindowsTest, FullscreenPictureIsTheLinuxBuildsButForHowHairlinesAreRasterised) {
    wine.run([&] {
        const Image windows = fullscreenBuffer(wine.launch());
        const Image linux = fullscreenBuffer(Launch{});
        std::map<Difference, int> counts;
        std::ostringstream unexplained;
        for (int y = 0; y < bufferH; ++y)
            for (int x = 0; x < bufferW; ++x) {
                const Difference difference = differenceAt(windows, linux, x, y);
                if (difference == Difference::unexplained && counts[difference] < 10)
                    unexplained << "(" << x << ", " << y << ") is " << windows.at(x, y) << ", "
                                << linux.at(x, y) << " on Linux\n";
                ++counts[difference];
            }
        std::cout << counts[Difference::curveRow] << " pixels of curves a row apart, "
                  << counts[Difference::hairlineEnd] << " hairline ends\n";
        EXPECT_EQ(counts[Difference::unexplained], 0) << unexplained.str();
        if (counts[Difference::unexplained] > 0) {
            windows.savePpm("windows-buffer.ppm");
            linux.savePpm("linux-buffer.ppm");
        }
    });
}

TEST_F(WindowsTest, UpArrowMovesTheKeyboardMarkerOnePixelPerFrame) {
    wine.run([&] {
        // Wide enough for the markers, in its centre, to stay clear of the graph boxes.
        const auto demo = startDemo(demoConfig(1280, 240));
        const auto outline = [](const Image& image) {
            return boundsOf(image, colour::markerOutline);
        };
        const std::optional<Bounds> together = outline(
            demo->frameWhere([&](const Image& image) { return outline(image).has_value(); }, 20s));
        ASSERT_TRUE(together);

        demo->client().keyDown(XK_Up);
        demo->frameWhere(
            [&](const Image& image) { return markerOffset(image, *together).dy <= -20; }, 20s);
        demo->client().keyUp(XK_Up);
        // Graph 5 records the keyboard player's up presses, one column per frame.
        const Image after =
            demo->frameWhere([](const Image& image) { return newestPressRun(image, 5) > 0; }, 20s);
        EXPECT_EQ(markerOffset(after, *together), (Offset{0, -newestPressRun(after, 5)}));
        EXPECT_EQ(demo->quit(), 0);
    });
}

TEST_F(WindowsTest, ASettingsFileWithoutAKeyEndsTheStartWithItsLineAndStatusOne) {
    wine.run([&] {
        Sandbox sandbox;
        sandbox.writeConfig(R"({"fullscreen": false, "height": 300, "scaleWin": 1, "scaleFull": 0,
                                "gridW": 16, "gridH": 16})");
        const Launch launch = wine.launch();
        Program program(sandbox, server->environment(), launch);
        EXPECT_EQ(program.wait(60s), 1);
        EXPECT_EQ(withUnixLineEnds(program.output()),
                  demoConstructionTrace + demoLoadLine +
                      "- Bad settings in data/config.json : [json.exception.out_of_range.403] key "
                      "'width' not found !\n" +
                      demoFailedStartEnd);
    });
}

// catch, built from a folder of its own against the engine's installed Windows package, from its
// package's .zip unpacked into a folder of its own: its window shows its 320x180 picture at factor
// 2 with the paddle, the left arrow moves the paddle, and Escape ends it with status 0.
TEST_F(WindowsTest, CatchBuiltAgainstTheInstalledPackagePlaysAndEndsOnEscape) {
    wine.run([&] {
        Sandbox sandbox;
        const Launch launch = wine.launch(CROSS_EXAMPLE_BUILDS
                                          "/windows-catch-packages/zip/catch-1.0-win64/catch.exe");
        Program program(sandbox, server->environment(), launch);
        XClient client(server->display());
        const WindowId window = client.waitForWindow(program.pid(), 60s);
        client.focus(window);
        ASSERT_TRUE(waitUntil(
            [&] {
                const Geometry shown = client.geometry(window);
                return shown.width == 640 && shown.height == 360;
            },
            20s))
            << client.geometry(window);
        const Rgb paddle{0, 200, 255};
        const auto paddleLeft = [&] {
            const Image frame = client.readPixels(window);
            for (int x = 0; x < frame.width(); ++x)
                for (int y = 0; y < frame.height(); ++y)
                    if (frame.at(x, y) == paddle)
                        return x;
            return -1;
        };
        int before = -1;
        ASSERT_TRUE(waitUntil([&] { return (before = paddleLeft()) >= 0; }, 20s));
        client.keyDown(XK_Left);
        EXPECT_TRUE(waitUntil([&] { return paddleLeft() >= 0 && paddleLeft() < before; }, 20s));
        client.keyUp(XK_Left);
        client.tap(XK_Escape);
        EXPECT_EQ(program.wait(60s), 0) << program.output();
    });
}

// What `game`.exe, built against the installed Windows package, prints replaying `recording` (in
// its data/) to its end; it ends with 0.
std::string replayedUnderWine(Wine& wine, XServer& server, const std::string& game,
                              const std::string& recording) {
    Sandbox sandbox;
    const std::string folder = CROSS_EXAMPLE_BUILDS "/windows-" + game;
    Launch launch = wine.launch(folder + "/" + game + ".exe");
    launch.arguments.push_back("--replay");
    launch.arguments.push_back(folder + "/data/" + recording);
    Program program(sandbox, server.environment(), launch);
    EXPECT_EQ(program.wait(120s), 0) << program.output() << program.errorOutput();
    return withUnixLineEnds(program.output());
}

// pong's attract mode's recording, made on Linux, replayed by pong.exe to its end: the same final
// state as on Linux and in the browser.
TEST_F(WindowsTest, PongReplaysARecordingMadeOnLinuxToTheSameState) {
    wine.run([&] {
        const std::string output = replayedUnderWine(wine, *server, "pong", "attract.zrec");
        EXPECT_EQ(lastLine(output, "pong: score"), pongAttractFinalState) << output;
    });
}

// The platformer's recorded run, made on Linux, replayed by platformer.exe to its end: the map,
// the sheets and the recording read from its data, the same coins taken and the same final state
// as on Linux and in the browser.
TEST_F(WindowsTest, PlatformerReplaysARecordingMadeOnLinuxToTheSameState) {
    wine.run([&] {
        const std::string output = replayedUnderWine(wine, *server, "platformer", "demo.zrec");
        EXPECT_NE(output.find("platformer: coin 4 of 18\n"), std::string::npos) << output;
        EXPECT_EQ(lastLine(output, "platformer: at"), platformerDemoFinalState) << output;
    });
}

// The top row of `player`'s paddle (0: the left one) in pong's window, or -1 where it does not
// show: the first pixel of its colour down a column through it, clear of the score.
int paddleTop(XClient& client, WindowId window, int player) {
    const Image picture = client.readPixels(window);
    const Rgb colour = player == 0 ? Rgb{0, 200, 255} : Rgb{255, 200, 0};
    const int x = player == 0 ? 20 : picture.width() - 20;
    for (int y = 0; y < picture.height(); ++y)
        if (picture.at(x, y) == colour)
            return y;
    return -1;
}

// pong online between the two builds, each on an X server of its own as on two machines: the
// Linux build hosts on 127.0.0.1 and pong.exe joins it under Wine (that way round because
// pong.exe's output reaches its file only when it ends, and the join waits for the host's line).
// A key held in each window moves that player's paddle in the other's window; Escape in pong.exe
// ends both at the same step, with the same final state, and each says how its netplay went.
TEST_F(WindowsTest, PongPlaysOnlineFromWindowsWithALinuxHost) {
    wine.run([&] {
        const std::string port = std::to_string(freePort(SOCK_DGRAM));
        const auto linuxServer = XServer::startXvfb();
        Sandbox sandbox;
        Program host(sandbox, linuxServer->environment(), PONG, {"--host", port});
        ASSERT_TRUE(host.waitForOutput("netplay: waiting for a peer on port " + port + "\n", 30s))
            << host.errorOutput();
        Launch launch = wine.launch(CROSS_EXAMPLE_BUILDS "/windows-pong/pong.exe");
        launch.arguments.push_back("--join");
        launch.arguments.push_back("127.0.0.1:" + port);
        Program joiner(sandbox, server->environment(), launch);

        XClient hostClient(linuxServer->display());
        XClient joinerClient(server->display());
        const WindowId hostWindow = hostClient.waitForWindow(host.pid(), 60s);
        const WindowId joinerWindow = joinerClient.waitForWindow(joiner.pid(), 60s);
        hostClient.focus(hostWindow);
        joinerClient.focus(joinerWindow);
        // The host plays the left paddle, the joiner the right one: each moved 40 rows (20 of the
        // court's) down, then up.
        const struct {
            XClient& client;
            KeySymbol key;
            XClient& peerClient;
            WindowId peerWindow;
            int player;
            int direction; // 1: down
        } moves[] = {{hostClient, XK_s, joinerClient, joinerWindow, 0, 1},
                     {joinerClient, XK_Down, hostClient, hostWindow, 1, 1},
                     {hostClient, XK_w, joinerClient, joinerWindow, 0, -1},
                     {joinerClient, XK_Up, hostClient, hostWindow, 1, -1}};
        for (const auto& move : moves) {
            SCOPED_TRACE(move.player);
            int start = -1;
            ASSERT_TRUE(waitUntil(
                [&] {
                    return (start = paddleTop(move.peerClient, move.peerWindow, move.player)) >= 0;
                },
                30s));
            move.client.keyDown(move.key);
            EXPECT_TRUE(waitUntil(
                [&] {
                    const int top = paddleTop(move.peerClient, move.peerWindow, move.player);
                    return top >= 0 && (top - start) * move.direction >= 40;
                },
                30s));
            move.client.keyUp(move.key);
        }
        joinerClient.tap(XK_Escape);

        EXPECT_EQ(joiner.wait(60s), 0) << joiner.output() << joiner.errorOutput();
        EXPECT_EQ(host.wait(60s), 0) << host.output() << host.errorOutput();
        const std::string hostOutput = host.output();
        const std::string joinerOutput = withUnixLineEnds(joiner.output());
        const std::string finalState = lastLine(hostOutput, "pong: score");
        EXPECT_NE(finalState, "") << hostOutput;
        EXPECT_EQ(lastLine(joinerOutput, "pong: score"), finalState) << joinerOutput;
        // Both ran the same steps.
        const std::regex netplayLine("netplay: (\\d+) steps, ");
        std::smatch hostSteps, joinerSteps;
        ASSERT_TRUE(std::regex_search(hostOutput, hostSteps, netplayLine)) << hostOutput;
        ASSERT_TRUE(std::regex_search(joinerOutput, joinerSteps, netplayLine)) << joinerOutput;
        EXPECT_EQ(joinerSteps[1].str(), hostSteps[1].str()) << hostOutput << joinerOutput;
    });
}

// Wine::run on a program that faults each way, in a case that then fails: each fault ends the
// program (no crash dialog waits for a user); a fault in the program's own code, or a call from it
// through a bad pointer, fails the case at once; a bad jump made outside it, at the start of a
// thread that Windows runs, has the case run once more, where it fails again.
TEST_F(WindowsTest, AFaultOutsideTheProgramsOwnCodeRunsTheCaseOnceMore) {
    const struct {
        const char* fault;
        int runs;
    } cases[] = {{"own", 1}, {"call", 1}, {"thread", 2}};
    for (const auto& [fault, runs] : cases) {
        int ran = 0;
        testing::TestPartResultArray failures;
        {
            testing::ScopedFakeTestPartResultReporter setAside(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            wine.run([&, fault = fault] {
                Sandbox sandbox;
                Launch launch = wine.launch(FAULT_PROBE);
                launch.arguments.push_back(fault);
                Program program(sandbox, server->environment(), launch);
                // Its status is 5 (of 0xC0000005) when it ends itself, 0 when winedbg ending
                // first ends it; a program that does not end fails the case once more.
                program.wait(60s);
                ++ran;
                ADD_FAILURE() << "the case's own check";
            });
        }
        EXPECT_EQ(ran, runs) << fault;
        ASSERT_EQ(failures.size(), 2) << fault;
        EXPECT_NE(std::string(failures.GetTestPartResult(1).message()).find("the program faulted"),
                  std::string::npos)
            << fault;
    }
}

} // namespace
