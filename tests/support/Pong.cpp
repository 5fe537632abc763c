/*
 * Picks out of pong's printed text and window picture the values that tests compare.
 */
#include "Pong.h"

namespace zarvo::test {

std::string lastLine(const std::string& output, const std::string& start) {
    // Searches backwards and accepts a match only at the start of the text or after a newline. A
    // match at 0 ends the search, as at - 1 would wrap around.
    for (std::size_t at = output.rfind(start); at != std::string::npos;
         at = at == 0 ? std::string::npos : output.rfind(start, at - 1))
        if (at == 0 || output[at - 1] == '\n')
            return output.substr(at, output.find('\n', at) - at);
    return "";
}

int pongBall(const Image& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.at(x, y) == Rgb{255, 255, 255})
                return y * picture.width() + x;
    return -1;
}

} // namespace zarvo::test
