// The web build, run in headless Chromium: its trace on the console and its end, keys, its
// picture against the Linux build's, the page filled on Space with the mouse mapped into it, a
// bad settings file, a gamepad through the browser's Gamepad API, the example games, and the
// notes the pages show.
// The page is the monitor: its size is set through the DevTools protocol. Chromium draws WebGL on
// the CPU here, a dozen or so frames per second, so every step waits for a frame that shows its
// effect, and movement is judged by frames, never by time.
#include "Browser.h"
#include "Demo.h"
#include "Trace.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

const std::filesystem::path webBuild = ZARVO_WEB_BUILD;
const int pageW = 1280;
const int pageH = 720;
const std::string programEnded = "The program has ended.";
// Generous: a frame takes a tenth of a second when the machine is idle, several times that when
// other builds run.
const auto frameTimeout = 60s;

// The demo's page served from a folder of its own: the build's page and program, and the
// repository's data/ packed as the build packs it, with `config` as the settings file.
class ServedDemo {
public:
    explicit ServedDemo(const std::string& config) {
        for (const char* file : {"index.html", "zarvo.js", "zarvo.wasm"})
            std::filesystem::create_symlink(webBuild / file, _folder.path() / file);
        Sandbox sandbox;
        sandbox.writeConfig(config);
        Process::Options packing;
        packing.command = {"python3",
                           "/usr/share/emscripten/tools/file_packager.py",
                           "zarvo.data",
                           "--preload",
                           (sandbox.directory() / "data").string() + "@data",
                           "--js-output=zarvo.data.js"};
        packing.workingDirectory = _folder.path();
        packing.errorFile = _folder.path() / "packing.log";
        Process packer(packing);
        if (!packer.waitForExit(60s) || packer.exitStatus() != 0)
            throw std::runtime_error("cannot pack data/:\n" + fileTail(packing.errorFile));
        _server = std::make_unique<StaticServer>(_folder.path());
    }

    std::string url() const { return _server->url("index.html"); }

private:
    TempDirectory _folder{"zarvo-web"};
    std::unique_ptr<StaticServer> _server;
};

// A page of the web build in a browser of its own, `width` x `height` CSS pixels (the monitor
// the program sees), opened once `scriptBeforeLoad` is set to run before the page's own.
class Page {
public:
    Page(const std::string& url, const std::string& scriptBeforeLoad = "", int width = pageW,
         int height = pageH) {
        browser.setSize(width, height, width, height);
        if (!scriptBeforeLoad.empty())
            browser.addScriptBeforeLoad(scriptBeforeLoad);
        browser.open(url);
    }

    // Whether the program has started: the demo prints its last start-up line, a game on the
    // engine-owned frame has its frames called; false as soon as the page says what keeps it
    // from running.
    bool started() {
        // The line may start with the space that ends the line before it.
        const auto running = [&] {
            return trace().find("- init ZarvoEngine OK !") != std::string::npos ||
                   browser.evaluate("Module.framesRunning === true") == true;
        };
        waitUntil([&] { return running() || !status().empty(); }, frameTimeout, 100ms);
        return running();
    }
    // The line the page shows its user; empty while all is well.
    std::string status() {
        return browser.evaluate("document.getElementById('status').textContent");
    }
    // The text the page shows its player, as read from its document (hidden lines left out).
    std::string shownText() { return browser.evaluate("document.body.innerText.trim()"); }
    // Where the program's canvas lies on the page.
    Box canvas() { return box("canvas"); }
    // Where the page's element of that id lies.
    Box box(const std::string& id) {
        const nlohmann::json rect =
            browser.evaluate("(() => { const r = document.getElementById('" + id +
                             "').getBoundingClientRect();"
                             "return [r.left, r.top, r.right, r.bottom]; })()");
        const auto pixel = [&](int i) {
            return static_cast<int>(std::lround(rect[i].get<double>()));
        };
        return {pixel(0), pixel(1), pixel(2) - 1, pixel(3) - 1};
    }
    // The first screenshot of the page for which `accept` holds; fails the test, saves the last
    // one as last-page.ppm and returns it when none does within `timeout`.
    Image pageWhere(const std::function<bool(const Image&)>& accept,
                    std::chrono::milliseconds timeout = frameTimeout) {
        Image image;
        const bool found = waitUntil(
            [&] {
                image = browser.screenshot();
                return accept(image);
            },
            timeout, 0ms);
        EXPECT_TRUE(found) << "the page showed no such picture; the last is in last-page.ppm\n"
                           << browser.diagnostics();
        if (!found)
            image.savePpm("last-page.ppm");
        return image;
    }
    // The same for the canvas's pixels, one per buffer pixel (the windowed factor 1).
    Image frameWhere(const std::function<bool(const Image&)>& accept,
                     std::chrono::milliseconds timeout = frameTimeout) {
        const Box area = canvas();
        return crop(pageWhere([&](const Image& page) { return accept(crop(page, area)); }, timeout),
                    area);
    }
    // Moves the mouse to a page point and waits for a screenshot that shows the cursor image's
    // black top-left pixel, beside a clear one, there: a frame updated after the move.
    Image showPointerAt(int x, int y) {
        browser.moveMouse(x + 0.5, y + 0.5);
        const Rgb black{0, 0, 0};
        return pageWhere([&](const Image& page) {
            return page.at(x, y) == black && page.at(x - 1, y) != black;
        });
    }
    // Escape, held until the page says that the program has ended: on a busy machine a short
    // press can fall between two frames' polls.
    bool quit() {
        browser.keyDown(webkey::escape);
        const bool ended = waitUntil([&] { return status() == programEnded; }, frameTimeout);
        browser.keyUp(webkey::escape);
        return ended;
    }
    // The console's lines joined with line breaks: the program's standard output.
    std::string trace() {
        std::string text;
        for (const std::string& line : browser.consoleLog())
            text += (text.empty() ? "" : "\n") + line;
        return text;
    }

    static Image crop(const Image& page, const Box& area) {
        Image part(area.right - area.left + 1, area.bottom - area.top + 1);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                part.set(x, y, page.at(area.left + x, area.top + y));
        return part;
    }

    Browser browser;
};

// The demo's page with the given settings, started and the pointer parked on the canvas's
// bottom-right pixel, away from the scene (the mouse starts at buffer pixel (0, 0)).
class DemoPage : public Page {
public:
    explicit DemoPage(const std::string& config, const std::string& scriptBeforeLoad = "")
        : DemoPage(std::make_unique<ServedDemo>(config), scriptBeforeLoad) {}

private:
    DemoPage(std::unique_ptr<ServedDemo> served, const std::string& scriptBeforeLoad)
        : Page(served->url(), scriptBeforeLoad), _served(std::move(served)) {
        if (!started())
            throw std::runtime_error("the demo did not start:\n" + trace() + "\n" +
                                     browser.diagnostics());
        const Box area = canvas();
        showPointerAt(area.right, area.bottom);
    }

    std::unique_ptr<ServedDemo> _served;
};

// A pad for the Gamepad API, present before the program starts (navigator.getGamepads, and its
// gamepadconnected event), named "Stand-in pad"; its axes set through
// window.standInPad.move(axis, value), its buttons through window.standInPad.press(button, down).
std::string standInPad(const std::string& mapping, int axes, int buttons) {
    return R"(
(() => {
    const buttons = Array.from({length: )" +
           std::to_string(buttons) + R"(}, () => ({pressed: false, touched: false, value: 0}));
    const pad = {id: 'Stand-in pad', index: 0, connected: true, mapping: ')" +
           mapping + R"(',
                 timestamp: performance.now(), axes: new Array()" +
           std::to_string(axes) + R"().fill(0), buttons};
    navigator.getGamepads = () => [pad, null, null, null];
    window.standInPad = {
        move(axis, value) {
            pad.axes[axis] = value;
            pad.timestamp = performance.now();
        },
        press(button, down) {
            pad.buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
            pad.timestamp = performance.now();
        }
    };
    const connected = new Event('gamepadconnected');
    connected.gamepad = pad;
    window.dispatchEvent(connected);
})();
)";
}

// As Chromium on Linux shows a pad it has no standard layout for: its axes in the device's order
// (left stick, right stick, then the d-pad as axes 4 and 5, -1 for up), fifteen buttons.
const std::string padWithoutLayout = standInPad("", 6, 15);
const int dpadVertical = 5;
// In the browser's standard mapping: two sticks, the d-pad as buttons 12 to 15.
const std::string standardPad = standInPad("standard", 4, 17);
const int standardDpadUp = 12;

// Records when the page first draws with WebGL, for the start-up time.
const std::string firstDrawClock = R"(
for (const context of [WebGLRenderingContext, WebGL2RenderingContext])
    for (const name of ['drawArrays', 'drawElements']) {
        const draw = context.prototype[name];
        context.prototype[name] = function (...args) {
            if (window.firstDraw === undefined)
                window.firstDraw = performance.now();
            return draw.apply(this, args);
        };
    }
)";

// For the report (no test of a duration): when a page started with firstDrawClock first drew, and
// what it downloaded, as the page measures them.
void reportStartUp(Page& page, const std::string& what) {
    const nlohmann::json measures = page.browser.evaluate(
        "(() => { const loaded = performance.getEntriesByType('navigation')[0];"
        "const files = [loaded, ...performance.getEntriesByType('resource')];"
        "return {firstDraw: window.firstDraw, load: loaded.loadEventEnd,"
        "bytes: files.reduce((sum, file) => sum + file.decodedBodySize, 0),"
        "files: files.map(file => file.name.split('/').pop() + ' ' + file.decodedBodySize)}; })()");
    std::cout << what << ": first frame drawn " << measures["firstDraw"] << " ms after navigation, "
              << measures["firstDraw"].get<double>() - measures["load"].get<double>()
              << " ms after the load event; downloaded " << measures["bytes"]
              << " bytes: " << measures["files"] << "\n";
}

TEST(WebTest, TracesAsOnLinuxAndEndsOnEscapeKeepingTheLastPicture) {
    ServedDemo served(readFile(std::filesystem::path(ZARVO_SOURCE_DIR) / "data/config.json"));
    Page page(served.url(), firstDrawClock);
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    const Image running =
        page.frameWhere([](const Image& frame) { return frame.count(colour::background) > 0; });
    EXPECT_EQ(page.status(), "");

    reportStartUp(page, "the demo");

    ASSERT_TRUE(page.quit()) << page.trace();
    EXPECT_TRUE(
        waitUntil([&] { return page.trace() == demoStartUpTrace(0) + demoShutdownTrace; }, 10s))
        << page.trace();
    // The last frame stays on the page.
    const Image ended = page.browser.screenshot();
    EXPECT_GT(ended.count(colour::background), running.count(colour::background) / 2);
}

TEST(WebTest, ASettingsFileWithoutAKeyGivesItsLineOnTheConsoleAndOnThePage) {
    ServedDemo served(R"({"fullscreen": false, "height": 300, "scaleWin": 1, "scaleFull": 0,
                          "gridW": 16, "gridH": 16})");
    Page page(served.url());
    const std::string line = "- Bad settings in data/config.json : "
                             "[json.exception.out_of_range.403] key 'width' not found !";
    const std::string expected =
        demoConstructionTrace + demoLoadLine + line + "\n" + demoFailedStartEnd;
    EXPECT_TRUE(waitUntil([&] { return page.trace() == expected; }, frameTimeout))
        << page.trace() << "\n"
        << page.browser.diagnostics();
    EXPECT_EQ(page.status(), line);
}

// The keyboard moves each player's marker one pixel per frame: the distance it moved is the
// number of frames its direction graph recorded a press.
struct KeyCase {
    const char* name;
    WebKey key;
    int upGraph; // the graph of the player's up presses
};

void PrintTo(const KeyCase& keyCase, std::ostream* out) {
    *out << keyCase.name;
}

const KeyCase keyCases[] = {{"UpArrowMovesTheKeyboardPlayer", webkey::up, 5},
                            {"ZMovesThePadPlayer", webkey::z, 4}};

class WebKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(WebKeysTest, OnePixelPerFrameRecordedInTheDirectionGraph) {
    // Wide enough for the markers, in its centre, to stay clear of the graph boxes.
    DemoPage page(demoConfig(1280, 240));
    const auto outline = [](const Image& image) { return boundsOf(image, colour::markerOutline); };
    const std::optional<Bounds> together =
        outline(page.frameWhere([&](const Image& image) { return outline(image).has_value(); }));
    ASSERT_TRUE(together);

    page.browser.keyDown(GetParam().key);
    page.frameWhere([&](const Image& image) { return markerOffset(image, *together).dy <= -10; });
    page.browser.keyUp(GetParam().key);
    const int graph = GetParam().upGraph;
    const Image after =
        page.frameWhere([&](const Image& image) { return newestPressRun(image, graph) > 0; });
    EXPECT_EQ(markerOffset(after, *together), (Offset{0, -newestPressRun(after, graph)}));
    EXPECT_TRUE(page.quit());
}

INSTANTIATE_TEST_SUITE_P(Keys, WebKeysTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return info.param.name; });

TEST(WebTest, AStandInGamepadsDpadMovesThePadPlayer) {
    DemoPage page(demoConfig(1280, 240), padWithoutLayout);
    EXPECT_NE(page.trace().find("Num of Joystick : 1\n"), std::string::npos) << page.trace();
    const auto outline = [](const Image& image) { return boundsOf(image, colour::markerOutline); };
    const std::optional<Bounds> together =
        outline(page.frameWhere([&](const Image& image) { return outline(image).has_value(); }));
    ASSERT_TRUE(together);

    const auto dpad = [&](int value) {
        page.browser.evaluate("standInPad.move(" + std::to_string(dpadVertical) + ", " +
                              std::to_string(value) + ")");
    };
    dpad(-1);
    page.frameWhere([&](const Image& image) { return markerOffset(image, *together).dy <= -10; });
    dpad(0);
    const Image after =
        page.frameWhere([&](const Image& image) { return newestPressRun(image, 4) > 0; });
    EXPECT_EQ(markerOffset(after, *together), (Offset{0, -newestPressRun(after, 4)}));
    EXPECT_TRUE(page.quit());
}

// A buffer that fits the page twice: the windowed canvas at factor 1 in the page's middle, and
// the page filled at factor 2 with borders of 40 and 8 pixels. The scene fits in it whole: the
// position graphs' box ends at row 350.
const int bufferW = 600;
const int bufferH = 352;
const int fullScale = 2;
const int borderX = (pageW - bufferW * fullScale) / 2;
const int borderY = (pageH - bufferH * fullScale) / 2;

TEST(WebTest, SpaceFillsThePageWithBlackBordersAndTheMouseIsMappedAtThatFactor) {
    DemoPage page(demoConfig(bufferW, bufferH));
    const Box windowed{(pageW - bufferW) / 2, (pageH - bufferH) / 2, (pageW + bufferW) / 2 - 1,
                       (pageH + bufferH) / 2 - 1};
    const auto showsCanvasAt = [&](const Box& expected) {
        const Box area = page.canvas();
        return area.left == expected.left && area.top == expected.top &&
               area.right == expected.right && area.bottom == expected.bottom;
    };
    ASSERT_TRUE(showsCanvasAt(windowed));

    page.browser.keyDown(webkey::space);
    EXPECT_TRUE(waitUntil(
        [&] {
            return showsCanvasAt({0, 0, pageW - 1, pageH - 1});
        },
        frameTimeout));
    page.browser.keyUp(webkey::space);
    // A buffer pixel is a fullScale-sided square; the pointer is mapped back into the buffer,
    // where the cursor image's black top-left pixel then stands.
    const int left = borderX + 550 * fullScale;
    const int top = borderY + 250 * fullScale;
    const Image frame = page.showPointerAt(left, top);
    const Rgb black{0, 0, 0};
    EXPECT_EQ(frame.at(left + fullScale - 1, top + fullScale - 1), black);
    EXPECT_NE(frame.at(left + fullScale, top), black) << "the cursor's second pixel is clear";
    EXPECT_NE(frame.at(left, top - 1), black);
    const Box borders[] = {{0, 0, pageW - 1, borderY - 1},
                           {0, pageH - borderY, pageW - 1, pageH - 1},
                           {0, 0, borderX - 1, pageH - 1},
                           {pageW - borderX, 0, pageW - 1, pageH - 1}};
    for (const Box& border : borders)
        EXPECT_FALSE(extent(
            frame, [&](Rgb pixel) { return pixel != black; }, border))
            << "border " << border.left << "," << border.top;
    // Left of the graph boxes and between two of them, clear of the grid's lines.
    EXPECT_EQ(frame.at(borderX + 5 * fullScale, borderY + 121 * fullScale), colour::background);

    // Space again: back to the canvas in the page's middle. The pointer moves first, so that a
    // frame has seen the release before the next press.
    page.showPointerAt(left + fullScale, top);
    page.browser.keyDown(webkey::space);
    EXPECT_TRUE(waitUntil([&] { return showsCanvasAt(windowed); }, frameTimeout));
    page.browser.keyUp(webkey::space);
    EXPECT_TRUE(page.quit());
}

// Once the graphs hold a sample for every column the picture no longer depends on how many
// frames have passed: the keyboard player's direction graphs, flat at 20 in their box (the last
// one drawn over the others), then reach the box's right end. The row is either side of the
// curve's height, depending on how the renderer rasterises it.
bool graphsAreFull(const Image& buffer) {
    const int flatRow = scene::keyboardBoxTop + scene::boxHeight - 20;
    const int x = scene::boxRight - 2;
    return near(buffer.at(x, flatRow), scene::curveColour(11)) ||
           near(buffer.at(x, flatRow - 1), scene::curveColour(11));
}

// The frame counter's value is the one thing that differs from frame to frame: painted black.
Image withoutFrameCounter(Image buffer) {
    for (int y = 0; y < 16; ++y)
        for (int x = buffer.width() - 64; x < buffer.width(); ++x)
            buffer.set(x, y, {0, 0, 0});
    return buffer;
}

// How the browser's WebGL (SwiftShader in headless Chromium) and Mesa's OpenGL may draw the same
// scene differently:
// - a translucent colour's blend is rounded differently: at most 2 apart in a channel (the
//   glyphs' smoothed edges);
// - a hairline's first or last pixel is lit by one and not the other;
// - the markers' outline, a ring one pixel wide made of thin triangles: where a triangle's edge
//   passes within a hair of a pixel's centre, the rasterisers' different sub-pixel precision
//   puts the pixel on different sides. The markers stand together in the buffer's centre.
enum class Difference { none, blendRounding, hairlineEnd, markerOutline, unexplained };

bool onMarkerOutline(int x, int y) {
    const float radiusX = 48, radiusY = 24;
    const float dx = (x + 0.5f - bufferW / 2) / radiusX, dy = (y + 0.5f - bufferH / 2) / radiusY;
    return std::abs(std::hypot(dx, dy) - 1) < 1.5f / radiusY;
}

Difference differenceAt(const Image& web, const Image& linux, int x, int y) {
    const Rgb shown = web.at(x, y), expected = linux.at(x, y);
    if (shown == expected)
        return Difference::none;
    if (near(shown, expected, 2))
        return Difference::blendRounding;
    if (scene::atHairlineEnd(x, y))
        return Difference::hairlineEnd;
    if ((shown == colour::markerOutline || expected == colour::markerOutline) &&
        onMarkerOutline(x, y))
        return Difference::markerOutline;
    return Difference::unexplained;
}

TEST(WebTest, PictureIsTheLinuxBuildsButForHowBlendsAndHairlinesAreRasterised) {
    // Both with the pointer on the buffer's bottom-right pixel.
    const auto settled = 180s;
    Image linux;
    {
        const auto server = XServer::startXvfb();
        Demo demo(*server, demoConfig(bufferW, bufferH));
        linux = withoutFrameCounter(demo.frameWhere(graphsAreFull, settled));
        EXPECT_EQ(demo.quit(), 0);
    }
    Image web;
    {
        DemoPage page(demoConfig(bufferW, bufferH));
        web = withoutFrameCounter(page.frameWhere(graphsAreFull, settled));
        EXPECT_TRUE(page.quit());
    }
    ASSERT_EQ(web.width(), linux.width());
    ASSERT_EQ(web.height(), linux.height());
    std::map<Difference, int> counts;
    std::ostringstream unexplained;
    for (int y = 0; y < bufferH; ++y)
        for (int x = 0; x < bufferW; ++x) {
            const Difference difference = differenceAt(web, linux, x, y);
            if (difference == Difference::unexplained && counts[difference] < 20)
                unexplained << "(" << x << ", " << y << ") is " << web.at(x, y) << ", "
                            << linux.at(x, y) << " on Linux\n";
            ++counts[difference];
        }
    std::cout << counts[Difference::blendRounding] << " blends rounded apart, "
              << counts[Difference::hairlineEnd] << " hairline ends, "
              << counts[Difference::markerOutline] << " pixels of the markers' outline\n";
    EXPECT_EQ(counts[Difference::unexplained], 0) << unexplained.str();
    if (counts[Difference::unexplained] > 0) {
        web.savePpm("web-buffer.ppm");
        linux.savePpm("linux-buffer.ppm");
    }
}

// Pong's left paddle held up by the W key, or by the d-pad of a pad in the browser's standard
// mapping, which pong lays out by position.
struct PongCase {
    std::string name;
    std::string scriptBeforeLoad;
    std::function<void(Browser&, bool)> holdUp;
};

const PongCase pongCases[] = {
    {"WKey", "",
     [](Browser& browser, bool down) {
         down ? browser.keyDown(webkey::w) : browser.keyUp(webkey::w);
     }},
    {"StandardPadsDpad", standardPad,
     [](Browser& browser, bool down) {
         browser.evaluate("standInPad.press(" + std::to_string(standardDpadUp) + ", " +
                          (down ? "true" : "false") + ")");
     }},
};

// The top edge of pong's left paddle, in the canvas's left quarter (the score is drawn in its
// colour too); -1 while none is shown.
int leftPaddleTop(const Image& frame) {
    const Rgb leftPaddle{0, 200, 255};
    const auto paddle = extent(
        frame, [&](Rgb pixel) { return pixel == leftPaddle; },
        Box{0, 0, frame.width() / 4, frame.height() - 1});
    return paddle ? paddle->top : -1;
}

// Holds an input of pong's left paddle until the paddle has gone up.
void holdLeftPaddleUp(Page& page, const std::function<void(bool)>& hold) {
    const int before = leftPaddleTop(
        page.frameWhere([&](const Image& frame) { return leftPaddleTop(frame) >= 0; }));
    hold(true);
    page.frameWhere([&](const Image& frame) {
        const int now = leftPaddleTop(frame);
        return now >= 0 && now < before;
    });
    hold(false);
}

class WebPongTest : public ::testing::TestWithParam<PongCase> {};

TEST_P(WebPongTest, LeftPaddleGoesUp) {
    StaticServer server(webBuild);
    Page page(server.url("examples/pong/index.html"), firstDrawClock + GetParam().scriptBeforeLoad);
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    holdLeftPaddleUp(page, [&](bool down) { GetParam().holdUp(page.browser, down); });
    reportStartUp(page, "pong");
    EXPECT_TRUE(page.quit()) << page.trace();
}

INSTANTIATE_TEST_SUITE_P(Pong, WebPongTest, ::testing::ValuesIn(pongCases),
                         [](const auto& info) { return info.param.name; });

// catch, the guide's game, as a page built from a folder of its own against the engine's installed
// web package, served from its package's .zip unpacked into a folder of its own: the arrow keys
// move its paddle, and Escape ends the game and the page says so. Its console stays empty: the
// engine's lines are off.
TEST(WebCatchTest, TheArrowKeysMoveThePaddleAndEscapeEndsTheGame) {
    StaticServer server(CROSS_EXAMPLE_BUILDS "/web-catch-packages/zip");
    Page page(server.url("index.html"), firstDrawClock);
    // catch prints nothing: its window is there once the canvas has its size, 320x180 at
    // factor 2.
    ASSERT_TRUE(waitUntil(
        [&] {
            const Box canvas = page.canvas();
            return canvas.right - canvas.left + 1 == 640 && canvas.bottom - canvas.top + 1 == 360;
        },
        frameTimeout, 100ms))
        << page.browser.diagnostics();
    const Rgb paddle{0, 200, 255};
    const auto paddleLeft = [&](const Image& frame) {
        const auto shown = extent(
            frame, [&](Rgb pixel) { return pixel == paddle; },
            Box{0, 0, frame.width() - 1, frame.height() - 1});
        return shown ? shown->left : -1;
    };
    const int before =
        paddleLeft(page.frameWhere([&](const Image& frame) { return paddleLeft(frame) >= 0; }));
    page.browser.keyDown(webkey::left);
    page.frameWhere([&](const Image& frame) {
        const int now = paddleLeft(frame);
        return now >= 0 && now < before;
    });
    page.browser.keyUp(webkey::left);
    reportStartUp(page, "catch");
    EXPECT_TRUE(page.quit()) << page.trace();
    EXPECT_EQ(page.trace(), "");
}

// pong's attract mode's recording, made on Linux, replayed by the page (its arguments in its
// address) to its end: the same final state as on Linux and under Wine.
TEST(WebPongReplayTest, ARecordingMadeOnLinuxEndsInTheSameState) {
    StaticServer server(webBuild);
    Page page(server.url("examples/pong/index.html") + "?arg=--replay&arg=data/attract.zrec");
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    ASSERT_TRUE(waitUntil([&] { return page.status() == programEnded; }, 120s, 100ms))
        << page.trace();
    const std::string trace = page.trace();
    const std::size_t line = trace.rfind("pong: score");
    ASSERT_NE(line, std::string::npos) << trace;
    EXPECT_EQ(trace.substr(line, trace.find('\n', line) - line), pongAttractFinalState);
}

// The platformer's recorded run, made on Linux, replayed by its page: the map, the sheets and the
// recording read from the page's data, the same coins taken and the same final state as on Linux
// and under Wine.
TEST(WebPlatformerReplayTest, ARecordingMadeOnLinuxEndsInTheSameState) {
    StaticServer server(webBuild);
    Page page(server.url("examples/platformer/index.html") + "?arg=--replay&arg=data/demo.zrec");
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    ASSERT_TRUE(waitUntil([&] { return page.status() == programEnded; }, 120s, 100ms))
        << page.trace();
    const std::string trace = page.trace();
    EXPECT_NE(trace.find("platformer: coin 4 of 18\n"), std::string::npos) << trace;
    const std::size_t line = trace.rfind("platformer: at");
    ASSERT_NE(line, std::string::npos) << trace;
    EXPECT_EQ(trace.substr(line, trace.find('\n', line) - line), platformerDemoFinalState);
}

// F1 rebinds the left paddle to I and K; pong saves the binding in the player's folder, which the
// page keeps in its IndexedDB: after a reload, I moves the paddle.
TEST(WebPongBindingsTest, ARebindOutlivesAReload) {
    StaticServer server(webBuild);
    const std::string url = server.url("examples/pong/index.html");
    Page page(url);
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    const auto tap = [&](const WebKey& key) {
        page.browser.keyDown(key);
        page.browser.keyUp(key);
    };
    const Rgb promptBand{0, 0, 0};
    tap(webkey::f1);
    page.frameWhere([&](const Image& frame) { return frame.count(promptBand) > 0; });
    tap(webkey::i);
    tap(webkey::k);
    page.frameWhere([&](const Image& frame) { return frame.count(promptBand) == 0; });
    // Once pong's own write to the storage is done, as a second one after it is.
    page.browser.evaluate("new Promise(resolve => Module.FS.syncfs(false, resolve))");

    page.browser.open(url);
    ASSERT_TRUE(page.started()) << page.trace();
    holdLeftPaddleUp(page, [&](bool down) {
        down ? page.browser.keyDown(webkey::i) : page.browser.keyUp(webkey::i);
    });
    EXPECT_TRUE(page.quit()) << page.trace();
}

// The note a program puts on its page (zarvo_web_page's NOTE), shown as written while it runs:
// pong's says that online play is the desktop's; the plain game's is markup, shown as text; the
// demo's page and the other examples' show no text.
struct NoteCase {
    const char* name;
    const char* page;
    const char* note;
};

void PrintTo(const NoteCase& noteCase, std::ostream* out) {
    *out << noteCase.name;
}

const NoteCase noteCases[] = {
    {"Pong", "examples/pong/index.html",
     "Online play (pong --host / --join) is a desktop feature: a browser has no UDP."},
    {"PlainGame", "tests/programs/plain_game/index.html",
     "A note is text: <b>bold</b> &amp; <script> stay as written."},
    {"Demo", "index.html", ""},
    {"Catch", "examples/catch/index.html", ""},
    {"Platformer", "examples/platformer/index.html", ""},
};

class WebPageNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(WebPageNoteTest, ThePageShowsItsProgramsNoteAlone) {
    StaticServer server(webBuild);
    Page page(server.url(GetParam().page));
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    EXPECT_EQ(page.shownText(), GetParam().note);
    if (*GetParam().note == '\0')
        return;
    // Seen: below the canvas, drawn over the page's black.
    const Box note = page.box("note");
    EXPECT_GT(note.top, page.canvas().bottom);
    const Image shown = Page::crop(page.browser.screenshot(), note);
    EXPECT_LT(shown.count(Rgb{0, 0, 0}), shown.width() * shown.height());
}

INSTANTIATE_TEST_SUITE_P(Notes, WebPageNoteTest, ::testing::ValuesIn(noteCases),
                         [](const auto& info) { return info.param.name; });

// A game that names none of the engine's parts, as a page without data: it draws its shapes, and
// its text in the built-in font, and Escape ends it.
TEST(WebPlainGameTest, AGameNamingNoPartDrawsAndEnds) {
    StaticServer server(webBuild);
    Page page(server.url("tests/programs/plain_game/index.html"), firstDrawClock);
    ASSERT_TRUE(page.started()) << page.trace() << "\n" << page.browser.diagnostics();
    const Rgb rectangle{255, 120, 0};
    const Rgb circle{0, 200, 255};
    const Rgb text{220, 220, 220};
    page.frameWhere([&](const Image& frame) {
        return frame.count(rectangle) > 0 && frame.count(circle) > 0 && frame.count(text) > 0;
    });
    reportStartUp(page, "plain game");
    EXPECT_TRUE(page.quit()) << page.trace();
}

// pong, on the engine-owned frame, is called by the browser frame by frame: its page carries no
// ASYNCIFY runtime, which the demo's blocking loop needs.
TEST(WebBuildTest, OnlyTheDemoIsLinkedWithAsyncify) {
    const auto asyncified = [](const std::string& script) {
        return readFile(webBuild / script).find("Asyncify") != std::string::npos;
    };
    EXPECT_FALSE(asyncified("examples/pong/pong.js"));
    EXPECT_TRUE(asyncified("zarvo.js"));
}

// Each example's page, all its files as a static host serves them, is at most 1.5 MB: what a
// player waits for before the game starts.
TEST(WebBuildTest, EachExamplesPageIsAtMostOneAndAHalfMegabytes) {
    for (const std::string game : {"pong", "catch", "platformer"}) {
        const std::filesystem::path folder = webBuild / "examples" / game;
        std::uintmax_t bytes = 0;
        for (const std::string& file : {std::string("index.html"), game + ".js", game + ".wasm",
                                        game + ".data", game + ".data.js"})
            bytes += std::filesystem::file_size(folder / file);
        EXPECT_LE(bytes, 1'500'000u) << game;
    }
}

} // namespace
