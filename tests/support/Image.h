#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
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

private:
    int _width = 0;
    int _height = 0;
    std::vector<Rgb> _pixels;
};

} // namespace zarvo::test
