/*
 * Scans a search area of an image pixel by pixel and returns the smallest box around the pixels
 * that a predicate accepts.
 */
#pragma once

#include "Image.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace zarvo::test {

// Inclusive pixel bounds.
struct Box {
    int left;
    int top;
    int right;
    int bottom;
};

// The bounds of the pixels inside `within` that satisfy `matches`; empty when none does.
inline std::optional<Box> extent(const Image& image, const std::function<bool(Rgb)>& matches,
                                 Box within) {
    std::optional<Box> found;
    for (int y = std::max(within.top, 0); y <= std::min(within.bottom, image.height() - 1); ++y)
        for (int x = std::max(within.left, 0); x <= std::min(within.right, image.width() - 1); ++x)
            if (matches(image.at(x, y))) {
                // The first match seeds a one-pixel box, which later ones can only widen: matches
                // at (5, 2) and then (3, 4) give left 3, top 2, right 5, bottom 4.
                if (!found)
                    found = Box{x, y, x, y};
                found->left = std::min(found->left, x);
                found->right = std::max(found->right, x);
                found->top = std::min(found->top, y);
                found->bottom = std::max(found->bottom, y);
            }
    return found;
}

} // namespace zarvo::test
