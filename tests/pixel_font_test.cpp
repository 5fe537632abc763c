// The pixel font drawn through drawText on the real renderer (OpenGL on Xvfb): every glyph on the
// pixel grid in two colours, enlarged by whole factors, and readable: "A" with its crossbar and
// closed counter, and "M", "H" and "V" each its own shape.
#include "in_process_window.h"
#include <zarvo/Text.h>

#include <gtest/gtest.h>

#include <allegro5/allegro_font.h>

#include <algorithm>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// One glyph as drawn: its pixels, a square `size` x `size` from where it was drawn, true where
// the text's colour is.
struct Glyph {
    int size = 0;
    std::vector<bool> ink;

    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size && ink[y * size + x];
    }
};

class PixelFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session = new InProcessWindow("pixel_font_test", 128, 64); }
    static void TearDownTestSuite() {
        if (font)
            al_destroy_font(font);
        font = nullptr;
        delete session;
        session = nullptr;
    }

    void SetUp() override {
        ASSERT_EQ(session->startUp, "");
        if (!font)
            font = al_create_builtin_font();
        ASSERT_NE(font, nullptr);
    }

    // Draws `text` white on black at (x, y), `scale` times, and reads the square of one glyph;
    // fails the test where a pixel is neither colour.
    static Glyph draw(const std::string& text, int scale, float x = 4, float y = 4) {
        ALLEGRO_BITMAP* buffer = session->window->buffer();
        al_set_target_bitmap(buffer);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        drawText(font, al_map_rgb(255, 255, 255), x, y, scale, ALLEGRO_ALIGN_LEFT, text);
        Glyph glyph{PIXEL_FONT_SIZE * scale, {}};
        const int left = static_cast<int>(x + 0.5f), top = static_cast<int>(y + 0.5f);
        for (int row = 0; row < glyph.size; ++row)
            for (int column = 0; column < glyph.size; ++column) {
                unsigned char r, g, b;
                al_unmap_rgb(al_get_pixel(buffer, left + column, top + row), &r, &g, &b);
                const bool white = r == 255 && g == 255 && b == 255;
                EXPECT_TRUE(white || (r == 0 && g == 0 && b == 0))
                    << text << " at " << scale << "x: pixel " << column << "," << row << " is "
                    << int(r) << "," << int(g) << "," << int(b);
                glyph.ink.push_back(white);
            }
        return glyph;
    }

    // Whether some background pixel inside the glyph cannot be reached from outside it: a closed
    // counter, as in "A" or "O".
    static bool hasClosedCounter(const Glyph& glyph) {
        const int side = glyph.size + 2;
        std::vector<bool> reached(side * side, false);
        std::vector<std::pair<int, int>> todo{{-1, -1}};
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            if (x < -1 || y < -1 || x > glyph.size || y > glyph.size || glyph.at(x, y) ||
                reached[(y + 1) * side + x + 1])
                continue;
            reached[(y + 1) * side + x + 1] = true;
            todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        for (int y = 0; y < glyph.size; ++y)
            for (int x = 0; x < glyph.size; ++x)
                if (!glyph.at(x, y) && !reached[(y + 1) * side + x + 1])
                    return true;
        return false;
    }

    // Whether a row below the top holds one unbroken run of ink at least three pixels wide with
    // ink-free pixels between the strokes somewhere beneath it: a crossbar between two legs.
    static bool hasCrossbar(const Glyph& glyph) {
        const auto run = [&](int y) {
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < glyph.size; ++x)
                if (glyph.at(x, y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    ++count;
                }
            return std::make_pair(count >= 3 && count == last - first + 1,
                                  std::make_pair(first, last));
        };
        for (int y = 1; y < glyph.size; ++y) {
            const auto [solid, span] = run(y);
            if (!solid)
                continue;
            for (int below = y + 1; below < glyph.size; ++below)
                if (glyph.at(span.first, below) && glyph.at(span.second, below) &&
                    !glyph.at((span.first + span.second) / 2, below))
                    return true;
        }
        return false;
    }

    static InProcessWindow* session;
    static ALLEGRO_FONT* font;
};

InProcessWindow* PixelFontTest::session = nullptr;
ALLEGRO_FONT* PixelFontTest::font = nullptr;

TEST_F(PixelFontTest, AHasItsCrossbarAndClosedCounter) {
    const Glyph a = draw("A", 1);
    EXPECT_TRUE(hasCrossbar(a));
    EXPECT_TRUE(hasClosedCounter(a));
}

TEST_F(PixelFontTest, MHAndVAreEachTheirOwnShape) {
    const Glyph m = draw("M", 1), h = draw("H", 1), v = draw("V", 1);
    EXPECT_NE(m.ink, h.ink);
    EXPECT_NE(m.ink, v.ink);
    EXPECT_NE(h.ink, v.ink);
    EXPECT_TRUE(hasCrossbar(h));
    EXPECT_FALSE(hasClosedCounter(v));
    // V narrows to its point: its bottom row of ink is narrower than its top one.
    const auto width = [&](int y) {
        int count = 0;
        for (int x = 0; x < v.size; ++x)
            count += v.at(x, y);
        return count;
    };
    int top = 0, bottom = v.size - 1;
    while (top < v.size && width(top) == 0)
        ++top;
    while (bottom > top && width(bottom) == 0)
        --bottom;
    EXPECT_LT(width(bottom), width(top));
}

// At a whole factor each pixel of the font becomes a square of that side, also from a position
// between pixels, and every printable ASCII and Latin-1 character stays in two colours.
TEST_F(PixelFontTest, EnlargedGlyphsAreTheirPixelsAsSquares) {
    for (const char* text : {"A", "M", "g", "\xc3\xa9", "\xc3\x9f"})
        for (int scale : {2, 3}) {
            const Glyph small = draw(text, 1), large = draw(text, scale, 4.4f, 3.6f);
            for (int y = 0; y < large.size; ++y)
                for (int x = 0; x < large.size; ++x)
                    ASSERT_EQ(large.at(x, y), small.at(x / scale, y / scale))
                        << text << " at " << scale << "x, pixel " << x << "," << y;
        }
    for (int code = 0x20; code <= 0xff; ++code) {
        if (code >= 0x7f && code < 0xa0)
            continue;
        char utf8[3] = {static_cast<char>(code), 0, 0};
        if (code >= 0x80) {
            utf8[0] = static_cast<char>(0xc0 | (code >> 6));
            utf8[1] = static_cast<char>(0x80 | (code & 0x3f));
        }
        draw(utf8, 2);
    }
}

TEST_F(PixelFontTest, WidthAndHeightFollowTheFactor) {
    EXPECT_EQ(textWidth(font, 1, "Score"), 5 * PIXEL_FONT_SIZE);
    EXPECT_EQ(textWidth(font, 3, "Score"), 15 * PIXEL_FONT_SIZE);
    EXPECT_EQ(textHeight(font, 2), 2 * PIXEL_FONT_SIZE);
    EXPECT_EQ(textWidth(nullptr, 2, "Score"), 0);
}

} // namespace
