#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zarvo::test {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// The pixel Allegro's default blending gives for rgba(colour, alpha) drawn over `below`:
// the colour as given plus what shows through.
Rgb blendOver(Rgb below, Rgb colour, int alpha);
// No channel more than `tolerance` apart.
bool near(Rgb a, Rgb b, int tolerance = 2);

// Pixels read back from the X server, row by row from the top left.
class Image {
public:
    Image() = default;
    Image(int width, int height) : _width(width), _height(height), _pixels(width * height) {}

    int width() const { return _width; }
    int height() const { return _height; }
    Rgb at(int x, int y) const { return _pixels.at(y * _width + x); }
    void set(int x, int y, Rgb colour) { _pixels.at(y * _width + x) = colour; }
    int count(Rgb colour) const;
    // Saves as binary PPM, for looking at a failing case.
    void savePpm(const std::filesystem::path& path) const;
    // Saves as an 8-bit RGB PNG; throws when it cannot.
    void savePng(const std::filesystem::path& path) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgb> _pixels;
};

// The pixels of a PNG file's content, alpha dropped; throws when they cannot be read.
Image decodePng(const std::string& bytes);

// Reads pixels with `read` until every one has the colour `expected` gives for its position plus
// (`left`, `top`), as a program shows its frames some time after it drew them; then fails naming
// the first pixel that has not, at that position. An empty image never matches.
void expectPixelsBecome(const std::function<Image()>& read,
                        const std::function<Rgb(int x, int y)>& expected, int left = 0,
                        int top = 0);

} // namespace zarvo::test
