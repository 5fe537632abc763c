#pragma once

#include "Image.h"

#include <string>

namespace zarvo::test {

// The last line of `output` that starts with `start`, without its line end; "" when none does.
std::string lastLine(const std::string& output, const std::string& start);

// Where pong's ball is in a picture of its window: the first white pixel, row by row, as
// y * width + x (nothing else of pong is white outside its attract mode); -1 when none is.
int pongBall(const Image& picture);

} // namespace zarvo::test
