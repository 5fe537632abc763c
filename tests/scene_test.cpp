// Scene objects: markers and graphs drawn into the window's back buffer, read back pixel by
// pixel, and pourcent. The window needs a display and its font, so the drawing tests start the
// window in-process on an Xvfb server of their own.
#include "Game.h"
#include "Image.h"
#include "in_process_window.h"
#include "pixel_bounds.h"
#include <zarvo/Misc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace zarvo;
using namespace zarvo::test;

namespace {

// Checks what markers and graphs paint by looking at pixels instead of at the objects' fields. The
// fixture keeps one window running for a suite; a drawing test builds a Graph or an EntityPlayer,
// passes its render call to render(), and gets back a copy of the buffer, in which extent() looks
// for colours within a rectangle. Expected positions come from the object's geometry and, for
// text, from the font's measurements taken by ink(). Samples and lamp flags must be set before
// render() runs, since the copy does not follow later changes. The tests of pourcent and random
// need no window.
const Rgb white{255, 255, 255};
const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0};
const Rgb curveColour{250, 250, 0};

// Where the ink of a text lies relative to the point it is drawn at.
struct TextInk {
    // The offset from the drawing point to the first inked pixel: glyphs need not touch the top or
    // left of their text box, so a test that expects ink at the drawing point itself would be off
    // by this much.
    int offsetX;
    int offsetY;
    int width;
    int height;
    // The width the font reserves for the text, which can differ from the inked width. Centring
    // goes by this one, which is why the caption check needs both.
    int advance;
};

class SceneTest : public ::testing::Test {
protected:
    static constexpr int BUFFER_W = 640;
    static constexpr int BUFFER_H = 360;

    static void SetUpTestSuite() {
        started = std::make_unique<InProcessWindow>("scene", BUFFER_W, BUFFER_H);
        window = started->window;
    }

    static void TearDownTestSuite() {
        // The fixture's own reference goes first, so that it does not keep the Window alive while
        // the object that started it is being destroyed.
        window.reset();
        started.reset();
    }

    // A fatal failure here makes GoogleTest skip the test body, so no test draws into a window
    // that did not start. TearDown still runs, and finds an empty picture.
    void SetUp() override { ASSERT_EQ(started->startUp, "") << "the window did not start"; }

    // Keeps the last picture of a failing test for a look.
    void TearDown() override {
        if (!HasFailure() || picture.width() == 0)
            return;
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, as in
        // "DrawsTheSampleAtItsPercentageOfTheHeight/Height50Value80", which would otherwise be
        // taken for a directory in the file name.
        std::replace(test.begin(), test.end(), '/', '-');
        const std::string name = "/tmp/zarvo-scene-" + test + ".ppm";
        picture.savePpm(name);
        std::cout << "the last picture is in " << name << "\n";
    }

    // The buffer after `draw` ran on it cleared to white, kept as the last picture.
    Image render(const std::function<void()>& draw) {
        Image image = started->render(draw);
        picture = image;
        return image;
    }

    static TextInk ink(const std::string& text) {
        TextInk result{};
        al_get_text_dimensions(window->font(), text.c_str(), &result.offsetX, &result.offsetY,
                               &result.width, &result.height);
        result.advance = al_get_text_width(window->font(), text.c_str());
        return result;
    }

    static inline std::unique_ptr<InProcessWindow> started;
    static inline std::shared_ptr<DemoWindow> window;
    Image picture;
};

// A graph's box; the curve colour is the one no other part of the scene uses.
struct GraphBox {
    float x;
    float y;
    float width;
    float height;
    // The distance in columns between neighbouring samples; the newest one sits this far right of
    // x.
    float zoomX;

    // The cast drops any fraction, so the boxes in these tests have whole-number edges; otherwise
    // the expected rows could be one off.
    int bottom() const { return static_cast<int>(y + height); }
};

Graph makeGraph(const char* name, const GraphBox& box) {
    return Graph(name, box.x, box.y, box.width, box.height, box.zoomX, al_map_rgb(250, 250, 0));
}

bool isCurve(Rgb colour) {
    return colour == curveColour;
}

TEST_F(SceneTest, GraphDrawsBackgroundFrameOneLineAndItsLabel) {
    const GraphBox box{20, 40, 200, 100, 40};
    Graph graph = makeGraph("ab", box);
    graph.addValue(80);
    graph.addValue(20);
    const Image image = render([&] { graph.render(window); });
    const int bottom = box.bottom(); // 140

    const Rgb background = blendOver(white, {10, 20, 20}, 50);
    const Rgb frameOnWhite = blendOver(white, {10, 10, 0}, 250);
    EXPECT_TRUE(near(image.at(200, 50), background)) << image.at(200, 50);
    EXPECT_TRUE(near(image.at(21, 40), background)) << "the box starts at its corner";

    // The hairline frame runs two rows above the box and one row below it, on the box's left
    // column and one column right of it.
    struct Probe {
        int x;
        int y;
        Rgb expected;
        const char* where;
    };
    // The box covers columns 20 to 219 and rows 40 to 139. The left side, column 20, therefore
    // blends over the shaded background, while the right side, column 220, and the rows 38 and 141
    // blend over plain white. The white neighbours show that each side is one pixel thick.
    const Probe frame[] = {
        {120, 38, frameOnWhite, "top side"},
        {120, 39, white, "gap above the box"},
        {120, 37, white, "above the top side"},
        {120, bottom + 1, frameOnWhite, "bottom side"},
        {120, bottom, white, "gap below the box"},
        {120, bottom + 2, white, "below the bottom side"},
        {20, 90, blendOver(background, {10, 10, 0}, 250), "left side over the box"},
        {19, 90, white, "left of the left side"},
        {220, 90, frameOnWhite, "right side"},
        {221, 90, white, "right of the right side"},
    };
    for (const Probe& probe : frame)
        EXPECT_TRUE(near(image.at(probe.x, probe.y), probe.expected))
            << probe.where << ": " << image.at(probe.x, probe.y) << " instead of "
            << probe.expected;

    // One line from the newest sample (20) at x + zoom to the older one (80) at x + 2 zoom; the
    // label sits apart, left of x + zoom.
    const auto curve = extent(image, isCurve, {50, 0, BUFFER_W - 1, BUFFER_H - 1});
    ASSERT_TRUE(curve);
    // With x 20 and a spacing of 40, the samples lie at columns 20 + 40 = 60 and 20 + 80 = 100.
    // Their values 80 and 20 in a box 100 high give rows 140 - 80 = 60 and 140 - 20 = 120.
    EXPECT_NEAR(curve->left, 60, 1);
    EXPECT_NEAR(curve->right, 100, 1);
    EXPECT_NEAR(curve->top, bottom - 80, 1);
    EXPECT_NEAR(curve->bottom, bottom - 20, 1);
    EXPECT_TRUE(extent(image, isCurve, {58, bottom - 24, 64, bottom - 16}))
        << "the newest end is low";
    EXPECT_TRUE(extent(image, isCurve, {96, bottom - 84, 102, bottom - 76}))
        << "the older end is high";
    // The extent alone would be the same for a line sloping the other way, so the corner above the
    // newest sample must be empty.
    EXPECT_FALSE(extent(image, isCurve, {56, bottom - 84, 66, bottom - 70}));

    // The label's text box has its top at the newest sample's height.
    const TextInk label = ink("ab");
    const auto labelInk = extent(image, [&](Rgb colour) { return !near(colour, background); },
                                 {22, bottom - 40, 22 + label.advance, bottom - 1});
    ASSERT_TRUE(labelInk);
    EXPECT_EQ(labelInk->top, bottom - 20 + label.offsetY);
    EXPECT_NEAR(labelInk->left, 22 + label.offsetX, 1);
}

TEST_F(SceneTest, AGraphWithOneSampleDrawsNoCurve) {
    const GraphBox box{20, 40, 200, 100, 40};
    Graph graph = makeGraph("ab", box);
    graph.addValue(50);
    const Image image = render([&] { graph.render(window); });

    // A line needs two ends, so a single sample leaves only the label. The search for a curve
    // starts past the label's advance, so that the label's ink cannot be mistaken for one.
    const TextInk label = ink("ab");
    EXPECT_FALSE(extent(image, isCurve, {22 + label.advance, 0, BUFFER_W - 1, BUFFER_H - 1}))
        << "a curve beside the label";
    const auto labelInk = extent(image,
                                 [](Rgb colour) {
                                     return !near(colour, blendOver(white, {10, 20, 20}, 50));
                                 },
                                 {22, box.bottom() - 60, 22 + label.advance, box.bottom() - 1});
    ASSERT_TRUE(labelInk);
    EXPECT_EQ(labelInk->top, box.bottom() - 50 + label.offsetY);
}

// A sample is stored as a percentage of the graph's height and drawn that many pixels above
// the box's bottom, outside the box if need be.
struct ScaleCase {
    float height;
    float value;
    int pixelsAboveBottom;
};

class SampleScaleTest : public SceneTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SampleScaleTest, DrawsTheSampleAtItsPercentageOfTheHeight) {
    // The box's bottom stays at row 340 whatever its height.
    const GraphBox box{20, 340 - GetParam().height, 200, GetParam().height, 40};
    Graph graph = makeGraph("ab", box);
    // The value is added twice because one sample draws no curve; two equal ones give a level
    // line, whose top and bottom must both be the expected row.
    graph.addValue(GetParam().value);
    graph.addValue(GetParam().value);
    const Image image = render([&] { graph.render(window); });

    const int expectedRow = box.bottom() - GetParam().pixelsAboveBottom;
    const auto curve = extent(image, isCurve, {50, 0, BUFFER_W - 1, BUFFER_H - 1});
    ASSERT_TRUE(curve);
    EXPECT_NEAR(curve->top, expectedRow, 1);
    EXPECT_NEAR(curve->bottom, expectedRow, 1);
    EXPECT_NEAR(curve->left, 60, 1);
    EXPECT_NEAR(curve->right, 100, 1);
}

// The second case leaves the box: 80 of 50 is 160 %, so the line is at row 340 - 160 = 180, while
// the box begins at row 290.
const ScaleCase scaleCases[] = {
    {100, 80, 80},
    {50, 80, 160},
    {200, 80, 40},
    {50, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Heights, SampleScaleTest, ::testing::ValuesIn(scaleCases),
                         [](const auto& info) {
                             // The casts keep the decimal point of std::to_string(float) out of
                             // the name, as GoogleTest accepts only letters, digits and
                             // underscores. Both numbers are needed, since two cases share the
                             // height 50.
                             return "Height" + std::to_string(static_cast<int>(info.param.height)) +
                                    "Value" + std::to_string(static_cast<int>(info.param.value));
                         });

// A graph keeps the N newest samples, N the smallest count whose spacing covers the width. Fed
// 90 and 60 first and then low samples, its highest point tells which old samples it still
// holds.
struct HistoryCase {
    float zoomX;
    int samplesKept;
};

class HistoryTest : public SceneTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryTest, KeepsTheNewestSamplesThatSpanTheWidth) {
    const GraphBox box{10, 200, 480, 100, GetParam().zoomX};
    const int kept = GetParam().samplesKept;
    Graph graph = makeGraph("h", box);
    // Gives the curve's height above the box's bottom and its rightmost column, or -1 for both
    // when nothing is drawn, which fails the comparisons below. The whole buffer is searched,
    // label included; the label hangs from the newest sample's height and so cannot raise the top.
    const auto highestPoint = [&] {
        const Image image = render([&] { graph.render(window); });
        const auto curve = extent(image, isCurve, {0, 0, BUFFER_W - 1, BUFFER_H - 1});
        return std::make_pair(curve ? box.bottom() - curve->top : -1, curve ? curve->right : -1);
    };

    graph.addValue(90);
    graph.addValue(60);
    // Starts at 2 to count the 90 and the 60, so that exactly `kept` samples are in. This needs
    // `kept` to be at least 2.
    for (int i = 2; i < kept; ++i)
        graph.addValue(10);
    const auto [fullHeight, fullRight] = highestPoint();
    EXPECT_NEAR(fullHeight, 90, 1) << "the oldest sample is gone too early";
    EXPECT_NEAR(fullRight, box.x + kept * box.zoomX, 1);

    graph.addValue(10);
    const auto [nextHeight, nextRight] = highestPoint();
    EXPECT_NEAR(nextHeight, 60, 1) << "90 must go, 60 must stay";
    // The right end stays put although a sample was added: the count is at its limit, so the 60
    // has moved into the place the 90 had.
    EXPECT_NEAR(nextRight, box.x + kept * box.zoomX, 1);
}

const HistoryCase historyCases[] = {
    {2, 240}, {1, 480}, {7, 69}, // 69 x 7 = 483 is the first multiple of 7 to reach 480
};

INSTANTIATE_TEST_SUITE_P(Spacings, HistoryTest, ::testing::ValuesIn(historyCases),
                         [](const auto& info) {
                             return "Zoom" + std::to_string(static_cast<int>(info.param.zoomX)) +
                                    "Keeps" + std::to_string(info.param.samplesKept);
                         });

// The four lamps of a marker, where they sit relative to its centre.
struct Lamp {
    const char* name;
    int dx;
    int dy;
    // A pointer to member, so that one loop can set the flags that belong to the lamp names in the
    // parameter. A name that matches no lamp would light nothing and raise no error.
    bool EntityPlayer::*flag;
};

const Lamp lamps[] = {
    {"up", 0, -24, &EntityPlayer::_up},
    {"down", 0, 24, &EntityPlayer::_down},
    {"left", -48, 0, &EntityPlayer::_left},
    {"right", 48, 0, &EntityPlayer::_right},
};

class MarkerTest : public SceneTest, public ::testing::WithParamInterface<std::set<std::string>> {};

TEST_P(MarkerTest, DrawsEllipseCentredCaptionAndFourLamps) {
    const int cx = 320;
    const int cy = 180;
    EntityPlayer marker(1, "Keyboard", cx, cy);
    for (const Lamp& lamp : lamps)
        marker.*lamp.flag = GetParam().count(lamp.name) > 0;
    ShapeBatch shapes;
    const Image image = render([&] { drawMarkers({marker}, shapes, window->font()); });

    for (const Lamp& lamp : lamps) {
        const Rgb expected = GetParam().count(lamp.name) ? red : black;
        const int x = cx + lamp.dx;
        const int y = cy + lamp.dy;
        const auto disc = extent(image, [&](Rgb colour) { return colour == expected; },
                                 {x - 8, y - 8, x + 8, y + 8});
        ASSERT_TRUE(disc) << lamp.name << " lamp is not " << expected;
        EXPECT_NEAR((disc->left + disc->right + 1) / 2.0, x, 0.5) << lamp.name;
        EXPECT_NEAR((disc->top + disc->bottom + 1) / 2.0, y, 0.5) << lamp.name;
        EXPECT_NEAR(disc->right - disc->left + 1, 8, 1) << lamp.name << " lamp radius";
    }

    const Rgb fill = blendOver(white, {40, 40, 20}, 150);
    EXPECT_TRUE(near(image.at(cx, cy + 12), fill)) << image.at(cx, cy + 12);
    EXPECT_TRUE(near(image.at(cx - 40, cy), fill)) << image.at(cx - 40, cy);
    EXPECT_EQ(image.at(cx + 40, cy - 20), white) << "outside the ellipse";

    // The outline, lamps aside, is symmetric about the centre and 96 by 48 across.
    const auto outline = extent(image,
                                [](Rgb colour) {
                                    return colour == Rgb{100, 210, 20};
                                },
                                {cx - 60, cy - 40, cx + 60, cy + 40});
    ASSERT_TRUE(outline);
    EXPECT_NEAR(outline->left + outline->right + 1, 2 * cx, 1);
    EXPECT_NEAR(outline->top + outline->bottom + 1, 2 * cy, 1);
    EXPECT_NEAR(outline->bottom - outline->top + 1, 48, 2);
    const std::pair<int, int> diagonals[] = {{34, 17}, {-34, 17}, {34, -17}, {-34, -17}};
    for (const auto& [dx, dy] : diagonals)
        EXPECT_TRUE(extent(image,
                           [](Rgb colour) {
                               return colour == Rgb{100, 210, 20};
                           },
                           {cx + dx - 2, cy + dy - 2, cx + dx + 2, cy + dy + 2}))
            << "no outline near " << dx << "," << dy;

    // The caption "1 : Keyboard" is centred on the marker, its text box's top 8 pixels above.
    const TextInk caption = ink("1 : Keyboard");
    const auto captionInk = extent(image, [&](Rgb colour) { return !near(colour, fill); },
                                   {cx - 40, cy - 9, cx + 40, cy + 2});
    ASSERT_TRUE(captionInk);
    const double inkCentre = cx - caption.advance / 2.0 + caption.offsetX + caption.width / 2.0;
    EXPECT_NEAR((captionInk->left + captionInk->right + 1) / 2.0, inkCentre, 1);
    EXPECT_EQ(captionInk->top, cy - 8 + caption.offsetY);
    EXPECT_TRUE(extent(
        image,
        [](Rgb colour) {
            return colour == Rgb{200, 150, 80};
        },
        *captionInk));
}

INSTANTIATE_TEST_SUITE_P(Flags, MarkerTest,
                         ::testing::Values(std::set<std::string>{},
                                           std::set<std::string>{"up", "right"},
                                           std::set<std::string>{"down", "left"},
                                           std::set<std::string>{"up", "down", "left", "right"}),
                         [](const auto& info) {
                             // A set iterates in sorted order, so all four lamps give
                             // "Lit_down_left_right_up", whatever order the parameter lists them
                             // in.
                             std::string name = "Lit";
                             for (const std::string& lamp : info.param)
                                 name += "_" + lamp;
                             return info.param.empty() ? std::string("NoneLit") : name;
                         });

TEST(PourcentTest, GivesTheValueAsAPercentageOfTheMaximum) {
    const struct {
        float maxValue;
        float value;
        float percent;
    } cases[] = {
        {480, 240, 50},
        {100, 0, 0},
        {10, 8, 80},
        {100, 80, 80},
        {50, 80, 160},
        // Multiplied before dividing: 100 x (1 / 3) would give 33.3333359.
        {3, 1, 33.3333321f},
    };
    // Compared exactly on purpose: 33.3333321 and 33.3333359 are neighbouring floats, and
    // EXPECT_FLOAT_EQ would accept either.
    for (const auto& example : cases)
        EXPECT_EQ(pourcent(example.maxValue, example.value), example.percent)
            << example.value << " of " << example.maxValue;
}

} // namespace
