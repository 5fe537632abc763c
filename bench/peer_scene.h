// The demo's scene as the peer programs keep it, apart from drawing: the two markers steered by
// the demo's keys, the twelve graphs fed as the demo feeds them, and each curve as the points of
// one polyline. Each peer draws it with its own library, in the demo's order and colours.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace bench {

struct Rgba {
    std::uint8_t r, g, b, a;
};

// The demo's colours, as it passes them to its library (not premultiplied).
constexpr Rgba BACKGROUND{25, 70, 80, 255};
constexpr Rgba GRID{30, 40, 50, 50};
constexpr Rgba GRAPH_BACKGROUND{10, 20, 20, 50};
constexpr Rgba GRAPH_FRAME{10, 10, 0, 250};
constexpr Rgba JOY{0, 250, 250, 255};
constexpr Rgba KEY{250, 250, 0, 255};
constexpr Rgba CHAIN{250, 10, 10, 25};
constexpr Rgba CHAIN_BACK{250, 10, 100, 25};
constexpr Rgba MARKER_FILL{40, 40, 20, 150};
constexpr Rgba MARKER_OUTLINE{100, 210, 20, 255};
constexpr Rgba MARKER_NAME{200, 150, 80, 255};
constexpr Rgba LAMP_LIT{255, 0, 0, 255};
constexpr Rgba LAMP_DARK{0, 0, 0, 255};
constexpr Rgba COUNTER{205, 200, 200, 255};
constexpr Rgba CROSSHAIR{55, 125, 100, 25};

const char* const FONT_FILE = "data/Vedra.ttf";
const char* const CURSOR_FILE = "data/mouse_cursor.png";
constexpr int FONT_PIXELS = 8;

// A marker's ellipse and lamps, and the segments the demo's library gives them at this size.
constexpr float MARKER_RX = 48;
constexpr float MARKER_RY = 24;
constexpr int MARKER_SEGMENTS = 60;
constexpr float LAMP_RADIUS = 4;
constexpr int LAMP_SEGMENTS = 20;

struct Point {
    float x, y;
};

// The `segments` points of an ellipse around (0, 0), the first one repeated at the end.
std::vector<Point> ellipse(float rx, float ry, int segments);

enum Direction { UP, DOWN, LEFT, RIGHT, DIRECTIONS };
using Held = std::array<bool, DIRECTIONS>;

struct Marker {
    std::string name; // as the demo draws it: "0 : GamePad"
    float x;
    float y;
    Held lamps;

    // Where the lamp of `direction` stands.
    Point lamp(int direction) const;
};

// A scrolling line chart: the newest sample enters at the left.
class Graph {
public:
    Graph(const char* name, float x, float y, float zoomX, Rgba colour);

    void add(float percent);
    float newest() const { return _values.empty() ? 0 : _values.front(); }
    float bottom() const { return y + HEIGHT; }
    // The curve's points, the newest on the left; the inner points of a flat stretch are left out,
    // as the demo leaves them out (the polyline lights the same pixels).
    const std::vector<Point>& curve();

    static constexpr float WIDTH = 480;
    static constexpr float HEIGHT = 100;
    const char* name;
    float x;
    float y;
    float zoomX;
    Rgba colour;

private:
    std::deque<float> _values;
    std::vector<Point> _curve;
};

class Scene {
public:
    Scene(int width, int height);

    // One update of the demo: each marker moves one pixel per direction held on its player's keys,
    // within the buffer, and the graphs record the presses and the new positions.
    void update(const std::array<Held, 2>& held);

    int width;
    int height;
    std::array<Marker, 2> markers;
    std::vector<Graph> graphs;
};

} // namespace bench
