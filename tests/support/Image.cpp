/*
 * Holds the colour arithmetic and picture handling behind pixel checks: computing a blended
 * colour, comparing colours, converting pictures to and from PNG, and waiting for a picture to
 * turn out as expected. Pixels lie row by row without padding, and both the PNG code and the index
 * arithmetic rely on that layout. Failed PNG work throws, whereas a picture that never matches is
 * recorded as a test failure.
 */
#include "Image.h"

#include "Wait.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace zarvo::test {

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    // Without the casts the stream would print each std::uint8_t as a character rather than a
    // number.
    return out << "rgb(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ")";
}

Rgb blendOver(Rgb below, Rgb colour, int alpha) {
    const auto channel = [alpha](int under, int over) {
        // `over` is not scaled by alpha, so the sum can pass 255 and is capped. Adding 127 rounds
        // the division to the nearest value: under 200, over 100 and alpha 128 give (200 * 127 +
        // 127) / 255 = 100, so 200 in all. At alpha 255 nothing of `under` is left.
        return static_cast<std::uint8_t>(std::min(255, over + (under * (255 - alpha) + 127) / 255));
    };
    return {channel(below.r, colour.r), channel(below.g, colour.g), channel(below.b, colour.b)};
}

bool near(Rgb a, Rgb b, int tolerance) {
    // The channels are promoted to int before the subtraction, so a negative difference does not
    // wrap.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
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

void Image::savePng(const std::filesystem::path& path) const {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(_width);
    png.height = static_cast<png_uint_32>(_height);
    png.format = PNG_FORMAT_RGB;
    static_assert(sizeof(Rgb) == 3, "the pixels are written as they lie in memory");
    // The zeros ask for no conversion to 8 bits, as the data has that depth already, and for rows
    // that follow each other without padding.
    if (!png_image_write_to_file(&png, path.c_str(), 0, _pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + png.message);
}

// Read as RGBA so that libpng changes no colour (without alpha it would compose in linear
// light); alpha is dropped.
Image decodePng(const std::string& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("PNG: ") + png.message);
    // The format must be set after the header is read and before the buffer is sized, because
    // PNG_IMAGE_SIZE works from the format, width and height in `png`.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG: ") + png.message);
    Image image(png.width, png.height);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Four bytes per pixel: in a picture 10 wide, the pixel at (3, 2) starts at byte 23 *
            // 4 = 92. The fourth byte is skipped.
            const std::uint8_t* pixel = &pixels[(y * image.width() + x) * 4];
            image.set(x, y, {pixel[0], pixel[1], pixel[2]});
        }
    return image;
}

void expectPixelsBecome(const std::function<Image()>& read,
                        const std::function<Rgb(int x, int y)>& expected, int left, int top) {
    // Stays -1 until a picture with pixels has been read, so the final check also fails when each
    // one was empty.
    int wrong = -1;
    std::string first = "no pixels read";
    waitUntil(
        [&] {
            const Image image = read();
            if (image.width() == 0 || image.height() == 0)
                return false;
            wrong = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const Rgb want = expected(left + x, top + y);
                    // The count rises only on a mismatch, and the text is written only for the
                    // first one of a picture. A later attempt that fails replaces it, so the
                    // message describes the last picture that had pixels.
                    if (image.at(x, y) != want && wrong++ == 0)
                        first = "pixel (" + std::to_string(left + x) + ", " +
                                std::to_string(top + y) + ") is " +
                                ::testing::PrintToString(image.at(x, y)) + ", expected " +
                                ::testing::PrintToString(want);
                }
            return wrong == 0;
        },
        std::chrono::seconds(5), std::chrono::milliseconds(100));
    EXPECT_EQ(wrong, 0) << first;
}

} // namespace zarvo::test
