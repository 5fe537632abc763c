/*
 * Advances the scene one update at a time and turns recorded samples into drawable points.
 * Scene::update moves the markers from the held keys, then feeds presses and positions to the
 * graphs as percentages. Graph::curve rebuilds its polyline from the stored samples on request, so
 * drawing never alters them.
 */
#include "peer_scene.h"

#include <cmath>

namespace bench {

namespace {

// The demo's direction graphs record 80 for a pressed direction and 20 otherwise.
constexpr float PRESSED = 80;
constexpr float RELEASED = 20;

// For each direction: the step it makes, and the first of the two graphs (one per player).
const struct {
    float Marker::*position;
    float step;
    int firstGraph;
} STEERING[DIRECTIONS] = {
    {&Marker::y, -1, 4},
    {&Marker::y, +1, 6},
    {&Marker::x, -1, 8},
    {&Marker::x, +1, 10},
};

// The whole comes first: percent(200, 50) is 25.
float percent(float whole, float part) {
    return 100 * part / whole;
}

} // namespace

std::vector<Point> ellipse(float rx, float ry, int segments) {
    std::vector<Point> points;
    for (int i = 0; i <= segments; ++i) {
        // The modulo brings the last point back to angle 0, so it equals the first exactly,
        // without rounding error from 2 pi.
        const float angle = 2 * static_cast<float>(M_PI) * (i % segments) / segments;
        points.push_back({rx * std::cos(angle), ry * std::sin(angle)});
    }
    return points;
}

Point Marker::lamp(int direction) const {
    // Ordered as Direction; y grows downwards, so UP is negative.
    const Point offsets[DIRECTIONS] = {
        {0, -MARKER_RY}, {0, MARKER_RY}, {-MARKER_RX, 0}, {MARKER_RX, 0}};
    return {x + offsets[direction].x, y + offsets[direction].y};
}

Graph::Graph(const char* name, float x, float y, float zoomX, Rgba colour)
    : name(name), x(x), y(y), zoomX(zoomX), colour(colour) {}

void Graph::add(float value) {
    // Drops the oldest sample once the width is full: 240 samples at zoomX 2, 480 at zoomX 1.
    if (_values.size() * zoomX >= WIDTH)
        _values.pop_back();
    _values.push_front(percent(HEIGHT, value));
}

// The returned reference is to a reused buffer that the next call overwrites. It is empty below
// two samples, which make no line.
const std::vector<Point>& Graph::curve() {
    _curve.clear();
    if (_values.size() < 2)
        return _curve;
    float time = 1;
    for (float value : _values) {
        const Point point{x + time * zoomX, bottom() - value};
        const std::size_t size = _curve.size();
        // A third point at the same height replaces the second, so samples 20, 20, 20, 80 give
        // three points: both ends of the flat stretch, then the 80.
        if (size >= 2 && _curve[size - 2].y == point.y && _curve[size - 1].y == point.y)
            _curve.back() = point;
        else
            _curve.push_back(point);
        ++time;
    }
    return _curve;
}

Scene::Scene(int width, int height)
    : width(width), height(height), markers{{{"0 : GamePad", width / 2.0f, height / 2.0f, {}},
                                             {"1 : Keyboard", width / 2.0f, height / 2.0f, {}}}} {
    // The order is fixed by the indices in update and STEERING: 0 to 3 hold positions, then come
    // pairs per direction, so player 1's LEFT is 8 + 1, "K LEFT".
    graphs = {
        {"GamePad X", 10, 250, 2, JOY},  {"GamePad Y", 10, 250, 2, JOY},
        {"Keyboard X", 10, 250, 2, KEY}, {"Keyboard Y", 10, 250, 2, KEY},
        {"G UP", 10, 10, 1, JOY},        {"K UP", 10, 130, 1, KEY},
        {"G DOWN", 10, 10, 1, JOY},      {"K DOWN", 10, 130, 1, KEY},
        {"G LEFT", 10, 10, 1, JOY},      {"K LEFT", 10, 130, 1, KEY},
        {"G RIGHT", 10, 10, 1, JOY},     {"K RIGHT", 10, 130, 1, KEY},
    };
}

void Scene::update(const std::array<Held, 2>& held) {
    for (std::size_t player = 0; player < markers.size(); ++player) {
        Marker& marker = markers[player];
        marker.lamps = held[player];
        for (int direction = 0; direction < DIRECTIONS; ++direction) {
            const auto& steering = STEERING[direction];
            if (held[player][direction]) {
                float& position = marker.*steering.position;
                const float limit = steering.position == &Marker::x ? width : height;
                // Only the edge ahead blocks a step, so a marker at 0 can still move away from it.
                if (steering.step < 0 ? position > 0 : position < limit)
                    position += steering.step;
            }
            // Records the key, not the movement: a marker stopped at an edge still logs a press.
            graphs[steering.firstGraph + player].add(held[player][direction] ? PRESSED : RELEASED);
        }
    }
    graphs[0].add(percent(height, markers[0].y));
    graphs[1].add(percent(width, markers[0].x));
    graphs[2].add(percent(height, markers[1].y));
    graphs[3].add(percent(width, markers[1].x));
}

} // namespace bench
