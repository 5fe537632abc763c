#ifndef ZARVO_SCALE_H
#define ZARVO_SCALE_H

#include <algorithm>

namespace zarvo {

// How many times a buffer fits a monitor in both directions, in whole numbers.
inline int fitsOn(int monitorW, int monitorH, int screenW, int screenH) {
    return std::min(monitorW / screenW, monitorH / screenH);
}

// The whole-number factor a presentation mode shows for a requested one, on a monitor where the
// buffer fits `fits` times in both directions. The mode's largest factor is `fits` in fullscreen
// and one less in a window. A request of 0 asks for the largest, -1 for the mode's `stored`
// factor (a stored 0 again meaning the largest); either, and any larger request, is limited to
// the largest. A factor below 1 cannot be shown (an empty view, a division by zero in the mouse
// mapping): it arises from a monitor too small for the buffer or a negative factor, and shows as 1.
inline int scaleFor(int requested, int stored, int fits, bool fullScreen) {
    const int largest = fullScreen ? fits : fits - 1;
    int scale = requested == -1 ? stored : requested;
    if (scale == 0 || scale > largest)
        scale = largest;
    return std::max(scale, 1);
}

} // namespace zarvo

#endif
