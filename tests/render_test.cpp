// The demo's picture, read back from the real program's window at factor 1 (window pixels are
// buffer pixels): background, grid, graph boxes, markers, the frame counter, the crosshair and
// the cursor image, with the library's default blending of the translucent colours.
#include "Demo.h"
#include "Wait.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using namespace std::chrono_literals;
using namespace zarvo;
using namespace zarvo::test;

namespace {

// Large enough that the markers in its centre and a wide stretch of its lower right stay clear
// of the graph boxes on the left.
const int bufferW = 1280;
const int bufferH = 720;
const int centreX = bufferW / 2;
const int centreY = bufferH / 2;

const Rgb gridColour{30, 40, 50};
const int gridAlpha = 50;

// What the background and the grid make of a pixel, lines every gridW columns and gridH rows
// from the top-left corner; the horizontal lines are drawn over the vertical ones.
Rgb gridUnderlay(int x, int y, int gridW, int gridH) {
    Rgb pixel = colour::background;
    if (x % gridW == 0)
        pixel = blendOver(pixel, gridColour, gridAlpha);
    if (y % gridH == 0)
        pixel = blendOver(pixel, gridColour, gridAlpha);
    return pixel;
}

// The same with the grid of the settings most cases use.
Rgb underlay(int x, int y) {
    return gridUnderlay(x, y, 16, 8);
}

// The pixels of an area that are not near what `expected` says, for a failure message; empty
// when all are.
std::string mismatches(const Image& image, int left, int top, int right, int bottom,
                       const std::function<Rgb(int, int)>& expected, int tolerance = 2) {
    std::ostringstream found;
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (!near(image.at(x, y), expected(x, y), tolerance) && count++ < 5)
                found << "(" << x << ", " << y << ") is " << image.at(x, y) << " not "
                      << expected(x, y) << "\n";
    if (count > 5)
        found << "and " << count - 5 << " more\n";
    return found.str();
}

// The opaque pixels of the cursor image (the others are fully transparent), from its top-left
// corner.
struct CursorPixel {
    int x;
    int y;
    Rgb colour;
};

std::vector<CursorPixel> opaqueCursorPixels() {
    if (!al_init_image_addon())
        throw std::runtime_error("Allegro's image addon does not start");
    ALLEGRO_BITMAP* cursor = al_load_bitmap(ZARVO_SOURCE_DIR "/data/mouse_cursor.png");
    if (!cursor)
        throw std::runtime_error("cannot load the cursor image");
    std::vector<CursorPixel> opaque;
    for (int y = 0; y < al_get_bitmap_height(cursor); ++y)
        for (int x = 0; x < al_get_bitmap_width(cursor); ++x) {
            unsigned char r, g, b, a;
            al_unmap_rgba(al_get_pixel(cursor, x, y), &r, &g, &b, &a);
            if (a == 255)
                opaque.push_back({x, y, {r, g, b}});
        }
    al_destroy_bitmap(cursor);
    return opaque;
}

class RenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Allegro starts in this process before any X connection is made.
        font = std::make_unique<DemoFont>();
        cursor = opaqueCursorPixels();
        server = XServer::startXvfb();
    }
    static void TearDownTestSuite() {
        server.reset();
        font.reset();
    }

    std::unique_ptr<Demo> startDemo(const std::string& gridW = "16",
                                    const std::string& gridH = "8") {
        return std::make_unique<Demo>(*server, demoConfig(bufferW, bufferH, gridW, gridH));
    }

    static inline std::unique_ptr<DemoFont> font;
    static inline std::vector<CursorPixel> cursor;
    static inline std::unique_ptr<XServer> server;
};

struct GridCase {
    std::string gridW;
    std::string gridH;
    int columns;
    int rows;
};

TEST_F(RenderTest, BackgroundWithGridLinesEverySettingsSpacing) {
    const GridCase cases[] = {{"16", "8", 16, 8}, {"16.9", "8.9", 16, 8}, {"40", "30", 40, 30}};
    for (const GridCase& grid : cases) {
        SCOPED_TRACE("gridW " + grid.gridW + ", gridH " + grid.gridH);
        const auto demo = startDemo(grid.gridW, grid.gridH);
        // Below the graphs and right of the markers, where nothing else is drawn.
        const Image frame = demo->frame();
        EXPECT_EQ(
            mismatches(frame, 560, 400, 1200, 700,
                       [&](int x, int y) { return gridUnderlay(x, y, grid.columns, grid.rows); }),
            "");
    }
}

TEST_F(RenderTest, GraphBoxesShadeTheirAreaAndFrameIt) {
    const auto demo = startDemo();
    const Image frame = demo->frame();
    const Rgb shade = scene::boxShade;
    const Rgb frameColour{10, 10, 0};
    // Four graphs share each box; each draws its shaded area, then its frame.
    const auto layered = [&](Rgb pixel, bool shaded, bool framed) {
        for (int graph = 0; graph < 4; ++graph) {
            if (shaded)
                pixel = blendOver(pixel, shade, scene::boxShadeAlpha);
            if (framed)
                pixel = blendOver(pixel, frameColour, 250);
        }
        return pixel;
    };
    for (int top : {scene::positionBoxTop, scene::padBoxTop, scene::keyboardBoxTop}) {
        SCOPED_TRACE("box at " + std::to_string(top));
        // A band of rows that no curve or label crosses.
        const int bandTop = top + 30;
        const int bandBottom = top + 46;
        EXPECT_EQ(mismatches(
                      frame, 11, bandTop, 490, bandBottom,
                      [&](int x, int y) { return layered(underlay(x, y), true, false); }, 3),
                  "");
        // The frame: the shaded left column, the unshaded right one, the rows above and below.
        EXPECT_EQ(mismatches(
                      frame, 10, bandTop, 11, bandBottom,
                      [&](int x, int y) { return layered(underlay(x, y), true, true); }, 3),
                  "");
        EXPECT_EQ(mismatches(
                      frame, 490, bandTop, 491, bandBottom,
                      [&](int x, int y) { return layered(underlay(x, y), false, true); }, 3),
                  "");
        for (int row : {top - 2, top + 101})
            EXPECT_EQ(mismatches(
                          frame, 100, row, 480, row + 1,
                          [&](int x, int y) { return layered(underlay(x, y), false, true); }, 3),
                      "");
        // Nothing outside.
        for (int row : {top - 3, top + 102})
            EXPECT_EQ(mismatches(frame, 100, row, 480, row + 1, underlay), "");
        EXPECT_EQ(mismatches(frame, 491, bandTop, 492, bandBottom, underlay), "");
        EXPECT_EQ(mismatches(frame, 9, bandTop, 10, bandBottom, underlay), "");
    }
}

TEST_F(RenderTest, MarkersShowTheirEllipseAndDarkLampsAtTheCentre) {
    const auto demo = startDemo();
    const Image frame = demo->frame();
    // Both markers stand in the centre, the second over the first.
    const std::optional<Bounds> outline = boundsOf(frame, colour::markerOutline);
    ASSERT_TRUE(outline);
    EXPECT_NEAR(outline->left + outline->right, 2 * centreX, 1);
    EXPECT_NEAR(outline->top + outline->bottom, 2 * centreY, 1);
    EXPECT_NEAR(outline->right - outline->left, 2 * 48, 2);
    EXPECT_NEAR(outline->bottom - outline->top, 2 * 24, 2);

    const int lamps[][2] = {{0, -24}, {0, 24}, {-48, 0}, {48, 0}};
    for (const auto& lamp : lamps) {
        const int x = centreX + lamp[0];
        const int y = centreY + lamp[1];
        EXPECT_EQ(frame.at(x, y), colour::darkLamp) << x << ", " << y;
        // Four pixels across, within the radius of 4.
        EXPECT_EQ(frame.at(x - 3, y), colour::darkLamp) << x << ", " << y;
        EXPECT_EQ(frame.at(x + 3, y), colour::darkLamp) << x << ", " << y;
        EXPECT_NE(frame.at(x - 5, y), colour::darkLamp) << x << ", " << y;
        EXPECT_NE(frame.at(x + 5, y), colour::darkLamp) << x << ", " << y;
    }

    // Inside the ellipse, clear of the captions, both translucent fills.
    const Rgb fill{40, 40, 20};
    const int inside[][2] = {{centreX - 25, centreY + 11}, {centreX + 30, centreY + 5}};
    for (const auto& point : inside) {
        const Rgb twice = blendOver(blendOver(underlay(point[0], point[1]), fill, 150), fill, 150);
        EXPECT_TRUE(near(frame.at(point[0], point[1]), twice))
            << frame.at(point[0], point[1]) << " not " << twice;
    }
}

TEST_F(RenderTest, FrameCounterStandsSixtyFourPixelsLeftOfTheRightEdge) {
    const auto demo = startDemo();
    // The pointer's crosshair kept off the counter and the stretch compared with it.
    demo->pointAt(900, 600);
    const int left = bufferW - 64;
    const int width = 64;
    const int height = 16;
    // The background and grid under the counter repeat 64 pixels further left.
    const auto crop = [](const Image& image, int x0) {
        Image part(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                part.set(x, y, image.at(x0 + x, y));
        return part;
    };
    const Rgb textColour{205, 200, 200};
    int shown = -1;
    // Some frames after the first second, the counter shows the frames counted in it.
    demo->frameWhere(
        [&](const Image& image) {
            const Image counter = crop(image, left);
            const Image under = crop(image, left - 64);
            for (int value = 1; value < 200; ++value)
                if (nearImages(counter, font->draw(under, "FPS: " + std::to_string(value), 0, 2, 0,
                                                   textColour))) {
                    shown = value;
                    return true;
                }
            return false;
        },
        10s);
    std::cout << "the counter shows FPS: " << shown << "\n";
    EXPECT_GT(shown, 0);
}

TEST_F(RenderTest, CrosshairThroughThePointerAndCursorImageOverAMarker) {
    const auto demo = startDemo();
    // Over the markers in the centre.
    const int mouseX = centreX - 10;
    const int mouseY = centreY - 10;
    demo->pointAt(mouseX, mouseY);
    const Image frame = demo->frameWhere([&](const Image& image) {
        return image.at(mouseX, mouseY) == cursor.front().colour &&
               image.at(mouseX + 100, mouseY) != underlay(mouseX + 100, mouseY);
    });

    int uncovered = 0;
    std::ostringstream first;
    for (const CursorPixel& pixel : cursor) {
        const Rgb shown = frame.at(mouseX + pixel.x, mouseY + pixel.y);
        if (shown != pixel.colour && uncovered++ == 0)
            first << "cursor pixel (" << pixel.x << ", " << pixel.y << ") shows " << shown
                  << " not " << pixel.colour;
    }
    EXPECT_EQ(uncovered, 0) << first.str();

    const Rgb crosshair{55, 125, 100};
    const auto crossed = [&](int x, int y) { return blendOver(underlay(x, y), crosshair, 25); };
    // The pointer's row and column, where the markers and the graphs are not.
    EXPECT_EQ(mismatches(frame, 700, mouseY, 1200, mouseY + 1, crossed), "");
    EXPECT_EQ(mismatches(frame, mouseX, 400, mouseX + 1, 700, crossed), "");
    for (int row : {mouseY - 1, mouseY + 1})
        EXPECT_EQ(mismatches(frame, 700, row, 1200, row + 1, underlay), "");
    for (int column : {mouseX - 1, mouseX + 1})
        EXPECT_EQ(mismatches(frame, column, 400, column + 1, 700, underlay), "");
}

} // namespace
