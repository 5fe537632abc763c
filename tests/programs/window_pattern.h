#pragma once

// The picture the window driver puts in its buffer when asked for a pattern: every pixel of a
// buffer up to 2048 by 4096 gets its own colour, none of them black, so that a test can tell from
// a screen pixel which buffer pixel it shows.
struct PatternColour {
    int r;
    int g;
    int b;
};

inline PatternColour patternColour(int x, int y) {
    return {x % 256, y % 256, 128 + x / 256 + 8 * (y / 256)};
}
