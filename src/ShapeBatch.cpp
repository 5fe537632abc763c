#include <zarvo/ShapeBatch.h>

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// The scale of the current transform as the primitives addon estimates it (the determinant of
// its 2D part, with the projection's, over the target's size), in the addon's own arithmetic:
// the number of points on an ellipse depends on it, and a product that rounds the other way can
// change that number.
float addonScale() {
    const auto determinant = [](const ALLEGRO_TRANSFORM* t) {
        return std::fabs(static_cast<double>(t->m[0][0] * t->m[1][1] - t->m[0][1] * t->m[1][0]));
    };
    float scaleSquared = static_cast<float>(determinant(al_get_current_transform()));
    if (ALLEGRO_BITMAP* target = al_get_target_bitmap())
        scaleSquared *= determinant(al_get_current_projection_transform()) *
                        al_get_bitmap_width(target) * al_get_bitmap_height(target) / 4.0f;
    return std::sqrt(scaleSquared);
}

ALLEGRO_VERTEX vertex(float x, float y, ALLEGRO_COLOR colour) {
    return {x, y, 0, 0, 0, colour};
}

} // namespace

int ShapeBatch::ellipsePoints(float rx, float ry) {
    return static_cast<int>(ALLEGRO_PRIM_QUALITY * std::sqrt(addonScale() * (rx + ry) / 2.0f));
}

void ShapeBatch::hold(ALLEGRO_PRIM_TYPE kind) {
    if (kind != _kind && !_vertices.empty())
        draw();
    _kind = kind;
}

void ShapeBatch::addFan(const ALLEGRO_VERTEX* vertices, int count) {
    for (int i = 2; i < count; ++i)
        _vertices.insert(_vertices.end(), {vertices[0], vertices[i - 1], vertices[i]});
}

void ShapeBatch::addStrip(const ALLEGRO_VERTEX* vertices, int count) {
    // Every other triangle of a strip is turned; the renderer fills it the same either way.
    for (int i = 2; i < count; ++i)
        _vertices.insert(_vertices.end(), {vertices[i - 2], vertices[i - 1], vertices[i]});
}

void ShapeBatch::filledRectangle(float x1, float y1, float x2, float y2, ALLEGRO_COLOR colour) {
    hold(ALLEGRO_PRIM_TRIANGLE_LIST);
    const ALLEGRO_VERTEX corners[] = {vertex(x1, y1, colour), vertex(x1, y2, colour),
                                      vertex(x2, y2, colour), vertex(x2, y1, colour)};
    addFan(corners, 4);
}

void ShapeBatch::filledEllipse(float cx, float cy, float rx, float ry, ALLEGRO_COLOR colour) {
    int points = ellipsePoints(rx, ry);
    if (points < 2)
        return;
    points = std::min(points, ALLEGRO_VERTEX_CACHE_SIZE - 1);
    hold(ALLEGRO_PRIM_TRIANGLE_LIST);
    _arc.assign(points + 1, vertex(cx, cy, colour));
    al_calculate_arc(&_arc[1].x, sizeof(ALLEGRO_VERTEX), cx, cy, rx, ry, 0, ALLEGRO_PI * 2, 0,
                     points);
    addFan(_arc.data(), points + 1);
}

void ShapeBatch::ellipse(float cx, float cy, float rx, float ry, ALLEGRO_COLOR colour,
                         float thickness) {
    int points = ellipsePoints(rx, ry);
    if (points < 2 || thickness <= 0)
        return;
    points = std::min(points, (ALLEGRO_VERTEX_CACHE_SIZE - 1) / 2);
    hold(ALLEGRO_PRIM_TRIANGLE_LIST);
    _arc.assign(2 * points, vertex(cx, cy, colour));
    al_calculate_arc(&_arc[0].x, sizeof(ALLEGRO_VERTEX), cx, cy, rx, ry, 0, ALLEGRO_PI * 2,
                     thickness, points);
    addStrip(_arc.data(), 2 * points);
}

void ShapeBatch::line(float x1, float y1, float x2, float y2, ALLEGRO_COLOR colour,
                      float thickness) {
    if (thickness <= 0) {
        hold(ALLEGRO_PRIM_LINE_LIST);
        _vertices.insert(_vertices.end(), {vertex(x1, y1, colour), vertex(x2, y2, colour)});
        return;
    }
    const float length = std::hypot(x2 - x1, y2 - y1);
    if (length == 0)
        return;
    hold(ALLEGRO_PRIM_TRIANGLE_LIST);
    const float tx = 0.5f * thickness * (y2 - y1) / length;
    const float ty = 0.5f * thickness * -(x2 - x1) / length;
    const ALLEGRO_VERTEX corners[] = {
        vertex(x1 + tx, y1 + ty, colour), vertex(x1 - tx, y1 - ty, colour),
        vertex(x2 - tx, y2 - ty, colour), vertex(x2 + tx, y2 + ty, colour)};
    addFan(corners, 4);
}

void ShapeBatch::draw() {
    if (_vertices.empty())
        return;
    // Bitmaps held until now lie under these shapes: they go first.
    if (al_is_bitmap_drawing_held()) {
        al_hold_bitmap_drawing(false);
        al_hold_bitmap_drawing(true);
    }
    al_draw_prim(_vertices.data(), nullptr, nullptr, 0, static_cast<int>(_vertices.size()), _kind);
    _vertices.clear();
}

} // namespace zarvo
