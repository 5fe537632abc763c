// The engine's Window on real X servers: placement at start-up, scale and mode changes, monitor
// switching, keeping the fullscreen window in front, the mouse mapping and the background grid.
// A small driver program (programs/window_driver.cpp) holds one Window and runs the commands a
// test sends it; every result is read back from the X server, not only from the Window's fields.
#include "Program.h"
#include "Scale.h"
#include "Wait.h"
#include "XClient.h"
#include "XServer.h"
#include "window_pattern.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

struct Setup {
    int width;
    int height;
    int scaleWin;
    int scaleFull;
    bool fullScreen;
};

// The Window's fields as the driver prints them after every command.
struct State {
    bool fullScreen = false;
    int scaleWin = 0;
    int scaleFull = 0;
    Geometry view;
    int monitor = 0;
};

State parseState(const std::string& output) {
    State state;
    const std::size_t line = output.rfind("state ");
    int fullScreen = 0;
    if (line == std::string::npos ||
        std::sscanf(output.c_str() + line,
                    "state fullscreen=%d scaleWin=%d scaleFull=%d view=%d,%d,%d,%d monitor=%d",
                    &fullScreen, &state.scaleWin, &state.scaleFull, &state.view.x, &state.view.y,
                    &state.view.width, &state.view.height, &state.monitor) != 8)
        ADD_FAILURE() << "no state in the driver's output:\n" << output;
    state.fullScreen = fullScreen != 0;
    return state;
}

std::filesystem::path makeFifo(const std::filesystem::path& path) {
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path.string());
    return path;
}

// One driver program with its Window on `server`, started from `setup`.
class Driver {
public:
    XClient client;
    WindowId window = 0;

    const Setup setup;

    Driver(const XServer& server, const Setup& setup)
        : client(server.display()), setup(setup),
          _program(_sandbox, server.environment(), WINDOW_DRIVER,
                   {std::to_string(setup.width), std::to_string(setup.height),
                    std::to_string(setup.scaleWin), std::to_string(setup.scaleFull),
                    setup.fullScreen ? "1" : "0", _commands.string()}) {
        // A driver that died would turn a write into a SIGPIPE for the whole test program.
        std::signal(SIGPIPE, SIG_IGN);
        if (!_program.waitForOutput("done 0\n", 20s))
            throw std::runtime_error("the window driver did not start:\n" + _program.output() +
                                     _program.errorOutput());
        _state = parseState(_program.output());
        _writer = open(_commands.c_str(), O_WRONLY | O_NONBLOCK);
        if (_writer < 0)
            throw std::runtime_error("cannot open the driver's command FIFO");
        window = client.waitForWindow(_program.pid());
    }
    ~Driver() {
        if (_writer >= 0)
            close(_writer);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Runs one command, presents a frame, and returns what the driver printed for it (the state
    // line last).
    std::string run(const std::string& command) {
        const std::string line = command + "\n";
        const std::string marker = "done " + std::to_string(++_count) + "\n";
        if (write(_writer, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
            !_program.waitForOutput(marker, 10s)) {
            ADD_FAILURE() << "no answer to \"" << command << "\":\n"
                          << _program.output() << _program.errorOutput();
            return {};
        }
        const std::string all = _program.output();
        const std::size_t begin = all.find("done " + std::to_string(_count - 1) + "\n");
        const std::size_t start = all.find('\n', begin) + 1;
        const std::string answer = all.substr(start, all.find(marker) - start);
        _state = parseState(answer);
        return answer;
    }

    const State& state() const { return _state; }

    // The window's client area as the X server has it, once it equals `expected` (moves and
    // resizes reach the server some time after the call that asks for them).
    Geometry geometryOnceAt(const Geometry& expected) {
        Geometry actual;
        waitUntil(
            [&] {
                actual = client.geometry(window);
                return actual == expected;
            },
            3s);
        return actual;
    }

private:
    Sandbox _sandbox;
    std::filesystem::path _commands = makeFifo(_sandbox.directory() / "commands");
    Program _program;
    int _writer = -1;
    int _count = 0;
    State _state;
};

// The window on the server has the active factor and the client area expected.
void expectPlaced(Driver& driver, int factor, const Geometry& window) {
    const State& state = driver.state();
    EXPECT_EQ(state.fullScreen ? state.scaleFull : state.scaleWin, factor);
    EXPECT_EQ(driver.geometryOnceAt(window), window);
}

const Rgb black{0, 0, 0};
const Rgb white{255, 255, 255};

// Waits until every pixel of `area` (root coordinates) has the colour `expected` gives for its
// root position, and fails naming the first pixel that has not.
void expectPixels(XClient& client, const Geometry& area,
                  const std::function<Rgb(int x, int y)>& expected) {
    expectPixelsBecome([&] { return client.readRoot(area.x, area.y, area.width, area.height); },
                       expected, area.x, area.y);
}

// The driver's pattern from a `width` by `height` buffer, each buffer pixel a `factor` by
// `factor` block with the top left one at (`left`, `top`) in root coordinates; black around it.
std::function<Rgb(int, int)> patternAt(int left, int top, int factor, int width, int height) {
    return [=](int x, int y) {
        const int column = (x - left) / factor;
        const int row = (y - top) / factor;
        if (x < left || y < top || column >= width || row >= height)
            return black;
        const PatternColour colour = patternColour(column, row);
        return Rgb{static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                   static_cast<std::uint8_t>(colour.b)};
    };
}

// The presented frame shows the driver's pattern at the active factor, in the window or, in
// fullscreen mode, in the view rectangle with black around it. Checked on the part of the window
// that lies on `screen`.
void expectPatternShown(Driver& driver, const Geometry& screen = {0, 0, 1920, 1080}) {
    const State& state = driver.state();
    const Geometry window = driver.client.geometry(driver.window);
    const int left = window.x + (state.fullScreen ? state.view.x : 0);
    const int top = window.y + (state.fullScreen ? state.view.y : 0);
    const int factor = state.fullScreen ? state.scaleFull : state.scaleWin;
    const int onScreenX = std::max(window.x, screen.x);
    const int onScreenY = std::max(window.y, screen.y);
    const Geometry onScreen{onScreenX, onScreenY,
                            std::min(window.x + window.width, screen.x + screen.width) - onScreenX,
                            std::min(window.y + window.height, screen.y + screen.height) -
                                onScreenY};
    expectPixels(driver.client, onScreen,
                 patternAt(left, top, factor, driver.setup.width, driver.setup.height));
}

// One X server for all the tests of a suite, made by `start`.
template <std::unique_ptr<XServer> (*start)()> class OnServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = start(); }
    static void TearDownTestSuite() { server.reset(); }
    static inline std::unique_ptr<XServer> server;
};

std::unique_ptr<XServer> oneMonitor() {
    return XServer::startXvfb(1920, 1080);
}

std::unique_ptr<XServer> oneMonitorWithWindowManager() {
    auto server = XServer::startXvfb(1920, 1080);
    server->startWindowManager();
    return server;
}

// Monitor 0 1920x1080 at (0, 0), monitor 1 1280x1024 at (1920, 0).
std::unique_ptr<XServer> twoMonitors() {
    return XServer::startDualXorg({1920, 1080}, {1280, 1024});
}

// Monitor 0 2560x1440 at (0, 0), monitor 1 1920x1080 at (2560, 0).
std::unique_ptr<XServer> twoLargeMonitors() {
    return XServer::startDualXorg({2560, 1440}, {1920, 1080});
}

// Monitor 0 800x600 at (0, 0), monitor 1 1920x1080 at (800, 0).
std::unique_ptr<XServer> smallThenLargeMonitor() {
    return XServer::startDualXorg({800, 600}, {1920, 1080});
}

// ---- The scale rule, on its own: every scale change and the start-up go through it. ----

struct ScaleRuleCase {
    int monitorW, monitorH, screenW, screenH;
    int fits; // the fullscreen maximum
    bool fullScreen;
    int requested;
    int stored;
    int shown;
};

TEST(ScaleRuleTest, LimitsEachModeToItsMaximumAndShowsAtLeastOne) {
    const ScaleRuleCase cases[] = {
        // 1920x1080 with a 320x240 buffer: 6 across, 4 down.
        {1920, 1080, 320, 240, 4, false, 0, 2, 3},
        {1920, 1080, 320, 240, 4, false, 2, 3, 2},
        {1920, 1080, 320, 240, 4, false, 3, 1, 3},
        {1920, 1080, 320, 240, 4, false, 4, 1, 3},
        {1920, 1080, 320, 240, 4, false, -1, 2, 2},
        {1920, 1080, 320, 240, 4, false, -1, 5, 3},
        {1920, 1080, 320, 240, 4, false, -1, 0, 3},
        {1920, 1080, 320, 240, 4, false, -5, 2, 1},
        {1920, 1080, 320, 240, 4, true, 0, 2, 4},
        {1920, 1080, 320, 240, 4, true, 4, 2, 4},
        {1920, 1080, 320, 240, 4, true, 5, 2, 4},
        {1920, 1080, 320, 240, 4, true, -1, 3, 3},
        {1920, 1080, 320, 240, 4, true, -1, 0, 4},
        {1920, 1080, 320, 240, 4, true, -1, 9, 4},
        {1920, 1080, 320, 240, 4, true, -1, -3, 1},
        // 2560x1440: 8 across, 6 down.
        {2560, 1440, 320, 240, 6, false, 0, 2, 5},
        {2560, 1440, 320, 240, 6, true, 0, 2, 6},
        // The odd pixel left over counts for nothing: 5 across, 4 down.
        {1920, 1080, 321, 241, 4, false, 0, 2, 3},
        // The demo's buffer on a 1280x1024 monitor: twice across and down.
        {1280, 1024, 640, 360, 2, false, 0, 2, 1},
        {1280, 1024, 640, 360, 2, true, -1, 0, 2},
        // Fits once: the windowed maximum is 0, shown as 1.
        {800, 600, 640, 360, 1, false, 0, 2, 1},
        {800, 600, 640, 360, 1, false, -1, 2, 1},
        {800, 600, 640, 360, 1, true, 2, 2, 1},
        // Does not fit at all: 1 in both modes.
        {1920, 1080, 4000, 3000, 0, true, 0, 0, 1},
        {1920, 1080, 4000, 3000, 0, false, -1, 2, 1},
    };
    for (const ScaleRuleCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.monitorW << "x" << c.monitorH << " monitor, " << c.screenW << "x"
                     << c.screenH << " buffer, " << (c.fullScreen ? "fullscreen" : "windowed")
                     << ", requested " << c.requested << ", stored " << c.stored);
        const int fits = fitsOn(c.monitorW, c.monitorH, c.screenW, c.screenH);
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(scaleFor(c.requested, c.stored, fits, c.fullScreen), c.shown);
    }
}

// ---- One 1920x1080 monitor, buffer 320x240 unless said otherwise: maximum 4, windowed 3. ----

using OneMonitorTest = OnServer<oneMonitor>;

struct StartCase {
    const char* name;
    Setup setup;
    int factor;
    Geometry view;
    Geometry window;
};

TEST_F(OneMonitorTest, StartUpPlacesTheWindowAtTheConfiguredFactor) {
    const StartCase cases[] = {
        {"windowed 3", {320, 240, 3, 0, false}, 3, {480, 180, 960, 720}, {480, 180, 960, 720}},
        {"windowed 2", {320, 240, 2, 0, false}, 2, {640, 300, 640, 480}, {640, 300, 640, 480}},
        {"fullscreen 0 is the maximum",
         {320, 240, 2, 0, true},
         4,
         {320, 60, 1280, 960},
         {0, 0, 1920, 1080}},
    };
    for (const StartCase& start : cases) {
        SCOPED_TRACE(start.name);
        Driver driver(*server, start.setup);
        EXPECT_EQ(driver.state().fullScreen, start.setup.fullScreen);
        EXPECT_EQ(driver.state().view, start.view);
        expectPlaced(driver, start.factor, start.window);
        driver.run("pattern");
        expectPatternShown(driver);
    }
}

struct StepCase {
    const char* command;
    int factor;
    Geometry window;
};

TEST_F(OneMonitorTest, SetScaleLimitsTheWindowedFactorToTheWindowedMaximum) {
    const StepCase steps[] = {
        {"setScale 0", 3, {480, 180, 960, 720}},  {"setScale 2", 2, {640, 300, 640, 480}},
        {"setScale 4", 3, {480, 180, 960, 720}},  {"setScale 1", 1, {800, 420, 320, 240}},
        {"setScale -1", 1, {800, 420, 320, 240}},
    };
    Driver driver(*server, {320, 240, 2, 0, false});
    driver.run("pattern");
    for (const StepCase& step : steps) {
        SCOPED_TRACE(step.command);
        driver.run(step.command);
        EXPECT_FALSE(driver.state().fullScreen);
        expectPlaced(driver, step.factor, step.window);
        expectPatternShown(driver);
    }
    driver.run("setScale 0");
    EXPECT_EQ(driver.state().view, (Geometry{480, 180, 960, 720}));
}

TEST_F(OneMonitorTest, ToggleFullScreenLetterboxesAndReturnsToTheWindowedFactor) {
    Driver driver(*server, {320, 240, 2, 0, false});
    driver.run("pattern");
    driver.run("toggleFullScreen -1");
    EXPECT_TRUE(driver.state().fullScreen);
    EXPECT_EQ(driver.state().view, (Geometry{320, 60, 1280, 960}));
    expectPlaced(driver, 4, {0, 0, 1920, 1080});
    expectPixels(driver.client, {0, 0, 1920, 1080}, patternAt(320, 60, 4, 320, 240));

    driver.run("toggleFullScreen -1");
    EXPECT_FALSE(driver.state().fullScreen);
    expectPlaced(driver, 2, {640, 300, 640, 480});
    expectPixels(driver.client, {640, 300, 640, 480}, patternAt(640, 300, 2, 320, 240));

    // A stored factor above the windowed maximum (setWindow applies no limit) comes back limited.
    driver.run("setWindow 0 0 9");
    expectPlaced(driver, 9, {-480, -540, 2880, 2160});
    driver.run("toggleFullScreen -1");
    expectPlaced(driver, 4, {0, 0, 1920, 1080});
    driver.run("toggleFullScreen -1");
    expectPlaced(driver, 3, {480, 180, 960, 720});
}

TEST_F(OneMonitorTest, SwitchMonitorRecentresTheWindowOnTheOnlyMonitor) {
    Driver driver(*server, {320, 240, 3, 0, false});
    driver.run("move 10 20");
    expectPlaced(driver, 3, {10, 20, 960, 720});
    driver.run("switchMonitor -1");
    EXPECT_EQ(driver.state().monitor, 0);
    expectPlaced(driver, 3, {480, 180, 960, 720});
}

// Moves the real pointer to (`rootX`, `rootY`), waits until the library reports it at `awaited`
// (display pixels, "X Y"), and checks that pollMouse maps it to `mapped` (buffer pixels, "X Y").
void expectMouse(Driver& driver, int rootX, int rootY, const std::string& awaited,
                 const std::string& mapped) {
    SCOPED_TRACE("pointer at " + awaited);
    driver.client.moveTo(rootX, rootY);
    const std::string printed = driver.run("mouse " + awaited);
    EXPECT_NE(printed.find("mouse " + awaited + " -> " + mapped + "\n"), std::string::npos)
        << printed;
}

struct TinyFactorCase {
    const char* name;
    Setup setup;
    const char* command; // run after start-up, or empty
    Geometry window;
    Geometry view;      // checked in fullscreen mode
    const char* centre; // the screen centre in display pixels
    const char* mapped; // where pollMouse maps it
};

// A monitor too small for the buffer, or a negative scale, would give a factor of 0 or less:
// the window shows the buffer at factor 1 instead, and the mouse mapping divides by 1.
TEST_F(OneMonitorTest, AFactorBelowOneIsShownAsOne) {
    const TinyFactorCase cases[] = {
        {"windowed maximum 0",
         {1000, 700, 0, 0, false},
         "",
         {460, 190, 1000, 700},
         {},
         "500 350",
         "500 350"},
        {"buffer larger than the monitor, windowed",
         {2000, 1200, 0, 0, false},
         "",
         {-40, -60, 2000, 1200},
         {},
         "1000 600",
         "1000 600"},
        {"buffer larger than the monitor, fullscreen",
         {2000, 1200, 1, 0, true},
         "",
         {0, 0, 1920, 1080},
         {-40, -60, 2000, 1200},
         "960 540",
         "1000 600"},
        {"stored factor limited to a fullscreen maximum of 0",
         {2000, 1200, 1, 0, false},
         "toggleFullScreen -1",
         {0, 0, 1920, 1080},
         {-40, -60, 2000, 1200},
         "960 540",
         "1000 600"},
        {"negative windowed scale",
         {320, 240, -3, 0, false},
         "",
         {800, 420, 320, 240},
         {},
         "160 120",
         "160 120"},
        {"negative fullscreen scale",
         {320, 240, 2, -2, true},
         "",
         {0, 0, 1920, 1080},
         {800, 420, 320, 240},
         "960 540",
         "160 120"},
        {"negative scale asked at run time",
         {320, 240, 2, 0, false},
         "setScale -5",
         {800, 420, 320, 240},
         {},
         "160 120",
         "160 120"},
    };
    for (const TinyFactorCase& tiny : cases) {
        SCOPED_TRACE(tiny.name);
        Driver driver(*server, tiny.setup);
        if (*tiny.command)
            driver.run(tiny.command);
        driver.run("pattern");
        expectPlaced(driver, 1, tiny.window);
        if (driver.state().fullScreen) {
            EXPECT_EQ(driver.state().view, tiny.view);
        }
        expectPatternShown(driver);
        // Moved there from elsewhere, so that the new window sees the pointer arrive.
        driver.client.moveTo(0, 0);
        expectMouse(driver, 960, 540, tiny.centre, tiny.mapped);
    }
}

struct PointerCase {
    int rootX;
    int rootY;
    const char* awaited; // the pointer in display pixels, as the library reports it
    const char* mapped;  // what pollMouse makes of it, in buffer pixels
};

TEST_F(OneMonitorTest, MouseMapsRealPointerMovesIntoBufferPixels) {
    const PointerCase windowed[] = {
        {480 + 959, 180 + 719, "959 719", "319 239"},
        {480, 180, "0 0", "0 0"},
        {480 + 500, 180 + 301, "500 301", "166 100"},
        {480 - 5, 180 + 10, "-5 10", "0 3"},
    };
    const PointerCase fullScreen[] = {
        {320, 60, "320 60", "0 0"},
        {1599, 1019, "1599 1019", "319 239"},
        {100, 500, "100 500", "0 110"},
        {1919, 1079, "1919 1079", "319 239"},
    };
    Driver driver(*server, {320, 240, 3, 0, false});
    const auto check = [&](const PointerCase& pointer) {
        expectMouse(driver, pointer.rootX, pointer.rootY, pointer.awaited, pointer.mapped);
    };
    std::for_each(std::begin(windowed), std::end(windowed), check);
    driver.run("toggleFullScreen 4");
    expectPlaced(driver, 4, {0, 0, 1920, 1080});
    std::for_each(std::begin(fullScreen), std::end(fullScreen), check);
}

struct GridCase {
    int width;
    int height;
    int spacingX;
    int spacingY;
    int columns; // lit pixel columns: 0, spacingX, ... (columns - 1) * spacingX
    int rows;    // lit pixel rows inside the buffer, the same way
};

TEST_F(OneMonitorTest, GridLightsExactlyItsColumnsAndRows) {
    const GridCase cases[] = {
        // Rows 0 ... 240: the last one lies just below the buffer.
        {320, 240, 16, 16, 20, 15},
        {320, 224, 10, 10, 32, 23},
        // Column 315 would fit, but there is no closing line at the right.
        {320, 224, 7, 50, 45, 5},
    };
    for (const GridCase& grid : cases) {
        SCOPED_TRACE(std::to_string(grid.width) + "x" + std::to_string(grid.height) + " grid " +
                     std::to_string(grid.spacingX) + "x" + std::to_string(grid.spacingY));
        Driver driver(*server, {grid.width, grid.height, 1, 0, false});
        driver.run("grid " + std::to_string(grid.spacingX) + " " + std::to_string(grid.spacingY));
        const Geometry area =
            driver.geometryOnceAt({800, (1080 - grid.height) / 2, grid.width, grid.height});
        const auto lit = [&](int index, int spacing, int count) {
            return index % spacing == 0 && index / spacing < count;
        };
        expectPixels(driver.client, area, [&](int x, int y) {
            const bool column = lit(x - area.x, grid.spacingX, grid.columns);
            const bool row = lit(y - area.y, grid.spacingY, grid.rows);
            return column || row ? white : black;
        });
    }
}

TEST_F(OneMonitorTest, GridWithASpacingOfZeroOrLessDrawsNothing) {
    Driver driver(*server, {320, 240, 1, 0, false});
    for (const char* command : {"grid 0 16", "grid 16 0", "grid -16 16", "grid 16 -16"}) {
        SCOPED_TRACE(command);
        driver.run(command);
        expectPixels(driver.client, {800, 420, 320, 240}, [](int, int) { return black; });
    }
}

// ---- Keep-in-front under a real EWMH window manager. ----

using WindowManagerTest = OnServer<oneMonitorWithWindowManager>;

// What the window manager has put around the window: _NET_FRAME_EXTENTS (left, right, top,
// bottom), empty while it has set none.
std::vector<long> frameExtents(XClient& client, WindowId window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> extents;
    if (XGetWindowProperty(client.connection(), window,
                           XInternAtom(client.connection(), "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data) {
        const long* values = reinterpret_cast<const long*>(data);
        extents.assign(values, values + count);
        XFree(data);
    }
    return extents;
}

TEST_F(WindowManagerTest, FullScreenWindowIsFramelessAndKeptAboveAndStaysAboveWhenWindowed) {
    Driver driver(*server, {320, 240, 2, 0, false});
    const auto above = [&] {
        const auto state = driver.client.atomProperty(driver.window, "_NET_WM_STATE");
        return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
    };
    // The window manager applies a frame change in its own time.
    const auto expectFrame = [&](bool framed) {
        std::vector<long> extents;
        const bool done = waitUntil(
            [&] {
                extents = frameExtents(driver.client, driver.window);
                return extents.size() == 4 && std::any_of(extents.begin(), extents.end(),
                                                          [](long e) { return e; }) == framed;
            },
            3s);
        EXPECT_TRUE(done) << "frame extents " << ::testing::PrintToString(extents);
    };
    expectFrame(true);
    EXPECT_FALSE(above());

    driver.run("toggleFullScreen -1");
    EXPECT_TRUE(waitUntil(above, 3s));
    expectFrame(false);
    // Placed once the frame is gone: the whole monitor, not shifted by the old frame.
    EXPECT_EQ(driver.geometryOnceAt({0, 0, 1920, 1080}), (Geometry{0, 0, 1920, 1080}));

    driver.run("toggleFullScreen -1");
    EXPECT_FALSE(driver.state().fullScreen);
    expectFrame(true);
    EXPECT_EQ(driver.geometryOnceAt({640, 300, 640, 480}), (Geometry{640, 300, 640, 480}));
    EXPECT_TRUE(above());
}

// ---- Two monitors: 1920x1080 at (0, 0) and 1280x1024 at (1920, 0). ----

using TwoMonitorTest = OnServer<twoMonitors>;

struct PositionCase {
    int x;
    int y;
    int found;   // what currentMonitor returns
    int current; // _currentMonitor afterwards
};

TEST_F(TwoMonitorTest, CurrentMonitorIsTheOneHoldingTheTopLeftCorner) {
    const PositionCase positions[] = {
        {1919, 500, 0, 0},
        {1920, 500, 1, 1},
        {-10, 5, 0, 1}, // on no monitor: 0, and the stored monitor stays
    };
    Driver driver(*server, {320, 240, 2, 0, false});
    for (const PositionCase& position : positions) {
        const std::string where = std::to_string(position.x) + " " + std::to_string(position.y);
        SCOPED_TRACE(where);
        driver.run("move " + where);
        driver.geometryOnceAt({position.x, position.y, 640, 480});
        EXPECT_NE(driver.run("currentMonitor")
                      .find("currentMonitor " + std::to_string(position.found) + "\n"),
                  std::string::npos);
        EXPECT_EQ(driver.state().monitor, position.current);
    }
    driver.run("setScale 2");
    EXPECT_EQ(driver.state().monitor, 0);
    expectPlaced(driver, 2, {640, 300, 640, 480});
}

TEST_F(TwoMonitorTest, ShowVideoAdaptersPrintsEveryMonitor) {
    Driver driver(*server, {320, 240, 2, 0, false});
    const std::string printed = driver.run("showVideoAdapters");
    EXPECT_EQ(printed.substr(0, printed.find("state ")), "- Adapter : 0\n"
                                                         "- pos X   : 0\n"
                                                         "- pos Y   : 0\n"
                                                         "- size W  : 1920\n"
                                                         "- size H  : 1080\n"
                                                         "- Adapter : 1\n"
                                                         "- pos X   : 1920\n"
                                                         "- pos Y   : 0\n"
                                                         "- size W  : 1280\n"
                                                         "- size H  : 1024\n");
}

// ---- Two monitors: 2560x1440 at (0, 0) and 1920x1080 at (2560, 0). With a 320x240 buffer the
// maxima are 6 (windowed 5) on monitor 0 and 4 (windowed 3) on monitor 1. ----

using LargeMonitorsTest = OnServer<twoLargeMonitors>;

struct SwitchCase {
    const char* name;
    bool fullScreen;
    int factor;          // on monitor 0 to begin with
    int onMonitor1;      // after moving to monitor 1
    int backOnMonitor0;  // after moving back
    int setMonitorScale; // the scale argument given to setMonitor, which must not matter
};

const Geometry largeMonitors[] = {{0, 0, 2560, 1440}, {2560, 0, 1920, 1080}};

// Where the window lies with `factor` on `monitor`: windowed, centred; fullscreen, all of it.
Geometry placement(const Geometry& monitor, const Setup& setup, bool fullScreen, int factor) {
    if (fullScreen)
        return monitor;
    const int width = setup.width * factor;
    const int height = setup.height * factor;
    return {monitor.x + (monitor.width - width) / 2, monitor.y + (monitor.height - height) / 2,
            width, height};
}

TEST_F(LargeMonitorsTest, MovingToTheOtherMonitorKeepsTheFactorOrItsMaximum) {
    const SwitchCase cases[] = {
        {"windowed at the maximum stays at the maximum", false, 5, 3, 5, 0},
        {"windowed factor that fits stays", false, 2, 2, 2, 9},
        {"windowed factor that does not fit is lowered", false, 4, 3, 5, 1},
        {"fullscreen at the maximum stays at the maximum", true, 6, 4, 6, -1},
        {"fullscreen factor that fits stays", true, 3, 3, 3, 6},
        {"fullscreen factor that does not fit is lowered", true, 5, 4, 6, 2},
    };
    Driver driver(*server, {320, 240, 2, 0, false});
    for (const SwitchCase& move : cases) {
        SCOPED_TRACE(move.name);
        const auto step = [&](const std::string& command, int monitor, int factor) {
            SCOPED_TRACE(command);
            driver.run(command);
            EXPECT_EQ(driver.state().monitor, monitor);
            expectPlaced(driver, factor,
                         placement(largeMonitors[monitor], driver.setup, move.fullScreen, factor));
        };
        const std::string scale = std::to_string(move.setMonitorScale);
        const std::pair<std::string, std::string> ways[] = {
            {"switchMonitor -1", "switchMonitor -1"},
            {"setMonitor 1 " + scale, "setMonitor 0 " + scale},
        };
        for (const auto& [there, back] : ways) {
            step("setWindow 0 " + std::to_string(move.fullScreen) + " " +
                     std::to_string(move.factor),
                 0, move.factor);
            step(there, 1, move.onMonitor1);
            step(back, 0, move.backOnMonitor0);
        }
    }
}

// ---- Two monitors, the second larger: 800x600 at (0, 0) and 1920x1080 at (800, 0). ----

using LargerSecondMonitorTest = OnServer<smallThenLargeMonitor>;

const Geometry smallThenLarge[] = {{0, 0, 800, 600}, {800, 0, 1920, 1080}};

struct LargerMonitorCase {
    const char* name;
    Setup setup;
    int atStart;    // the active mode's factor on monitor 0
    int onMonitor1; // after moving to monitor 1
    int toggled;    // the other mode's factor there
};

// Monitor 0 limits the factor the window starts with. The other mode keeps the factor it was
// given, for a monitor that can show it; and a factor shown as 1 because monitor 0's maximum is
// 0 is that monitor's maximum, so it grows to the larger monitor's.
TEST_F(LargerSecondMonitorTest, StartUpLimitsOnlyTheFactorTheWindowIsShownAt) {
    const LargerMonitorCase cases[] = {
        // 320x240: maximum 2 (windowed 1) on monitor 0, 4 (windowed 3) on monitor 1.
        {"fullscreen factor beyond monitor 0, starting windowed", {320, 240, 1, 4, false}, 1, 3, 4},
        {"windowed factor beyond monitor 0, starting fullscreen", {320, 240, 3, 1, true}, 1, 1, 3},
        // 450x300: windowed maximum 0 on monitor 0, 2 on monitor 1.
        {"windowed maximum of 0 on monitor 0", {450, 300, 0, 0, false}, 1, 2, 3},
        // 900x500: maximum 0 on monitor 0, 2 on monitor 1.
        {"fullscreen maximum of 0 on monitor 0", {900, 500, 1, 0, true}, 1, 2, 1},
    };
    for (const LargerMonitorCase& start : cases) {
        SCOPED_TRACE(start.name);
        Driver driver(*server, start.setup);
        const bool fullScreen = start.setup.fullScreen;
        const auto expectOn = [&](int monitor, bool inFullScreen, int factor) {
            EXPECT_EQ(driver.state().monitor, monitor);
            expectPlaced(driver, factor,
                         placement(smallThenLarge[monitor], start.setup, inFullScreen, factor));
            expectPatternShown(driver, smallThenLarge[monitor]);
        };
        driver.run("pattern");
        expectOn(0, fullScreen, start.atStart);
        driver.run("switchMonitor -1");
        expectOn(1, fullScreen, start.onMonitor1);
        driver.run("toggleFullScreen -1");
        expectOn(1, !fullScreen, start.toggled);
    }
}

} // namespace
