#include "Image.h"

#include <algorithm>
#include <fstream>

namespace zarvo::test {

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    return out << "rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

int Image::count(Rgb colour) const {
    return static_cast<int>(std::count(_pixels.begin(), _pixels.end(), colour));
}

void Image::savePpm(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << _width << " " << _height << "\n255\n";
    for (const Rgb& pixel : _pixels)
        out.put(pixel.r).put(pixel.g).put(pixel.b);
}

} // namespace zarvo::test
