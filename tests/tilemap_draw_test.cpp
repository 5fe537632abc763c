// A tile map drawn into a real window's bitmaps, checked pixel by pixel against the picture its
// cells make: each tile turned as Tiled turns it, from tilesets with margins and spacing, only
// the cells in view; and a map that outlives the window and the library.
#include <zarvo/Camera.h>
#include <zarvo/TileMap.h>

#include "in_process_window.h"
#include "stdout_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace zarvo;
using zarvo::test::InProcessWindow;
using zarvo::test::StdoutCapture;

namespace {

std::string asset(const std::string& name) {
    return std::string(MAP_ASSETS) + "/" + name;
}

using Colour = std::array<int, 3>;
const Colour BLACK{0, 0, 0};

// The tiles of tests/assets/maps/tiles.png and spaced.png (make_maps.py): the first in
// quadrants red, green / blue, white; the others one colour each.
Colour tilePixel(std::uint32_t gid, int x, int y) {
    static const Colour quadrants[2][2] = {{{255, 0, 0}, {0, 255, 0}},
                                           {{0, 0, 255}, {255, 255, 255}}};
    static const Colour plain[] = {
        {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {255, 128, 0}, {128, 128, 128}};
    return gid == 1 ? quadrants[y / 4][x / 4] : plain[gid - 2];
}

// What Tiled shows at world pixel (x, y): the diagonal flip first, then the horizontal and the
// vertical one, undone here in the opposite order to find the tile's own pixel.
Colour shownAt(const TileMap& map, int x, int y) {
    const std::optional<MapTile> tile = map.tileAt("Ground", x + 0.5f, y + 0.5f);
    if (!tile)
        return BLACK;
    int tileX = x % 8, tileY = y % 8;
    if (tile->flippedVertically)
        tileY = 7 - tileY;
    if (tile->flippedHorizontally)
        tileX = 7 - tileX;
    if (tile->flippedDiagonally)
        std::swap(tileX, tileY);
    return tilePixel(tile->gid, tileX, tileY);
}

class TileMapDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        started = std::make_unique<InProcessWindow>("tile maps", 64, 48);
    }
    static void TearDownTestSuite() { started.reset(); }
    void SetUp() override { ASSERT_EQ(started->startUp, "") << "the window did not start"; }

    static TileMap loaded(const std::string& name) {
        TileMap map;
        StdoutCapture quiet;
        EXPECT_TRUE(map.load(asset(name))) << map.error();
        return map;
    }

    // `draw` done on a video bitmap of that size cleared to black; its pixels.
    static std::vector<Colour> render(int width, int height, const std::function<void()>& draw) {
        ALLEGRO_BITMAP* bitmap = al_create_bitmap(width, height);
        al_set_target_bitmap(bitmap);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        draw();
        std::vector<Colour> pixels;
        const ALLEGRO_LOCKED_REGION* region =
            al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel,
                            static_cast<const char*>(region->data) + y * region->pitch + x * 4, 4);
                pixels.push_back({int(pixel & 255), int(pixel >> 8 & 255), int(pixel >> 16 & 255)});
            }
        al_unlock_bitmap(bitmap);
        al_destroy_bitmap(bitmap);
        return pixels;
    }

    // Every pixel of a `width` by `height` picture as `expected` says; the first few that are
    // not, named.
    static void expectPicture(const std::vector<Colour>& pixels, int width, int height,
                              const std::function<Colour(int, int)>& expected) {
        std::ostringstream wrong;
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Colour want = expected(x, y), got = pixels[y * width + x];
                if (want != got && ++count <= 5)
                    wrong << " (" << x << ", " << y << ") is " << got[0] << "," << got[1] << ","
                          << got[2] << ", not " << want[0] << "," << want[1] << "," << want[2]
                          << ";";
            }
        EXPECT_EQ(count, 0) << "pixels wrong:" << wrong.str();
    }

    static inline std::unique_ptr<InProcessWindow> started;
};

TEST_F(TileMapDrawTest, TurnsEachTileAsTiledDoes) {
    const TileMap map = loaded("flips.tmj");
    const Camera camera(64, 8);
    const std::vector<Colour> pixels = render(64, 8, [&] { map.draw("Ground", camera); });
    expectPicture(pixels, 64, 8, [&](int x, int y) { return shownAt(map, x, y); });
}

TEST_F(TileMapDrawTest, CutsTilesOutOfTheirMarginsAndSpacing) {
    const TileMap map = loaded("two_tilesets.tmj");
    const Camera camera(32, 24);
    const std::vector<Colour> pixels = render(32, 24, [&] { map.draw("Ground", camera); });
    expectPicture(pixels, 32, 24, [&](int x, int y) { return shownAt(map, x, y); });
}

// Drawn into a bitmap larger than the view: the cells the view touches show, at whole pixels
// from the camera's rounded position, and nothing beyond them.
TEST_F(TileMapDrawTest, DrawsOnlyTheTilesInView) {
    const TileMap map = loaded("wide.tmj");
    Camera camera(20, 12);
    camera.moveTo(10.4f, 6.6f);
    const std::vector<Colour> pixels = render(64, 48, [&] { map.draw("Ground", camera); });
    // The view (10, 7) to (30, 19) touches columns 1 to 3 and rows 0 to 2: up to buffer pixel
    // 4 * 8 - 10 = 22 across and 3 * 8 - 7 = 17 down.
    expectPicture(pixels, 64, 48, [&](int x, int y) {
        return x < 22 && y < 17 ? shownAt(map, x + 10, y + 7) : BLACK;
    });
}

// A tile higher than the grid stands on its cell's bottom left corner, as Tiled draws it, and
// shows in the view from a cell below it.
TEST_F(TileMapDrawTest, StandsATallTileOnItsCell) {
    const TileMap map = loaded("tall.tmj");
    const Camera camera(16, 16);
    const std::vector<Colour> pixels = render(16, 24, [&] { map.draw("Ground", camera); });
    expectPicture(pixels, 16, 24, [](int x, int y) {
        if (x >= 8 || y < 8)
            return BLACK;
        return y < 16 ? Colour{255, 128, 0} : Colour{128, 128, 128};
    });
}

TEST_F(TileMapDrawTest, DrawsNothingForAHiddenOrMissingLayer) {
    const TileMap map = loaded("level.tmj");
    const Camera camera(32, 24);
    const std::vector<Colour> pixels = render(32, 24, [&] {
        map.draw("Deep", camera);
        map.draw("Nowhere", camera);
        TileMap().draw("Ground", camera);
    });
    expectPicture(pixels, 32, 24, [](int, int) { return BLACK; });
}

// A game keeps its map as a member of its game object, which may go after the window and after
// the library: destroying it then must touch nothing that is gone (run under the sanitizers).
TEST(TileMapLifetimeTest, OutlivesTheWindowAndTheLibrary) {
    TileMap afterLibrary;
    {
        InProcessWindow started("tile map lifetime", 64, 48);
        ASSERT_EQ(started.startUp, "");
        TileMap afterWindow;
        StdoutCapture quiet;
        ASSERT_TRUE(afterWindow.load(asset("two_tilesets.tmj")));
        ASSERT_TRUE(afterLibrary.load(asset("two_tilesets.tmj")));
        started.window->done();
        afterWindow = TileMap();
        TileMap moved = std::move(afterLibrary);
        afterLibrary = std::move(moved);
    }
    EXPECT_EQ(afterLibrary.width(), 4);
}

} // namespace
