#ifndef ZARVO_CAMERA_H
#define ZARVO_CAMERA_H

#include <zarvo/Collision.h>

#include <allegro5/allegro.h>

namespace zarvo {

// A view the buffer's size onto a larger world: where the buffer's top left corner is in world
// pixels. The position is kept exact, and everything drawn through the camera is offset by it
// rounded to whole pixels (left(), top()), so pixel art scrolls a whole pixel at a time and never
// shimmers. A plain value: a game keeps it in its state, copies it, saves it.
class Camera {
public:
    Camera() = default;
    Camera(int viewWidth, int viewHeight) : _viewWidth(viewWidth), _viewHeight(viewHeight) {}

    // Keeps the view inside `world` from now on (a map's bounds()); a world narrower or lower
    // than the view is centred in it on that axis.
    void setBounds(const Rect& world);
    void clearBounds() { _bounded = false; }

    // Puts the view's top left corner at (x, y), within the bounds.
    void moveTo(float x, float y);
    // Puts the view's centre at (x, y), within the bounds.
    void centreOn(float x, float y) { moveTo(x - _viewWidth / 2.0f, y - _viewHeight / 2.0f); }
    // Moves the view just enough to keep `target`'s centre inside a dead zone of that size
    // centred in the view: 0 by 0 keeps the target centred, a larger zone lets it move a little
    // before the view scrolls.
    void follow(const Rect& target, float deadZoneWidth = 0, float deadZoneHeight = 0);

    // The exact position, as moved.
    float x() const { return _x; }
    float y() const { return _y; }
    int viewWidth() const { return _viewWidth; }
    int viewHeight() const { return _viewHeight; }
    // The position drawn with: whole buffer pixels.
    int left() const;
    int top() const;
    // The world's rectangle in view, at the position drawn with.
    Rect view() const {
        return {float(left()), float(top()), float(_viewWidth), float(_viewHeight)};
    }

    // A world point's place in the buffer, and a buffer pixel's place in the world (the mouse:
    // toWorldX(input.mouseX())).
    float toBufferX(float worldX) const { return worldX - left(); }
    float toBufferY(float worldY) const { return worldY - top(); }
    float toWorldX(float bufferX) const { return bufferX + left(); }
    float toWorldY(float bufferY) const { return bufferY + top(); }

    // The transform that draws world coordinates into the buffer: a translation by whole
    // pixels, to compose with or use as it is (al_use_transform).
    ALLEGRO_TRANSFORM transform() const;

private:
    // `position` kept within bounds of `size` from `low` for a view `viewSize` long.
    static float clamp(float position, float low, float size, int viewSize);

    float _x = 0;
    float _y = 0;
    int _viewWidth = 0;
    int _viewHeight = 0;
    bool _bounded = false;
    Rect _bounds;
};

} // namespace zarvo

#endif
