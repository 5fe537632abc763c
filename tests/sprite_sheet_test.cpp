// Sprite sheets as Aseprite exports them (tests/assets/sprites, made by make_sheets.py): the
// reader against good and bad files, the animation's frame step by step, and the frames drawn
// into a real window's buffer, read back by pixels.
#include "Files.h"
#include "in_process_window.h"
#include "pixel_bounds.h"
#include "stdout_capture.h"

#include <zarvo/Animation.h>
#include <zarvo/SpriteSheet.h>

#include <allegro5/allegro_image.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace zarvo;
using namespace zarvo::test;

namespace {

const std::filesystem::path SPRITES = SPRITES_DIR;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The library as a game has it before its window opens: enough to read images into memory.
// Uninstalled after: the library takes the X server it finds as it starts, and a window of a
// later test needs its own.
class SheetTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_init());
        ASSERT_TRUE(al_init_image_addon());
    }

    static void TearDownTestSuite() { al_uninstall_system(); }

    // The sheet of `file`, which must load.
    static void load(SpriteSheet& sheet, const std::filesystem::path& file) {
        StdoutCapture quiet;
        ASSERT_TRUE(sheet.load(file.string())) << sheet.error();
    }
};

TEST_F(SheetTest, ReadsTheArrayFormUntrimmedWithItsTags) {
    SpriteSheet sheet;
    load(sheet, SPRITES / "hero.json");
    ASSERT_EQ(sheet.frames().size(), 4u);
    const SpriteFrame& third = sheet.frames()[2];
    EXPECT_EQ(third.name, "hero 2.aseprite");
    EXPECT_EQ(std::vector<int>({third.x, third.y, third.w, third.h}),
              std::vector<int>({16, 0, 8, 8}));
    EXPECT_EQ(std::vector<int>({third.offsetX, third.offsetY, third.sourceW, third.sourceH}),
              std::vector<int>({0, 0, 8, 8}));
    EXPECT_EQ(third.durationMs, 70);
    EXPECT_EQ(sheet.frameIndex("hero 3.aseprite"), 3);
    EXPECT_EQ(sheet.frameIndex("hero 4.aseprite"), -1);

    struct Expected {
        const char* name;
        int from;
        int to;
        Direction direction;
        int repeat;
    };
    const Expected expected[] = {{"walk", 0, 3, Direction::Forward, 0},
                                 {"back", 0, 3, Direction::Reverse, 2},
                                 {"bounce", 1, 3, Direction::PingPong, 3},
                                 {"turn", 0, 2, Direction::PingPongReverse, 0},
                                 {"hit", 2, 2, Direction::Forward, 1}};
    ASSERT_EQ(sheet.tags().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SpriteTag& tag = sheet.tags()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(tag.name, expected[i].name);
        EXPECT_EQ(tag.from, expected[i].from);
        EXPECT_EQ(tag.to, expected[i].to);
        EXPECT_EQ(tag.direction, expected[i].direction);
        EXPECT_EQ(tag.repeat, expected[i].repeat);
        EXPECT_EQ(sheet.tagIndex(expected[i].name), static_cast<int>(i));
    }
    EXPECT_EQ(sheet.tagIndex("jump"), -1);
}

TEST_F(SheetTest, ReadsTheHashFormTrimmedInTheFilesOrder) {
    SpriteSheet sheet;
    load(sheet, SPRITES / "hero-trimmed.json");
    ASSERT_EQ(sheet.frames().size(), 2u);
    const SpriteFrame& second = sheet.frames()[1];
    EXPECT_EQ(second.name, "hero 1.aseprite");
    EXPECT_EQ(std::vector<int>({second.x, second.y, second.w, second.h}),
              std::vector<int>({3, 0, 2, 4}));
    EXPECT_EQ(std::vector<int>({second.offsetX, second.offsetY, second.sourceW, second.sourceH}),
              std::vector<int>({5, 1, 8, 8}));

    // Names out of alphabetical order keep the file's: frame 0 is the first one written.
    TempDirectory folder("zarvo-sprites");
    std::string text = readText(SPRITES / "hero-trimmed.json");
    text.replace(text.find("hero 0.aseprite"), 15, "zzz.aseprite");
    std::ofstream(folder.path() / "renamed.json") << text;
    std::filesystem::copy_file(SPRITES / "hero-trimmed.png", folder.path() / "hero-trimmed.png");
    SpriteSheet renamed;
    load(renamed, folder.path() / "renamed.json");
    ASSERT_EQ(renamed.frames().size(), 2u);
    EXPECT_EQ(renamed.frames()[0].name, "zzz.aseprite");
    EXPECT_EQ(renamed.frameIndex("zzz.aseprite"), 0);
}

// A bad file: a good one with one edit (`replaced` by `by`), or text of its own.
struct BadFile {
    const char* name;
    const char* base;
    const char* replaced;
    const char* by;
    // What the line says after "<file>: ", or a part of it.
    const char* fault;
};

void PrintTo(const BadFile& bad, std::ostream* out) {
    *out << bad.name;
}

class BadSheetTest : public SheetTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadSheetTest, IsRefusedWithOneLineNamingTheFileAndTheFault) {
    const BadFile& bad = GetParam();
    TempDirectory folder("zarvo-sprites");
    for (const char* image : {"hero.png", "hero-trimmed.png"})
        std::filesystem::copy_file(SPRITES / image, folder.path() / image);
    // The start of a PNG of 20000x20000 pixels: its signature and header.
    std::ofstream(folder.path() / "huge.png", std::ios::binary)
        << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x4e\x20\0\0\x4e\x20\x08\x06\0\0\0", 29);
    const std::filesystem::path file = folder.path() / (std::string(bad.name) + ".json");
    if (bad.base) {
        std::string text = readText(SPRITES / bad.base);
        const std::size_t at = text.find(bad.replaced);
        ASSERT_NE(at, std::string::npos) << bad.replaced;
        text.replace(at, std::string(bad.replaced).size(), bad.by);
        std::ofstream(file, std::ios::binary) << text;
    } else if (bad.by) {
        std::ofstream(file, std::ios::binary) << bad.by;
    }

    SpriteSheet sheet;
    load(sheet, SPRITES / "hero.json");
    StdoutCapture printed;
    EXPECT_FALSE(sheet.load(file.string()));
    const std::string named = file.string() + ": ";
    EXPECT_EQ(sheet.error().substr(0, named.size()), named) << sheet.error();
    EXPECT_NE(sheet.error().find(bad.fault), std::string::npos) << sheet.error();
    EXPECT_EQ(printed.take(), sheet.error() + "\n");
    EXPECT_EQ(sheet.error().find('\n'), std::string::npos);
    // Empty and safe: nothing of the sheet it held before is left.
    EXPECT_TRUE(sheet.frames().empty());
    EXPECT_TRUE(sheet.tags().empty());
    EXPECT_EQ(sheet.image(), nullptr);
    EXPECT_EQ(sheet.animation("walk").frame(sheet), -1);
    sheet.draw(0, 0, 0);
}

const std::string DEEP = std::string(100, '[') + std::string(100, ']');

INSTANTIATE_TEST_SUITE_P(
    Files, BadSheetTest,
    testing::Values(
        BadFile{"missing", nullptr, nullptr, nullptr, "No such file or directory"},
        BadFile{"malformed", nullptr, nullptr, "{ \"frames\": [", "it is not JSON: "},
        BadFile{"deep", nullptr, nullptr, DEEP.c_str(), "it is not JSON: arrays and objects nest"},
        BadFile{"list", nullptr, nullptr, "[]", "it is [], not an object"},
        BadFile{"no_meta", nullptr, nullptr, "{ \"frames\": [] }", "it has no \"meta\""},
        BadFile{"frames_number", "hero-trimmed.json", "\"frames\": {\n   \"hero 0.aseprite\": {",
                "\"frames\": 3, \"x\": { \"y\": {",
                "\"frames\" is 3, neither a list nor an object"},
        BadFile{"no_filename", "hero.json", "\"filename\": \"hero 0.aseprite\",", "",
                "frame 0 has no \"filename\""},
        BadFile{"duration_text", "hero.json", "\"duration\": 50", "\"duration\": \"50\"",
                "frame 1: \"duration\" is \"50\", not a whole number from 1 to 65535"},
        BadFile{"duration_zero", "hero.json", "\"duration\": 50", "\"duration\": 0",
                "frame 1: \"duration\" is 0, not a whole number from 1 to 65535"},
        BadFile{"width_huge", "hero.json", "\"w\": 8, \"h\": 8 },\n    \"rotated\"",
                "\"w\": 18446744073709551615, \"h\": 8 },\n    \"rotated\"",
                "frame 0 \"frame\": \"w\" is 18446744073709551615, not a whole number from 1"},
        BadFile{"x_fraction", "hero.json", "\"x\": 8,", "\"x\": 8.5,",
                "frame 1 \"frame\": \"x\" is 8.5, not a whole number"},
        BadFile{"rotated_number", "hero.json", "\"rotated\": false", "\"rotated\": 0",
                "frame 0: \"rotated\" is 0, not true or false"},
        BadFile{"rotated", "hero.json", "\"rotated\": false", "\"rotated\": true",
                "frame 0 is rotated, which Aseprite does not export"},
        BadFile{"outside", "hero.json", "\"x\": 16,", "\"x\": 26,",
                "frame 2 \"hero 2.aseprite\" (8x8 at 26,0) passes the edge of the 32x8 image"},
        BadFile{"part_outside", "hero-trimmed.json", "\"x\": 5, \"y\": 1", "\"x\": 7, \"y\": 1",
                "frame 1 \"hero 1.aseprite\" \"spriteSourceSize\": \"x\" is 7, not a whole "
                "number from 0 to 6"},
        BadFile{"part_size", "hero-trimmed.json", "\"x\": 5, \"y\": 1, \"w\": 2",
                "\"x\": 5, \"y\": 1, \"w\": 1",
                "frame 1 \"hero 1.aseprite\" \"spriteSourceSize\" is 1x4, the frame 2x4"},
        BadFile{"image_missing", "hero.json", "\"image\": \"hero.png\"", "\"image\": \"gone.png\"",
                "gone.png\" is not a file"},
        BadFile{"image_not_an_image", "hero.json", "\"image\": \"hero.png\"",
                "\"image\": \"image_not_an_image.json\"",
                "image_not_an_image.json\" cannot be read as an image"},
        BadFile{"image_huge", "hero.json", "\"image\": \"hero.png\"", "\"image\": \"huge.png\"",
                "huge.png\" is 20000x20000, more than 16384 pixels on a side"},
        BadFile{"size", "hero.json", "\"size\": { \"w\": 32", "\"size\": { \"w\": 33",
                "\"meta.size\" is 33x8, its image 32x8"},
        BadFile{"scale", "hero.json", "\"scale\": \"1\"", "\"scale\": \"2\"",
                "\"meta.scale\" is \"2\": only sheets exported at scale \"1\" are read"},
        BadFile{"tags_object", "hero.json", "\"frameTags\": [", "\"frameTags\": 1, \"x\": [",
                "\"meta.frameTags\" is 1, not a list"},
        BadFile{"direction", "hero.json", "\"direction\": \"pingpong\"",
                "\"direction\": \"sideways\"",
                "tag 2 \"bounce\": the direction \"sideways\" is none of forward, reverse"},
        BadFile{"tag_past_the_end", "hero.json", "\"to\": 3, \"direction\": \"forward\"",
                "\"to\": 4, \"direction\": \"forward\"",
                "tag 0 \"walk\": \"to\" is 4, not a whole number from 0 to 3"},
        BadFile{"tag_backwards", "hero.json", "\"from\": 1, \"to\": 3", "\"from\": 3, \"to\": 1",
                "tag 2 \"bounce\": \"to\" is 1, not a whole number from 3 to 3"},
        BadFile{"tag_negative", "hero.json", "\"from\": 1,", "\"from\": -1,",
                "tag 2 \"bounce\": \"from\" is -1, not a whole number from 0 to 3"},
        BadFile{"repeat_huge", "hero.json", "\"repeat\": \"3\"",
                "\"repeat\": \"99999999999999999999\"",
                "tag 2 \"bounce\": \"repeat\" is \"99999999999999999999\", not a count"},
        BadFile{"repeat_number", "hero.json", "\"repeat\": \"3\"", "\"repeat\": 3",
                "tag 2 \"bounce\": \"repeat\" is 3, not a count from \"1\" to \"65535\""}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// A tag's frame at each step from its start, one digit a step, and the first step at which it
// has finished (-1: never). Durations of frames 0 to 3: 100, 50, 70 and 30 ms, that is 6, 3, 4.2
// and 1.8 steps at 60 steps a second.
struct Play {
    const char* tag;
    const char* frames;
    int finishedAt;
};

void PrintTo(const Play& play, std::ostream* out) {
    *out << play.tag;
}

class AnimationTest : public SheetTest, public testing::WithParamInterface<Play> {};

TEST_P(AnimationTest, ShowsEachFrameForItsDurationInItsDirection) {
    const Play& play = GetParam();
    SpriteSheet sheet;
    load(sheet, SPRITES / "hero.json");
    Animation animation = sheet.animation(play.tag);
    std::string frames;
    int finishedAt = -1;
    for (std::size_t step = 0; step < std::string(play.frames).size(); ++step) {
        frames += std::to_string(animation.frame(sheet));
        if (finishedAt < 0 && animation.finished(sheet))
            finishedAt = static_cast<int>(step);
        animation.step();
    }
    EXPECT_EQ(frames, play.frames);
    EXPECT_EQ(finishedAt, play.finishedAt);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, AnimationTest,
    testing::Values(
        // 250 ms is 15 steps exactly: the second round starts on step 15.
        Play{"walk", "000000111222223000000111222223000000", -1},
        // Twice, then it stays on its last frame.
        Play{"back", "33222211100000033222211100000000000", 30},
        // Each way counts once: 1 2 3 2 1 2 3, 370 ms, over after step 22 (22.2).
        Play{"bounce", "11122222322222111222233333", 23},
        // 2 1 0 1 round and round, 270 ms a round: 16.2 steps, so the rounds start on steps 0,
        // 17 and 33, none drifting.
        Play{"turn", "2222211100000011122221110000001112222", -1}, Play{"hit", "22222222", 5}),
    [](const testing::TestParamInfo<Play>& info) { return std::string(info.param.tag); });

TEST_F(SheetTest, AnimationPlaysATagAndRestartsOnlyForAnother) {
    SpriteSheet sheet;
    load(sheet, SPRITES / "hero.json");
    Animation animation = sheet.animation("walk");
    for (int i = 0; i < 7; ++i)
        animation.step();
    const Animation saved = animation;
    animation.play(sheet.tagIndex("walk"));
    EXPECT_EQ(animation, saved);
    EXPECT_EQ(animation.frame(sheet), 1);
    animation.play(sheet.tagIndex("back"));
    EXPECT_EQ(animation.steps(), 0);
    EXPECT_EQ(animation.frame(sheet), 3);

    // No such tag, or an empty sheet: no frame, nothing to wait for.
    const Animation none = sheet.animation("jump");
    EXPECT_EQ(none.frame(sheet), -1);
    EXPECT_TRUE(none.finished(sheet));
    EXPECT_EQ(saved.frame(SpriteSheet()), -1);
}

const int BUFFER_W = 48;
const int BUFFER_H = 24;
const Rgb WHITE{255, 255, 255};

// The frames drawn into the buffer of a real window on Xvfb.
class SheetDrawingTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        started = std::make_unique<InProcessWindow>("sprites", BUFFER_W, BUFFER_H);
        StdoutCapture quiet;
        hero.load((SPRITES / "hero.json").string());
        trimmed.load((SPRITES / "hero-trimmed.json").string());
    }

    static void TearDownTestSuite() {
        hero = SpriteSheet();
        trimmed = SpriteSheet();
        started.reset();
    }

    void SetUp() override {
        ASSERT_EQ(started->startUp, "") << "the window did not start";
        ASSERT_EQ(hero.error() + trimmed.error(), "");
    }

    // The buffer after `draw` ran on it cleared to white.
    static Image render(const std::function<void()>& draw) { return started->render(draw); }

    // The bounds of the pixels of `colour`, as text: "none" when there are none.
    static std::string where(const Image& image, Rgb colour) {
        const std::optional<Box> found = extent(
            image, [colour](Rgb pixel) { return near(pixel, colour); },
            Box{0, 0, BUFFER_W - 1, BUFFER_H - 1});
        return found ? text(*found) : "none";
    }

    static std::string text(const Box& box) {
        return "(" + std::to_string(box.left) + "," + std::to_string(box.top) + ")-(" +
               std::to_string(box.right) + "," + std::to_string(box.bottom) + ")";
    }

    static inline std::unique_ptr<InProcessWindow> started;
    static inline SpriteSheet hero;
    static inline SpriteSheet trimmed;
};

// Drawn at (10, 5). An 8x8 frame whose top left quarter is red; a trimmed frame of 3x2 at (1,2)
// of its 8x8 sprite, its left column magenta and the rest cyan.
TEST_F(SheetDrawingTest, FlipsMirrorWithinTheSpritesSourceSize) {
    const Rgb red{255, 0, 0};
    const Rgb magenta{255, 0, 255};
    const Rgb cyan{0, 255, 255};
    struct Case {
        int flags;
        Box red;
        Box magenta;
        Box cyan;
    };
    const int H = ALLEGRO_FLIP_HORIZONTAL;
    const int V = ALLEGRO_FLIP_VERTICAL;
    const Case cases[] = {
        {0, {10, 5, 13, 8}, {11, 7, 11, 8}, {12, 7, 13, 8}},
        {H, {14, 5, 17, 8}, {16, 7, 16, 8}, {14, 7, 15, 8}},
        {V, {10, 9, 13, 12}, {11, 9, 11, 10}, {12, 9, 13, 10}},
        {H | V, {14, 9, 17, 12}, {16, 9, 16, 10}, {14, 9, 15, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        const Image untrimmed = render([&] { hero.draw(0, 10, 5, c.flags); });
        EXPECT_EQ(where(untrimmed, red), text(c.red));
        const Image image = render([&] { trimmed.draw(0, 10, 5, c.flags); });
        EXPECT_EQ(where(image, magenta), text(c.magenta));
        EXPECT_EQ(where(image, cyan), text(c.cyan));
        EXPECT_EQ(image.count(WHITE), BUFFER_W * BUFFER_H - 6);
    }
}

TEST_F(SheetDrawingTest, TintsAndDrawsTheAnimationsFrame) {
    const Image tinted = render([] { hero.draw(0, 0, 0, 0, al_map_rgba_f(0.5f, 1, 1, 1)); });
    EXPECT_EQ(where(tinted, Rgb{128, 0, 0}), text({0, 0, 3, 3}));
    // "back" starts on frame 3, yellow.
    const Image animated = render([] { hero.draw(hero.animation("back"), 20, 10); });
    EXPECT_EQ(where(animated, Rgb{255, 255, 0}), text({20, 10, 23, 13}));
    EXPECT_EQ(render([] { hero.draw(-1, 0, 0); }).count(WHITE), BUFFER_W * BUFFER_H);
    EXPECT_EQ(render([] { hero.draw(4, 0, 0); }).count(WHITE), BUFFER_W * BUFFER_H);
}

TEST_F(SheetDrawingTest, HeldDrawingGivesTheSamePixels) {
    const auto drawAll = [] {
        for (int i = 0; i < 4; ++i)
            hero.draw(i, 9 * i, i * 3, i % 2 ? ALLEGRO_FLIP_HORIZONTAL : ALLEGRO_FLIP_VERTICAL);
        for (int i = 0; i < 2; ++i)
            trimmed.draw(i, 5 + 9 * i, 14, i ? ALLEGRO_FLIP_HORIZONTAL : 0);
    };
    const Image oneByOne = render(drawAll);
    const Image held = render([&] {
        al_hold_bitmap_drawing(true);
        drawAll();
        al_hold_bitmap_drawing(false);
    });
    EXPECT_LT(oneByOne.count(WHITE), BUFFER_W * BUFFER_H);
    for (int y = 0; y < BUFFER_H; ++y)
        for (int x = 0; x < BUFFER_W; ++x)
            ASSERT_EQ(held.at(x, y), oneByOne.at(x, y)) << "at " << x << "," << y;
}

// A game keeps its sheets as members: they go after its run has closed the window, and a sheet
// kept past the library's end (a static, destroyed after the library's exit handler) must not
// touch the bitmap the library has destroyed.
TEST(SheetLifetimeTest, OutlivesTheWindowAndTheLibrary) {
    SpriteSheet outlivesTheLibrary;
    {
        InProcessWindow started("sprites", BUFFER_W, BUFFER_H);
        ASSERT_EQ(started.startUp, "");
        StdoutCapture quiet;
        ASSERT_TRUE(outlivesTheLibrary.load((SPRITES / "hero.json").string()));
        SpriteSheet outlivesTheWindow;
        ASSERT_TRUE(outlivesTheWindow.load((SPRITES / "hero.json").string()));
        started.window->done();
        SpriteSheet moved = std::move(outlivesTheWindow);
        EXPECT_EQ(outlivesTheWindow.image(), nullptr);
        EXPECT_NE(moved.image(), nullptr);
    }
    EXPECT_FALSE(al_is_system_installed());
}

} // namespace
