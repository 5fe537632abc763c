#pragma once

// Running the demo for the gameplay, assignment and rendering tests, and reading its scene back
// from the pixels it presents.
#include "../pixel_bounds.h"
#include "Program.h"
#include "XClient.h"
#include "XServer.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ALLEGRO_FONT;

namespace zarvo::test {

// A settings file for a windowed demo shown at factor 1, so that window pixels are buffer
// pixels. The grid spacings are JSON numbers as written ("16", "16.9").
std::string demoConfig(int width, int height, const std::string& gridW = "16",
                       const std::string& gridH = "8");

// The real program in a sandbox of its own, started with `config` on `server`, its window
// found and focused and the pointer parked in the buffer's bottom-right corner (away from the
// scene) by the time the constructor returns. The destructor kills it if a test has not ended
// it. `launch` chooses the build (Linux by default) and its `environment` is added to `extra`.
class Demo {
public:
    Demo(const XServer& server, const std::string& config, const Environment& extra = {},
         const Launch& launch = {});

    Program& program() { return *_program; }
    Sandbox& sandbox() { return _sandbox; }
    XClient& client() { return _client; }
    WindowId window() const { return _window; }

    Image frame() { return _client.readPixels(_window); }
    // The first frame for which `accept` holds; fails the test, saves the last frame as
    // last-frame.ppm in the working directory and returns it when none does within `timeout`.
    Image frameWhere(const std::function<bool(const Image&)>& accept,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Moves the pointer to a buffer pixel.
    void pointAt(int x, int y);
    // Returns once `frames` more frames have been updated, each with the keys as they are now;
    // fails the test when they are not within a few seconds. The pointer is moved onto the
    // window's bottom-right corner first.
    void awaitFrames(int frames);
    // Moves the pointer to a window pixel where a buffer pixel starts and waits for the frame
    // that shows the cursor there: a frame whose update came after the move, and so after any
    // input given before it.
    Image showPointerAt(int x, int y, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Escape, then the exit status.
    int quit();
    // Starts the program again in the same sandbox once the last run has ended, and returns as
    // the constructor does.
    void restart();

private:
    void start();
    // The cursor image's black top-left pixel, beside a transparent one, stands at (x, y).
    static bool showsCursorAt(const Image& image, int x, int y);

    struct ConfiguredSandbox : Sandbox {
        explicit ConfiguredSandbox(const std::string& config) { writeConfig(config); }
    };

    ConfiguredSandbox _sandbox;
    Environment _environment;
    Launch _launch;
    std::optional<Program> _program;
    XClient _client;
    WindowId _window = 0;
};

// The demo lists player 0's controller in every frame whose update sees the left mouse button
// down: holds that button down, with the pointer where it is, until `program` has printed
// `frames` more listings, and tells whether it did within `timeout`. Each of those updates has
// read the keys as they were when the button went down, as the server sends the button's press
// after every key event sent before it (pad events come another way, and may be later).
bool awaitFrames(Program& program, XClient& client, int frames, std::chrono::milliseconds timeout);

// The scene's colours.
namespace colour {
const Rgb background{25, 70, 80};
const Rgb markerOutline{100, 210, 20};
const Rgb litLamp{255, 0, 0};
const Rgb darkLamp{0, 0, 0};
const Rgb promptBackground{0, 20, 40};
} // namespace colour

using Bounds = Box; // right and bottom included

// The smallest rectangle holding every pixel of `colour`; empty when there is none.
std::optional<Bounds> boundsOf(const Image& image, Rgb colour);

// The twelve graphs of the demo share three boxes, 480x100 buffer pixels each: the four position
// graphs (0 to 3), the direction graphs of the pad player (4, 6, 8, 10 for up, down, left,
// right) and those of the keyboard player (5, 7, 9, 11).
namespace scene {
const int boxLeft = 10;
const int boxRight = 490;
const int boxHeight = 100;
const int positionBoxTop = 250;
const int padBoxTop = 10;
const int keyboardBoxTop = 130;
const Rgb boxShade{10, 20, 20};
const int boxShadeAlpha = 50;

int boxTopOf(int graph);
// A curve is seen through the translucent backgrounds of the graphs drawn after it in its box.
Rgb curveColour(int graph);
// The end pixels of the scene's hairlines: the curves' right end, the corners of the boxes'
// frames and the grid lines' top ends (with the default grid). Renderers differ in whether a
// hairline lights the pixel it starts or ends on.
bool atHairlineEnd(int x, int y);
} // namespace scene

// A displacement in buffer pixels; also a pixel's position, as its displacement from the
// top-left corner.
struct Offset {
    int dx = 0;
    int dy = 0;

    bool operator==(const Offset& other) const { return dx == other.dx && dy == other.dy; }
    Offset operator-(const Offset& other) const { return {dx - other.dx, dy - other.dy}; }
};
std::ostream& operator<<(std::ostream& out, const Offset& offset);

// How far one marker stands from the other, read from the outline pixels of both. Valid while
// the other marker is where both stood in `together`, the frame in which they coincided.
Offset markerOffset(const Image& image, const Bounds& together);

// A direction graph records 80 for every frame its direction is pressed and 20 otherwise, so
// each run of presses shows as a raised plateau in its box. The columns where the curve of
// direction graph `graph` crosses the middle height of its box, from the left (newest).
std::vector<int> curveCrossings(const Image& image, int graph);
// The number of frames of the newest complete run of presses: the distance between its two
// crossings. 0 when no complete run is shown.
int newestPressRun(const Image& image, int graph);

// An image of one colour.
Image filledImage(int width, int height, Rgb colour);

// Text as the program draws it: Allegro, started in this process without a display, draws with
// the demo's font (data/Vedra.ttf at size 8) into memory, which matches the program's presented
// pixels to within 1 per channel.
class DemoFont {
public:
    DemoFont();
    ~DemoFont();
    DemoFont(const DemoFont&) = delete;
    DemoFont& operator=(const DemoFont&) = delete;

    // `base` with `text` drawn over it: at (x, y), with Allegro's text flags and colour.
    Image draw(const Image& base, const std::string& text, float x, float y, int flags,
               Rgb colour) const;

private:
    ALLEGRO_FONT* _font;
};

// True when the two images have the same size and every pixel pair is near().
bool nearImages(const Image& a, const Image& b, int tolerance = 2);

} // namespace zarvo::test
