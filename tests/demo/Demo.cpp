#include "Demo.h"

#include "Settings.h"
#include "Wait.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Last: Xlib's macros clash with GoogleTest's headers.
#include <X11/keysym.h>

using namespace zarvo;

using namespace std::chrono_literals;

namespace zarvo::test {

std::string demoConfig(int width, int height, const std::string& gridW, const std::string& gridH) {
    return settingsText({{"width", std::to_string(width)},
                         {"height", std::to_string(height)},
                         {"scaleWin", "1"},
                         {"gridW", gridW},
                         {"gridH", gridH}});
}

Demo::Demo(const XServer& server, const std::string& config, const Environment& extra,
           const Launch& launch)
    : _sandbox(config), _environment(combined(server.environment(), extra)), _launch(launch),
      _client(server.display()) {
    start();
}

void Demo::restart() {
    _program.reset();
    start();
}

void Demo::start() {
    const Launch& launch = _launch;
    _program.emplace(_sandbox, _environment, launch);
    if (launch.printsWhileRunning && !_program->waitForOutput("- init ZarvoEngine OK !\n", 20s))
        throw std::runtime_error("the demo did not start:\n" + _program->output() +
                                 _program->errorOutput());
    // Under Wine the window stands for the start-up line: 3 to 5 s on an idle machine.
    _window = _client.waitForWindow(_program->pid(), launch.printsWhileRunning ? 10s : 60s);
    _client.focus(_window);
    // The cursor image has a black top-left pixel beside a transparent one: the cursor, and
    // so the crosshair, have left the pointer's first place (wherever the server had it) once
    // the corner shows that pair over the drawn scene (not over a window still black). The
    // corner is taken from each frame: under Wine the window takes its size after it shows.
    frameWhere(
        [&](const Image& image) {
            const int cornerX = image.width() - 1;
            const int cornerY = image.height() - 1;
            if (showsCursorAt(image, cornerX, cornerY))
                return true;
            pointAt(cornerX, cornerY);
            return false;
        },
        launch.printsWhileRunning ? 5s : 20s);
}

bool Demo::showsCursorAt(const Image& image, int x, int y) {
    const Rgb black{0, 0, 0};
    // A window that has not taken the expected size yet shows no such pixel.
    return x >= 1 && x < image.width() && y >= 0 && y < image.height() && image.at(x, y) == black &&
           image.at(x - 1, y) != black;
}

Image Demo::showPointerAt(int x, int y, std::chrono::milliseconds timeout) {
    pointAt(x, y);
    return frameWhere([&](const Image& image) { return showsCursorAt(image, x, y); }, timeout);
}

Image Demo::frameWhere(const std::function<bool(const Image&)>& accept,
                       std::chrono::milliseconds timeout) {
    Image image;
    const bool found = waitUntil(
        [&] {
            image = frame();
            return accept(image);
        },
        timeout, 20ms);
    EXPECT_TRUE(found) << "no such frame was shown; the last one is saved as last-frame.ppm";
    if (!found)
        image.savePpm("last-frame.ppm");
    return image;
}

void Demo::pointAt(int x, int y) {
    const Geometry area = _client.geometry(_window);
    _client.moveTo(area.x + x, area.y + y);
}

void Demo::awaitFrames(int frames) {
    const Geometry area = _client.geometry(_window);
    pointAt(area.width - 1, area.height - 1);
    EXPECT_TRUE(zarvo::test::awaitFrames(*_program, _client, frames, 10s))
        << "fewer than " << frames << " frames were updated";
}

int Demo::quit() {
    // Held down until the program has ended: on a busy machine, or under Wine, a short press
    // can fall between two frames' polls.
    _client.keyDown(XK_Escape);
    const int status = _program->wait();
    _client.keyUp(XK_Escape);
    return status;
}

bool awaitFrames(Program& program, XClient& client, int frames, std::chrono::milliseconds timeout) {
    const std::string listing = "*** show Controller *** \n";
    const std::size_t listed = program.timesPrinted(listing);
    client.buttonDown(1);
    const bool updated =
        waitUntil([&] { return program.timesPrinted(listing) >= listed + frames; }, timeout);
    client.buttonUp(1);
    return updated;
}

std::optional<Bounds> boundsOf(const Image& image, Rgb colour) {
    return extent(image, [colour](Rgb pixel) { return pixel == colour; },
                  {0, 0, image.width() - 1, image.height() - 1});
}

std::ostream& operator<<(std::ostream& out, const Offset& offset) {
    return out << "(" << offset.dx << ", " << offset.dy << ")";
}

// Both markers have the same outline. With one of them where both stood, each side of the
// outlines' common bounds moves only when the other one sticks out there, by its displacement.
Offset markerOffset(const Image& image, const Bounds& together) {
    const std::optional<Bounds> both = boundsOf(image, colour::markerOutline);
    if (!both)
        throw std::runtime_error("no marker outline in the frame");
    return {(both->left - together.left) + (both->right - together.right),
            (both->top - together.top) + (both->bottom - together.bottom)};
}

namespace scene {

int boxTopOf(int graph) {
    if (graph < 4)
        return positionBoxTop;
    return graph % 2 == 0 ? padBoxTop : keyboardBoxTop;
}

Rgb curveColour(int graph) {
    const bool padPlayer = graph < 2 || (graph >= 4 && graph % 2 == 0);
    Rgb seen = padPlayer ? Rgb{0, 250, 250} : Rgb{250, 250, 0};
    const int drawnLaterInBox = graph < 4 ? 3 - graph : (11 - graph) / 2;
    for (int layer = 0; layer < drawnLaterInBox; ++layer)
        seen = blendOver(seen, boxShade, boxShadeAlpha);
    return seen;
}

bool atHairlineEnd(int x, int y) {
    const int gridW = 16;
    if ((y == 0 && x % gridW == 0) || x == boxRight - 1)
        return true;
    for (int top : {padBoxTop, keyboardBoxTop, positionBoxTop})
        if ((x == boxLeft || x == boxRight) && (y == top - 2 || y == top + boxHeight + 1))
            return true;
    return false;
}

} // namespace scene

std::vector<int> curveCrossings(const Image& image, int graph) {
    std::vector<int> columns;
    const int middle = scene::boxTopOf(graph) + scene::boxHeight / 2;
    const Rgb curve = scene::curveColour(graph);
    for (int x = scene::boxLeft; x <= scene::boxRight; ++x)
        if (near(image.at(x, middle), curve))
            columns.push_back(x);
    return columns;
}

int newestPressRun(const Image& image, int graph) {
    const std::vector<int> columns = curveCrossings(image, graph);
    return columns.size() < 2 ? 0 : columns[1] - columns[0];
}

Image filledImage(int width, int height, Rgb colour) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, colour);
    return image;
}

DemoFont::DemoFont() {
    if (!al_init() || !al_init_font_addon() || !al_init_ttf_addon())
        throw std::runtime_error("Allegro's font addons do not start");
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    _font = al_load_font(ZARVO_SOURCE_DIR "/data/Vedra.ttf", 8, 0);
    if (!_font)
        throw std::runtime_error("cannot load the demo's font");
}

DemoFont::~DemoFont() {
    al_destroy_font(_font);
}

Image DemoFont::draw(const Image& base, const std::string& text, float x, float y, int flags,
                     Rgb colour) const {
    ALLEGRO_BITMAP* canvas = al_create_bitmap(base.width(), base.height());
    al_set_target_bitmap(canvas);
    for (int row = 0; row < base.height(); ++row)
        for (int column = 0; column < base.width(); ++column) {
            const Rgb pixel = base.at(column, row);
            al_put_pixel(column, row, al_map_rgb(pixel.r, pixel.g, pixel.b));
        }
    al_draw_text(_font, al_map_rgb(colour.r, colour.g, colour.b), x, y, flags, text.c_str());
    Image drawn(base.width(), base.height());
    for (int row = 0; row < base.height(); ++row)
        for (int column = 0; column < base.width(); ++column) {
            Rgb pixel;
            al_unmap_rgb(al_get_pixel(canvas, column, row), &pixel.r, &pixel.g, &pixel.b);
            drawn.set(column, row, pixel);
        }
    al_set_target_bitmap(nullptr);
    al_destroy_bitmap(canvas);
    return drawn;
}

bool nearImages(const Image& a, const Image& b, int tolerance) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!near(a.at(x, y), b.at(x, y), tolerance))
                return false;
    return true;
}

} // namespace zarvo::test
