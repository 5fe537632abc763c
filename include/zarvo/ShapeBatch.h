#ifndef ZARVO_SHAPE_BATCH_H
#define ZARVO_SHAPE_BATCH_H

#include <allegro5/allegro_primitives.h>

#include <vector>

namespace zarvo {

// Shapes gathered for as few draw calls as their kinds allow: filled shapes, outlines and thick
// lines as one triangle list, hairlines as one line list. Each shape gets the vertices the
// primitives addon's function of the same name gives it, so it lights the same pixels; later
// shapes blend over earlier ones as separate calls would. A shape of the other kind draws what
// is held first, so the order holds. draw() draws the shapes with the blender, the transform and
// the target of that moment, after any bitmaps held until then (al_hold_bitmap_drawing), and
// empties the batch: whatever else goes over held shapes waits for it.
class ShapeBatch {
public:
    void filledRectangle(float x1, float y1, float x2, float y2, ALLEGRO_COLOR colour);
    void filledEllipse(float cx, float cy, float rx, float ry, ALLEGRO_COLOR colour);
    void filledCircle(float cx, float cy, float r, ALLEGRO_COLOR colour) {
        filledEllipse(cx, cy, r, r, colour);
    }
    // As al_draw_ellipse, of a thickness above 0.
    void ellipse(float cx, float cy, float rx, float ry, ALLEGRO_COLOR colour, float thickness);
    // As al_draw_line: a hairline where `thickness` is 0 or less.
    void line(float x1, float y1, float x2, float y2, ALLEGRO_COLOR colour, float thickness);
    void draw();
    // The shapes held, as vertices of kind(): for shapes that never change, made once into a
    // vertex buffer (al_create_vertex_buffer) and drawn from it every frame.
    const std::vector<ALLEGRO_VERTEX>& vertices() const { return _vertices; }
    ALLEGRO_PRIM_TYPE kind() const { return _kind; }

private:
    void hold(ALLEGRO_PRIM_TYPE kind);
    // The triangles of a fan or a strip of the addon, as a list.
    void addFan(const ALLEGRO_VERTEX* vertices, int count);
    void addStrip(const ALLEGRO_VERTEX* vertices, int count);
    // How many points the addon puts on an ellipse's outline at the current transform.
    static int ellipsePoints(float rx, float ry);

    std::vector<ALLEGRO_VERTEX> _vertices;
    ALLEGRO_PRIM_TYPE _kind = ALLEGRO_PRIM_TRIANGLE_LIST;
    // The outline of the latest ellipse, kept so that adding one allocates nothing.
    std::vector<ALLEGRO_VERTEX> _arc;
};

} // namespace zarvo

#endif
