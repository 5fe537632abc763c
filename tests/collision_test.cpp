// Rectangles, boxes moved through a map's solid tiles, and the camera.
#include <zarvo/Camera.h>
#include <zarvo/Collision.h>
#include <zarvo/TileMap.h>

#include "stdout_capture.h"

#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using namespace zarvo;

namespace zarvo {

// For the failures' messages: found beside Rect.
std::ostream& operator<<(std::ostream& out, const Rect& rect) {
    return out << "{" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height
               << "}";
}

} // namespace zarvo

namespace {

struct OverlapCase {
    const char* what;
    Rect a, b;
    bool overlap;
};

class OverlapTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapTest, SharesAreaOrNot) {
    // Both argument orders are checked, since overlap must not depend on which rectangle comes
    // first.
    EXPECT_EQ(overlaps(GetParam().a, GetParam().b), GetParam().overlap) << GetParam().what;
    EXPECT_EQ(overlaps(GetParam().b, GetParam().a), GetParam().overlap) << GetParam().what;
}

// Sharing an edge or a corner is not an overlap: a box ending at x 10 and one starting at x 10
// have no area in common, while one starting at 9.5 cuts half a pixel in and counts.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, OverlapTest,
    ::testing::Values(OverlapCase{"crossing", {0, 0, 10, 10}, {5, 5, 10, 10}, true},
                      OverlapCase{"inside", {0, 0, 10, 10}, {2, 2, 1, 1}, true},
                      OverlapCase{"touching sides", {0, 0, 10, 10}, {10, 0, 10, 10}, false},
                      OverlapCase{"touching top", {0, 0, 10, 10}, {0, -10, 10, 10}, false},
                      OverlapCase{"touching corners", {0, 0, 10, 10}, {10, 10, 5, 5}, false},
                      OverlapCase{"a fraction in", {0, 0, 10, 10}, {9.5f, 9.5f, 5, 5}, true},
                      OverlapCase{"apart", {0, 0, 10, 10}, {20, 0, 5, 5}, false}));

// room.tmj, in tiles of 8 pixels: walls all around (x 8 to 72, y 8 to 56 inside), a pillar one
// tile wide at x 32 to 40, y 24 to 40, and a tile of ice at x 24 to 32, y 48 to 56 that is not
// solid.
struct MoveCase {
    const char* what;
    Rect box;
    float dx, dy;
    Rect expected;
    Touched touched;
};

// GoogleTest finds this beside MoveCase and prints the case's name for the parameter instead of
// its raw bytes.
std::ostream& operator<<(std::ostream& out, const MoveCase& move) {
    return out << move.what;
}

Touched touching(bool floor, bool ceiling, bool left, bool right) {
    Touched touched;
    touched.floor = floor;
    touched.ceiling = ceiling;
    touched.wallLeft = left;
    touched.wallRight = right;
    return touched;
}

// All four flags are false. A const object with no initialiser compiles only because Touched gives
// its own members their values.
const Touched NOTHING;
const Touched FLOOR = touching(true, false, false, false);
const Touched CEILING = touching(false, true, false, false);
const Touched WALL_LEFT = touching(false, false, true, false);
const Touched WALL_RIGHT = touching(false, false, false, true);

// The map is static, so it is loaded once for each suite built on this fixture, not once for each
// test, and the tests share it.
class RoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Allegro has to be initialised before its image addon, which supplies the readers for
        // image files.
        al_init();
        al_init_image_addon();
        test::StdoutCapture quiet;
        ASSERT_TRUE(room.load(std::string(MAP_ASSETS) + "/room.tmj")) << room.error();
    }

    static inline TileMap room;
};

// RoomTest already brings in ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class MoveTest : public RoomTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveTest, StopsAtTheFirstSolidTile) {
    // A copy, because the move changes the box in place and the parameter is const.
    Rect box = GetParam().box;
    const Touched touched =
        moveThroughTiles(room, "Ground", "solid", box, GetParam().dx, GetParam().dy);
    EXPECT_FLOAT_EQ(box.x, GetParam().expected.x);
    EXPECT_FLOAT_EQ(box.y, GetParam().expected.y);
    EXPECT_EQ(box.width, GetParam().box.width);
    EXPECT_EQ(touched.floor, GetParam().touched.floor);
    EXPECT_EQ(touched.ceiling, GetParam().touched.ceiling);
    EXPECT_EQ(touched.wallLeft, GetParam().touched.wallLeft);
    EXPECT_EQ(touched.wallRight, GetParam().touched.wallRight);
}

// A blocked box ends flush with the tile: falling 20 from y 40, a box 6 high stops at 56 - 6 = 50.
// The fast moves would end far beyond the one-tile pillar, so checking only the destination would
// miss it; from x 20 the box must stop at 32 - 6 = 26. At y 40 the box only touches the pillar's
// bottom edge, so it slides by to x 50 and reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Room, MoveTest,
    ::testing::Values(
        MoveCase{"free", {12, 12, 6, 6}, 3.5f, 2.25f, {15.5f, 14.25f, 6, 6}, NOTHING},
        MoveCase{"landing on the floor", {20, 40, 6, 6}, 0, 20, {20, 50, 6, 6}, FLOOR},
        MoveCase{"a fraction above the floor", {20, 49.9f, 6, 6}, 0, 0.5f, {20, 50, 6, 6}, FLOOR},
        MoveCase{"hitting the ceiling", {20, 20, 6, 6}, 0, -30, {20, 8, 6, 6}, CEILING},
        MoveCase{"the right wall", {50, 42, 6, 6}, 30, 0, {66, 42, 6, 6}, WALL_RIGHT},
        MoveCase{"the left wall", {12, 42, 6, 6}, -10, 0, {8, 42, 6, 6}, WALL_LEFT},
        MoveCase{"into a corner",
                 {60, 44, 6, 6},
                 20,
                 20,
                 {66, 50, 6, 6},
                 touching(true, false, false, true)},
        MoveCase{
            "a fast move at a one-tile wall", {20, 28, 6, 6}, 100, 0, {26, 28, 6, 6}, WALL_RIGHT},
        MoveCase{
            "a fast move at it from the right", {50, 28, 6, 6}, -100, 0, {40, 28, 6, 6}, WALL_LEFT},
        MoveCase{"a fast fall onto the pillar", {33, 9, 6, 6}, 0, 500, {33, 18, 6, 6}, FLOOR},
        MoveCase{
            "sliding past the pillar's bottom", {20, 40, 6, 6}, 30, 0, {50, 40, 6, 6}, NOTHING},
        MoveCase{"over a tile that is not solid", {16, 42, 6, 6}, 10, 20, {26, 50, 6, 6}, FLOOR},
        MoveCase{"outside the map", {-50, 20, 6, 6}, -1000, 3, {-1050, 23, 6, 6}, NOTHING}));

TEST_F(RoomTest, KeepsABodyRestingOnTheFloorStepAfterStep) {
    // A size that floats do not hold exactly, falling a fraction of a pixel each step while it
    // walks: it never sinks into the floor nor catches on it.
    Rect body{10, 56 - 5.7f, 4.3f, 5.7f};
    // The right side starts at 14.3 and gains 0.23 a step, so it passes 30 after about 69 steps;
    // 200 is only a limit against looping on.
    for (int step = 0; step < 200; ++step) {
        const Touched touched = moveThroughTiles(room, "Ground", "solid", body, 0.23f, 0.4f);
        ASSERT_TRUE(touched.floor) << "step " << step;
        // Floor tiles lie ahead of the body as it walks; if rounding let it sink slightly into
        // their row, the next one would stop it like a wall.
        ASSERT_FALSE(touched.wallRight) << "step " << step << " at " << body;
        ASSERT_NEAR(body.bottom(), 56, 1e-3) << "step " << step;
        if (body.right() > 30)
            break;
    }
    // Fails if the steps ran out before the body had crossed several floor tiles.
    EXPECT_GT(body.right(), 30);
}

TEST_F(RoomTest, MovesFreelyWithoutTheLayer) {
    Rect box{20, 40, 6, 6};
    EXPECT_FALSE(moveThroughTiles(room, "Missing", "solid", box, 0, 100).any());
    // 40 + 100: the box goes straight through the floor at 56.
    EXPECT_EQ(box.y, 140);
}

TEST(CameraTest, SnapsToWholePixels) {
    Camera camera(320, 180);
    for (float x : {10.0f, 10.2f, 10.49f, 10.5f, 10.8f, 11.0f}) {
        camera.moveTo(x, 0);
        // Halves round up: 10.49 is drawn at 10 and 10.5 at 11. The exact position is kept beside
        // the rounded one.
        EXPECT_EQ(camera.left(), int(std::floor(x + 0.5f))) << x;
        EXPECT_EQ(camera.x(), x);
        EXPECT_EQ(camera.view().x, camera.left());
        // World and buffer agree with the drawn position, not the exact one.
        EXPECT_EQ(camera.toBufferX(100), 100 - camera.left());
        EXPECT_EQ(camera.toWorldX(camera.toBufferX(57)), 57);
    }
    camera.moveTo(3.6f, 7.4f);
    ALLEGRO_TRANSFORM transform = camera.transform();
    float x = 10, y = 10;
    al_transform_coordinates(&transform, &x, &y);
    // The camera at 3.6, 7.4 is drawn from 4, 7, so world point 10, 10 lands on 6, 3.
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 3);
}

TEST(CameraTest, StaysWithinItsBounds) {
    Camera camera(100, 50);
    camera.setBounds({0, 0, 400, 200});
    camera.moveTo(-20, -5);
    EXPECT_EQ(camera.view().x, 0);
    EXPECT_EQ(camera.view().y, 0);
    camera.moveTo(350, 180);
    EXPECT_EQ(camera.view().right(), 400);
    EXPECT_EQ(camera.view().bottom(), 200);
    camera.centreOn(200, 100);
    // Half the view is taken from each coordinate: 200 - 50 and 100 - 25.
    EXPECT_EQ(camera.left(), 150);
    EXPECT_EQ(camera.top(), 75);
    // A world smaller than the view: centred in it.
    camera.setBounds({0, 0, 60, 200});
    // (60 - 100) / 2. New bounds take effect at once, without another move.
    EXPECT_EQ(camera.left(), -20);
    // With the bounds still set, the move to -500 would be held back.
    camera.clearBounds();
    camera.moveTo(-500, 0);
    EXPECT_EQ(camera.left(), -500);
}

TEST(CameraTest, FollowsItsTarget) {
    Camera centred(100, 50);
    centred.setBounds({0, 0, 1000, 1000});
    centred.follow({300, 200, 10, 10});
    // The target's centre, 305, 205, less half the view, 50, 25.
    EXPECT_EQ(centred.left(), 255);
    EXPECT_EQ(centred.top(), 180);

    // Inside the dead zone the view stays; past it, it moves by the overshoot.
    Camera zoned(100, 50);
    zoned.moveTo(0, 0);
    // The 20 by 10 zone lies around the view's centre, so here it spans x 40 to 60 and y 20 to 30,
    // and 55, 25 is inside.
    zoned.follow({55, 25, 0, 0}, 20, 10);
    EXPECT_EQ(zoned.left(), 0);
    EXPECT_EQ(zoned.top(), 0);
    // 63.5 is 3.5 past the zone's right edge and 33 is 3 past its bottom.
    zoned.follow({63.5f, 33, 0, 0}, 20, 10);
    EXPECT_FLOAT_EQ(zoned.x(), 3.5f);
    EXPECT_FLOAT_EQ(zoned.y(), 3);
    // The zone has moved with the view and now starts at 43.5, 23; the target is 13.5 and 13 short
    // of that, which takes the view from 3.5, 3 to -10, -10.
    zoned.follow({30, 10, 0, 0}, 20, 10);
    EXPECT_FLOAT_EQ(zoned.x(), -10);
    EXPECT_FLOAT_EQ(zoned.y(), -10);
}

TEST(CameraTest, IsAPlainValue) {
    Camera saved(100, 50);
    saved.setBounds({0, 0, 400, 200});
    saved.moveTo(120.25f, 30);
    Camera restored = saved;
    restored.moveTo(1000, 1000);
    // The copy carries the bounds along, so the move stops at 400 - 100, and the camera it was
    // copied from stays put.
    EXPECT_EQ(restored.left(), 300);
    EXPECT_FLOAT_EQ(saved.x(), 120.25f);
}

} // namespace
