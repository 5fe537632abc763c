// The demo played through the real program on a real X server: keys and the virtual pad move the
// markers one buffer pixel per frame, light their lamps and feed the direction graphs; the window
// keys end the program, toggle fullscreen, switch monitors and set the factor. Everything is read
// back from the program's output, its pixels and its window as the server sees it.
#include "Demo.h"
#include "Trace.h"
#include "VirtualPad.h"
#include "Wait.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>
#include <linux/input.h>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

// Wide enough for the markers, in its centre, to stay clear of the graph boxes on the left;
// low enough for a marker to reach the top edge in two seconds.
const int bufferW = 1280;
const int bufferH = 240;
const int centreX = bufferW / 2;
const int centreY = bufferH / 2;
// The lamps sit on the marker's outline, this far from its centre.
const int lampRadiusX = 48;
const int lampRadiusY = 24;

enum Player { padPlayer = 0, keyboardPlayer = 1 };

// Frames to keep an input held for, or to watch for a change that must not come: counted in the
// program's own updates, not in time, so that a stalled program makes none and fails the wait.
const int someFrames = 10;

// A direction moves a marker one pixel per frame by `step`; direction graph `firstGraph` + the
// player's number records its presses.
struct Direction {
    Offset step;
    int firstGraph;

    int graph(Player player) const { return firstGraph + player; }
    Offset times(int frames) const { return {step.dx * frames, step.dy * frames}; }
};
const Direction up{{0, -1}, 4};
const Direction down{{0, 1}, 6};
const Direction left{{-1, 0}, 8};
const Direction right{{1, 0}, 10};

// How far a held input moved a marker, and for how many frames its direction graph recorded a
// press.
struct Move {
    Offset by;
    int frames;
};

// The rows of column `x` that have `colour`, as runs from the top: {first row, last row}.
std::vector<std::pair<int, int>> columnRuns(const Image& image, int x, Rgb colour) {
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        if (image.at(x, y) != colour)
            continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.push_back({y, y});
    }
    return runs;
}

// The centre pixel of a lamp's disc, which spans the pixels around it symmetrically.
Offset centreOf(const Bounds& bounds) {
    return {(bounds.left + bounds.right + 1) / 2, (bounds.top + bounds.bottom + 1) / 2};
}

class MarkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = XServer::startXvfb();
        hotPlug = VirtualPad::hotPlugWatchAvailable();
    }
    static void TearDownTestSuite() { server.reset(); }

    // Both markers start in the centre, the keyboard player's one drawn over the pad player's.
    void SetUp() override {
        start = demo.frameWhere(
            [](const Image& image) { return boundsOf(image, colour::markerOutline).has_value(); });
        const std::optional<Bounds> outline = boundsOf(start, colour::markerOutline);
        ASSERT_TRUE(outline);
        together = *outline;
    }

    void setKey(KeySymbol key, bool pressed) {
        if (pressed)
            demo.client().keyDown(key);
        else
            demo.client().keyUp(key);
    }

    // Holds an input (press(true), then press(false)) until a frame shows the marker moved, and
    // for some frames more, while the other marker stays where both started.
    Move holdAndMeasure(const std::function<void(bool)>& press, int graph) {
        const Image before = demo.frame();
        const Offset from = markerOffset(before, together);
        const size_t crossings = curveCrossings(before, graph).size();
        press(true);
        demo.frameWhere(
            [&](const Image& image) { return !(markerOffset(image, together) == from); });
        demo.awaitFrames(someFrames);
        press(false);
        // A finished run of presses adds its two edges to the curve.
        const Image after = demo.frameWhere([&](const Image& image) {
            return curveCrossings(image, graph).size() == crossings + 2;
        });
        return {markerOffset(after, together) - from, newestPressRun(after, graph)};
    }

    static inline std::unique_ptr<XServer> server;
    static inline bool hotPlug = false;
    VirtualPad pad;
    Demo demo{*server, demoConfig(bufferW, bufferH), pad.environment()};
    Image start;
    Bounds together{};
};

TEST_F(MarkerTest, NothingPressedShowsNoLitLamp) {
    EXPECT_EQ(start.count(colour::litLamp), 0);
    const Offset lamps[] = {
        {0, -lampRadiusY}, {0, lampRadiusY}, {-lampRadiusX, 0}, {lampRadiusX, 0}};
    for (const Offset& lamp : lamps)
        EXPECT_EQ(start.at(centreX + lamp.dx, centreY + lamp.dy), colour::darkLamp) << lamp;
}

TEST_F(MarkerTest, UpArrowMovesTheKeyboardMarkerOnePixelPerFrameWithItsUpperLampLit) {
    demo.client().keyDown(XK_Up);
    const Image held =
        demo.frameWhere([](const Image& image) { return image.count(colour::litLamp) > 0; });
    const Offset there = markerOffset(held, together);
    const std::optional<Bounds> lit = boundsOf(held, colour::litLamp);
    ASSERT_TRUE(lit);
    EXPECT_EQ(centreOf(*lit), (Offset{centreX + there.dx, centreY + there.dy - lampRadiusY}));
    demo.awaitFrames(someFrames);
    demo.client().keyUp(XK_Up);

    const Image after = demo.frameWhere([](const Image& image) {
        return curveCrossings(image, up.graph(keyboardPlayer)).size() == 2;
    });
    const int frames = newestPressRun(after, up.graph(keyboardPlayer));
    EXPECT_GT(frames, 0);
    EXPECT_EQ(markerOffset(after, together), (Offset{0, -frames}));
    EXPECT_EQ(after.count(colour::litLamp), 0);
}

TEST_F(MarkerTest, UpArrowAtTheTopEdgeKeepsTheMarkerThereAndStillRecordsThePress) {
    // Once the keyboard marker stands above the other one, its lower lamp is the first dark
    // spot of the centre column (its upper lamp is lit, or out of view). On the top edge that
    // spot lies centreY rows above where it was when both markers coincided.
    const std::vector<std::pair<int, int>> lamps = columnRuns(start, centreX, colour::darkLamp);
    ASSERT_EQ(lamps.size(), 2u);
    const int lowerLampAtTop = lamps[1].first - centreY;
    const auto atTop = [&](const Image& image) {
        const auto runs = columnRuns(image, centreX, colour::darkLamp);
        return !runs.empty() && runs[0].first == lowerLampAtTop;
    };

    demo.client().keyDown(XK_Up);
    demo.frameWhere(atTop, 10s);
    demo.awaitFrames(someFrames);
    EXPECT_TRUE(atTop(demo.frame()));
    demo.client().keyUp(XK_Up);

    const Image after = demo.frameWhere([](const Image& image) {
        return curveCrossings(image, up.graph(keyboardPlayer)).size() == 2;
    });
    EXPECT_TRUE(atTop(after));
    // Pressed in more frames than it took to reach the edge.
    EXPECT_GT(newestPressRun(after, up.graph(keyboardPlayer)), centreY);

    // Nothing pressed: every lamp in view is dark, those of the pad marker in the centre and
    // those of the keyboard marker on the top edge (its upper one is above it, out of view).
    EXPECT_EQ(after.count(colour::litLamp), 0);
    const Offset lampsInView[] = {
        {centreX, centreY - lampRadiusY}, {centreX, centreY + lampRadiusY},
        {centreX - lampRadiusX, centreY}, {centreX + lampRadiusX, centreY},
        {centreX, lampRadiusY},           {centreX - lampRadiusX, 0},
        {centreX + lampRadiusX, 0}};
    for (const Offset& lamp : lampsInView)
        EXPECT_EQ(after.at(lamp.dx, lamp.dy), colour::darkLamp) << lamp;
}

struct KeyDirection {
    KeySymbol key;
    Direction direction;
};

TEST_F(MarkerTest, ZSQDMoveThePadMarkerOnePixelPerFrame) {
    const KeyDirection keys[] = {{XK_z, up}, {XK_s, down}, {XK_q, left}, {XK_d, right}};
    for (const KeyDirection& key : keys) {
        SCOPED_TRACE(XKeysymToString(key.key));
        const Move move = holdAndMeasure([&](bool pressed) { setKey(key.key, pressed); },
                                         key.direction.graph(padPlayer));
        EXPECT_GT(move.frames, 0);
        EXPECT_EQ(move.by, key.direction.times(move.frames));
    }
}

struct PadDirection {
    const char* name;
    int axis;
    int value;
    Direction direction;
};

TEST_F(MarkerTest, PadDirectionPadMovesThePadMarkerInAllFourDirections) {
    const PadDirection directions[] = {{"up", ABS_HAT0Y, -1, up},
                                       {"down", ABS_HAT0Y, 1, down},
                                       {"left", ABS_HAT0X, -1, left},
                                       {"right", ABS_HAT0X, 1, right}};
    for (const PadDirection& input : directions) {
        SCOPED_TRACE(input.name);
        const Move move = holdAndMeasure(
            [&](bool pressed) { pad.setAxis(input.axis, pressed ? input.value : 0); },
            input.direction.graph(padPlayer));
        EXPECT_GT(move.frames, 0);
        EXPECT_EQ(move.by, input.direction.times(move.frames));
    }
}

TEST_F(MarkerTest, APadUnpluggedWhileHeldReadsAsReleased) {
    if (!hotPlug)
        GTEST_SKIP() << "no /dev/input for the library's hot-plug watch, and none can be made";
    const auto upLampLit = [](const Image& image) { return image.count(colour::litLamp) > 0; };
    pad.setAxis(ABS_HAT0Y, -1);
    demo.frameWhere(upLampLit);
    pad.unplug();
    const Image released = demo.frameWhere([&](const Image& image) { return !upLampLit(image); });
    const Offset there = markerOffset(released, together);
    demo.awaitFrames(someFrames);
    EXPECT_EQ(markerOffset(demo.frame(), together), there);
    EXPECT_EQ(demo.quit(), 0);
}

// A second pad plugged in while the program runs: it goes on, and the pad it started with still
// steers marker 0.
TEST(HotPlugTest, ASecondPadPluggedInLeavesTheProgramRunning) {
    if (!VirtualPad::hotPlugWatchAvailable())
        GTEST_SKIP() << "no /dev/input for the library's hot-plug watch, and none can be made";
    const std::unique_ptr<XServer> server = XServer::startXvfb();
    VirtualPad pads({PadDescription::standard(), PadDescription::standard()});
    pads.unplug(1);
    Demo demo(*server, demoConfig(bufferW, bufferH), pads.environment());
    const auto upLampLit = [](const Image& image) { return image.count(colour::litLamp) > 0; };
    pads.plugIn(1);
    pads.setAxis(ABS_HAT0Y, -1, 1);
    pads.setAxis(ABS_HAT0Y, -1, 0);
    demo.frameWhere(upLampLit);
    pads.setAxis(ABS_HAT0Y, 0, 0);
    demo.frameWhere([&](const Image& image) { return !upLampLit(image); });
    EXPECT_EQ(demo.quit(), 0);
}

TEST_F(MarkerTest, ZWithThePadAlsoUpMovesOnePixelPerFrameNotTwo) {
    // The pad's events do not come through the X server: Z goes down once a frame shows the pad
    // held, so that the frames that see Z see both.
    const Move move = holdAndMeasure(
        [&](bool pressed) {
            pad.setAxis(ABS_HAT0Y, pressed ? -1 : 0);
            if (pressed)
                demo.frameWhere(
                    [](const Image& image) { return image.count(colour::litLamp) > 0; });
            setKey(XK_z, pressed);
        },
        up.graph(padPlayer));
    EXPECT_GT(move.frames, 0);
    EXPECT_EQ(move.by, up.times(move.frames));
}

TEST_F(MarkerTest, UpAndDownTogetherLightBothLampsAndLeaveTheMarkerInPlace) {
    const auto bothLampsLit = [](const Image& image) {
        return image.at(centreX, centreY - lampRadiusY) == colour::litLamp &&
               image.at(centreX, centreY + lampRadiusY) == colour::litLamp;
    };
    demo.client().keyDown(XK_Up);
    demo.client().keyDown(XK_Down);
    // The two keys may reach the program a frame apart, which moves the marker once; from the
    // first frame that sees both, it stays.
    const Offset whenBothSeen = markerOffset(demo.frameWhere(bothLampsLit), together);
    demo.awaitFrames(someFrames);
    const Image later = demo.frame();
    EXPECT_TRUE(bothLampsLit(later));
    EXPECT_EQ(markerOffset(later, together), whenBothSeen);
    demo.client().keyUp(XK_Up);
    demo.client().keyUp(XK_Down);
}

// A buffer small enough for every factor from 1 to 5 to fit on the 1920x1080 monitor.
const int smallW = 320;
const int smallH = 180;

Geometry centredWindow(int factor, int monitorX = 0, int monitorW = 1920, int monitorH = 1080) {
    const int width = smallW * factor;
    const int height = smallH * factor;
    return {monitorX + (monitorW - width) / 2, (monitorH - height) / 2, width, height};
}

Geometry placeOf(Demo& demo) {
    return demo.client().geometry(demo.window());
}

bool showsAt(Demo& demo, const Geometry& place) {
    return waitUntil([&] { return placeOf(demo) == place; }, 5s);
}

// The places the server gives a window from construction on, one for each move, resize or
// restacking it reports: also those that a later one undoes before anyone looks. With no window
// manager they are in root coordinates.
class WindowPlaces {
public:
    WindowPlaces(XClient& client, WindowId window) : _client(client), _window(window) {
        XSelectInput(_client.connection(), _window, StructureNotifyMask);
        XSync(_client.connection(), False);
    }

    const std::vector<Geometry>& seen() {
        XSync(_client.connection(), False);
        XEvent event;
        while (XCheckTypedWindowEvent(_client.connection(), _window, ConfigureNotify, &event))
            _seen.push_back({event.xconfigure.x, event.xconfigure.y, event.xconfigure.width,
                             event.xconfigure.height});
        return _seen;
    }

private:
    XClient& _client;
    WindowId _window;
    std::vector<Geometry> _seen;
};

// Holds `key` down for some frames, then leaves it up for some more: the window goes to `place`
// and, as the key acts once per press, never leaves it.
void expectOncePerPress(Demo& demo, KeySymbol key, const Geometry& place) {
    SCOPED_TRACE(XKeysymToString(key));
    WindowPlaces places(demo.client(), demo.window());
    demo.client().keyDown(key);
    EXPECT_TRUE(showsAt(demo, place)) << placeOf(demo);
    demo.awaitFrames(someFrames);
    demo.client().keyUp(key);
    demo.awaitFrames(someFrames);
    const std::vector<Geometry>& seen = places.seen();
    const auto there = std::find(seen.begin(), seen.end(), place);
    EXPECT_TRUE(there != seen.end() &&
                std::all_of(there, seen.end(), [&](const Geometry& next) { return next == place; }))
        << ::testing::PrintToString(seen);
}

class WindowKeyTest : public XvfbSuite<> {
protected:
    Demo demo{*server, demoConfig(smallW, smallH)};
};

TEST_F(WindowKeyTest, EscapeEndsTheProgramWithTheWholeShutdownTrace) {
    ASSERT_EQ(demo.quit(), 0);
    const std::string output = demo.program().output();
    ASSERT_GE(output.size(), demoShutdownTrace.size()) << output;
    EXPECT_EQ(output.substr(output.size() - demoShutdownTrace.size()), demoShutdownTrace) << output;
}

TEST_F(WindowKeyTest, SpaceTogglesFullscreenOncePerPress) {
    expectOncePerPress(demo, XK_space, {0, 0, 1920, 1080});
    expectOncePerPress(demo, XK_space, centredWindow(1));
}

TEST_F(WindowKeyTest, KeypadDigitsSetTheFactorAndZeroTheLargest) {
    struct KeypadCase {
        KeySymbol key;
        int factor;
    };
    // The largest windowed factor leaves a margin: one less than the 6 that fills the monitor.
    const KeypadCase cases[] = {
        {XK_KP_2, 2}, {XK_KP_4, 4}, {XK_KP_0, 5}, {XK_KP_3, 3}, {XK_KP_1, 1}};
    for (const KeypadCase& keypad : cases) {
        SCOPED_TRACE(XKeysymToString(keypad.key));
        // Held until seen: the program may be busy resizing for the previous key.
        demo.client().keyDown(keypad.key);
        EXPECT_TRUE(showsAt(demo, centredWindow(keypad.factor))) << placeOf(demo);
        demo.client().keyUp(keypad.key);
    }
}

TEST(MonitorKeyTest, TabMovesTheWindowToTheOtherMonitorOncePerPress) {
    const auto server = XServer::startDualXorg({1920, 1080}, {1280, 1024});
    Demo demo{*server, demoConfig(smallW, smallH)};
    ASSERT_TRUE(showsAt(demo, centredWindow(1))) << placeOf(demo);
    expectOncePerPress(demo, XK_Tab, centredWindow(1, 1920, 1280, 1024));
    expectOncePerPress(demo, XK_Tab, centredWindow(1));
}

} // namespace
