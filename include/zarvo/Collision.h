#ifndef ZARVO_COLLISION_H
#define ZARVO_COLLISION_H

#include <string>

namespace zarvo {

class TileMap;

// A rectangle in world pixels. Float, since a platformer moves its bodies by fractions of a pixel
// each step (a fall starting at a tenth of a pixel a step): whole numbers would lose the
// fractions or make every game keep its own. Drawing snaps to whole pixels (Camera).
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    bool contains(float px, float py) const {
        return px >= x && px < right() && py >= y && py < bottom();
    }
};

// Whether the two share some area: rectangles that only touch along an edge do not overlap.
bool overlaps(const Rect& a, const Rect& b);

// What a move stopped against.
struct Touched {
    bool floor = false;
    bool ceiling = false;
    bool wallLeft = false;
    bool wallRight = false;

    bool any() const { return floor || ceiling || wallLeft || wallRight; }
};

// Moves `box` by (dx, dy) through the tiles of `layer` in `map` whose properties hold
// `solidProperty` as true: first along x, then along y, each stopping flush against the first
// solid tile in the way, however far the move (no tile is passed through). Says what it stopped
// against. Outside the map nothing is solid. The box's edges are taken to a thousandth of a
// pixel, so that a box resting on a floor stays on it whatever the rounding of its size.
Touched moveThroughTiles(const TileMap& map, const std::string& layer,
                         const std::string& solidProperty, Rect& box, float dx, float dy);

} // namespace zarvo

#endif
