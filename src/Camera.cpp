/*
 * Keeps the top left corner of a view on a larger world and turns it into a drawing transform.
 * Both follow and setBounds go through moveTo, which applies the bounds once they are set. The
 * position stays fractional and is rounded only when read.
 */
#include <zarvo/Camera.h>

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

int wholePixel(float position) {
    return static_cast<int>(std::floor(position + 0.5f));
}

} // namespace

float Camera::clamp(float position, float low, float size, int viewSize) {
    // A world smaller than the view is centred: 200 wide in a view of 320 gives low - 60. This
    // also keeps std::clamp's upper limit from falling below its lower one.
    if (size <= viewSize)
        return low + (size - viewSize) / 2;
    return std::clamp(position, low, low + size - viewSize);
}

void Camera::setBounds(const Rect& world) {
    _bounds = world;
    _bounded = true;
    moveTo(_x, _y);
}

void Camera::moveTo(float x, float y) {
    _x = _bounded ? clamp(x, _bounds.x, _bounds.width, _viewWidth) : x;
    _y = _bounded ? clamp(y, _bounds.y, _bounds.height, _viewHeight) : y;
}

void Camera::follow(const Rect& target, float deadZoneWidth, float deadZoneHeight) {
    const float centreX = target.x + target.width / 2;
    const float centreY = target.y + target.height / 2;
    const float zoneLeft = _x + (_viewWidth - deadZoneWidth) / 2;
    const float zoneTop = _y + (_viewHeight - deadZoneHeight) / 2;
    // Moves just far enough to bring the centre back to the zone's edge: with the zone from 110 to
    // 210, a centre at 250 adds 40, one at 150 nothing.
    const float x = _x + std::min(centreX - zoneLeft, 0.0f) +
                    std::max(centreX - (zoneLeft + deadZoneWidth), 0.0f);
    const float y = _y + std::min(centreY - zoneTop, 0.0f) +
                    std::max(centreY - (zoneTop + deadZoneHeight), 0.0f);
    moveTo(x, y);
}

int Camera::left() const {
    return wholePixel(_x);
}
int Camera::top() const {
    return wholePixel(_y);
}

ALLEGRO_TRANSFORM Camera::transform() const {
    ALLEGRO_TRANSFORM moved;
    al_identity_transform(&moved);
    al_translate_transform(&moved, float(-left()), float(-top()));
    return moved;
}

} // namespace zarvo
