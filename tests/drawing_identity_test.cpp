// The graph curves and the grid are drawn as one line list each instead of one al_draw_line per
// segment, and a flat stretch of a curve as one long segment. These tests draw the same things both
// ways into buffer-sized bitmaps on the real renderer (OpenGL on Xvfb, as the program draws) and
// compare every pixel. The one-call-per- segment drawing lives on here only, as the reference.
#include "Game.h"
#include "Misc.h"
#include "in_process_window.h"

#include <gtest/gtest.h>

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <vector>

using namespace zarvo::test;

namespace {

constexpr int BUFFER_W = 640;
constexpr int BUFFER_H = 360;

// A colour kept as its components: al_map_rgba gives nothing but black before the library
// starts, and the cases are built before that.
struct Rgba {
    unsigned char r, g, b, a;

    ALLEGRO_COLOR colour() const { return al_map_rgba(r, g, b, a); }
};

const Rgba keyColour{250, 250, 0, 255};
const Rgba joyColour{0, 250, 250, 255};
// A joint drawn twice, or a pixel missed, shows in a translucent colour.
const Rgba translucentColour{200, 100, 50, 120};

// One graph, its samples as fed in order (oldest first).
struct GraphCase {
    const char* name;
    float x;
    float y;
    float width;
    float height;
    float zoomX;
    Rgba color;
    std::vector<float> fed;
};

// What the graph holds after `fed`: newest first, as many as span its width.
std::deque<float> history(const GraphCase& graph) {
    std::deque<float> samples;
    for (float value : graph.fed) {
        if (samples.size() * graph.zoomX >= graph.width)
            samples.pop_back();
        samples.push_front(pourcent(graph.height, value));
    }
    return samples;
}

// The graph as it was drawn before its curve became one line list.
void referenceGraph(const GraphCase& graph, ALLEGRO_FONT* font) {
    const float x = graph.x, y = graph.y, width = graph.width, height = graph.height;
    al_draw_filled_rectangle(x, y, x + width, y + height, al_map_rgba(10, 20, 20, 50));
    al_draw_rectangle(x + 0.5f, y + 0.5f - 2, x + 0.5f + width, y + 0.5f + height + 1,
                      al_map_rgba(10, 10, 0, 250), 0);
    const std::deque<float> samples = history(graph);
    const float bottom = y + height;
    float lastValue = 0;
    int time = 0;
    for (float value : samples) {
        if (time > 0)
            al_draw_line(x + time * graph.zoomX, bottom - lastValue, x + (time + 1) * graph.zoomX,
                         bottom - value, graph.color.colour(), 0);
        ++time;
        lastValue = value;
    }
    al_draw_textf(font, graph.color.colour(), x + 2, bottom - samples.front(), 0, "%s", graph.name);
}

// The grid as it was drawn before it became one line list.
void referenceGrid(int sizeX, int sizeY, ALLEGRO_COLOR color) {
    for (int i = 0; i < BUFFER_W / sizeX; ++i) {
        const float x = i * sizeX + 0.5f;
        al_draw_line(x, 0.5f, x, BUFFER_H + 0.5f, color, 0);
    }
    for (int i = 0; i <= BUFFER_H / sizeY; ++i) {
        const float y = i * sizeY + 0.5f;
        al_draw_line(0.5f, y, BUFFER_W + 0.5f, y, color, 0);
    }
}

Graph engineGraph(const GraphCase& graph) {
    Graph result(graph.name, graph.x, graph.y, graph.width, graph.height, graph.zoomX,
                 graph.color.colour());
    for (float value : graph.fed)
        result.addValue(value);
    return result;
}

// A marker coordinate wandering one pixel at a time over `extent` pixels, as the graph of a
// marker position receives it: a percentage of the extent, rarely a whole number.
std::vector<float> wanderingPosition(int samples, int extent, unsigned seed) {
    std::mt19937 random(seed);
    int position = extent / 2;
    std::vector<float> fed;
    for (int i = 0; i < samples; ++i) {
        position = std::clamp(position + static_cast<int>(random() % 3) - 1, 0, extent);
        fed.push_back(pourcent(extent, position));
    }
    return fed;
}

// A direction held and released in runs, as a direction graph receives it.
std::vector<float> directionPresses(int samples, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<float> fed;
    while (static_cast<int>(fed.size()) < samples) {
        const float value = fed.size() / 7 % 2 ? 80 : 20;
        fed.insert(fed.end(), 1 + random() % 20, value);
    }
    fed.resize(samples);
    return fed;
}

// Values beyond the box on both sides, in large jumps.
std::vector<float> jumps(int samples, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<float> fed;
    for (int i = 0; i < samples; ++i)
        fed.push_back(static_cast<float>(random() % 1500) / 10 - 25);
    return fed;
}

class DrawingIdentityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        started = std::make_unique<InProcessWindow>("drawing identity", BUFFER_W, BUFFER_H);
        window = started->window;
    }

    static void TearDownTestSuite() {
        window.reset();
        started.reset();
    }

    void SetUp() override { ASSERT_EQ(started->startUp, "") << "the window did not start"; }

    // `draw` done on a buffer-sized video bitmap, as the program's back buffer is, over the
    // scene's background; the pixels read back row by row.
    static std::vector<std::uint32_t> render(const std::function<void()>& draw) {
        ALLEGRO_BITMAP* bitmap = al_create_bitmap(BUFFER_W, BUFFER_H);
        al_set_target_bitmap(bitmap);
        al_clear_to_color(al_map_rgb(25, 70, 80));
        draw();
        std::vector<std::uint32_t> pixels(BUFFER_W * BUFFER_H);
        const ALLEGRO_LOCKED_REGION* region =
            al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
        for (int y = 0; y < BUFFER_H; ++y)
            std::memcpy(&pixels[y * BUFFER_W],
                        static_cast<const char*>(region->data) + y * region->pitch,
                        BUFFER_W * sizeof(std::uint32_t));
        al_unlock_bitmap(bitmap);
        al_destroy_bitmap(bitmap);
        return pixels;
    }

    // Every pixel the same; and the reference must have drawn something, or the comparison
    // proves nothing.
    static void expectSamePixels(const std::function<void()>& drawn,
                                 const std::function<void()>& reference) {
        const std::vector<std::uint32_t> actual = render(drawn);
        const std::vector<std::uint32_t> expected = render(reference);
        ASSERT_NE(expected, render([] {})) << "the reference drew nothing";
        int differences = 0;
        int first = -1;
        for (int i = 0; i < BUFFER_W * BUFFER_H; ++i)
            if (actual[i] != expected[i]) {
                ++differences;
                if (first < 0)
                    first = i;
            }
        EXPECT_EQ(differences, 0) << "first at (" << first % BUFFER_W << ", " << first / BUFFER_W
                                  << "): " << std::hex << actual[first] << " instead of "
                                  << expected[first];
    }

    static inline std::unique_ptr<InProcessWindow> started;
    static inline std::shared_ptr<Window> window;
};

class GraphIdentityTest : public DrawingIdentityTest,
                          public ::testing::WithParamInterface<GraphCase> {};

TEST_P(GraphIdentityTest, CurveMatchesOneLinePerSegment) {
    const GraphCase& graph = GetParam();
    Graph drawn = engineGraph(graph);
    expectSamePixels([&] { drawn.render(window); }, [&] { referenceGraph(graph, window->font()); });
}

std::vector<GraphCase> graphCases() {
    return {
        {"FullHistoryOnePixelPerSample", 10, 250, 480, 100, 1, joyColour,
         wanderingPosition(600, BUFFER_H, 1)},
        {"FullHistoryTwoPixelsPerSample", 10, 250, 480, 100, 2, keyColour,
         wanderingPosition(300, BUFFER_W, 2)},
        {"DirectionPresses", 10, 130, 480, 100, 1, keyColour, directionPresses(500, 3)},
        {"BeyondTheBoxBothWays", 40, 120, 480, 50, 1, joyColour, jumps(480, 4)},
        {"FractionalPlaceAndStep", 10.25f, 40.75f, 300, 100, 1.5f, keyColour,
         wanderingPosition(250, 100, 5)},
        {"TranslucentColourOverlapsAtJoints", 10, 10, 480, 100, 1, translucentColour,
         jumps(480, 6)},
        {"AtRestAtAFractionalHeight", 10, 250, 480, 100, 2, joyColour,
         std::vector<float>(300, pourcent(BUFFER_W, 321))},
        {"TranslucentPressesWithFlatStretches", 10, 130, 480, 100, 1, translucentColour,
         directionPresses(500, 7)},
        {"FlatStretchesAtAFractionalPlaceAndStep", 10.25f, 40.75f, 300, 100, 1.5f, joyColour,
         directionPresses(250, 8)},
        {"SameHeightAgainAfterOneSampleAway", 10, 10, 480, 100, 2, translucentColour,
         std::vector<float>{20, 20, 20, 80, 20, 20, 20, 20, 50, 20, 20}},
        {"TwoSamples", 10, 250, 480, 100, 2, joyColour, {80, 20}},
        {"OneSample", 10, 250, 480, 100, 2, joyColour, {55}},
    };
}

INSTANTIATE_TEST_SUITE_P(Graphs, GraphIdentityTest, ::testing::ValuesIn(graphCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct GridCase {
    const char* name;
    int sizeX;
    int sizeY;
};

class GridIdentityTest : public DrawingIdentityTest,
                         public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridIdentityTest, GridMatchesOneLinePerCall) {
    const GridCase& grid = GetParam();
    const ALLEGRO_COLOR colour = al_map_rgba(30, 40, 50, 50);
    expectSamePixels([&] { window->drawGrid(grid.sizeX, grid.sizeY, colour); },
                     [&] { referenceGrid(grid.sizeX, grid.sizeY, colour); });
}

const GridCase gridCases[] = {
    {"Square16", 16, 16},
    {"Wide16By8", 16, 8},
    {"EveryPixel", 1, 1},
    {"Uneven7By5", 7, 5},
    {"WholeBuffer", BUFFER_W, BUFFER_H},
    {"WiderThanTheBuffer", BUFFER_W + 1, BUFFER_H + 1},
};

INSTANTIATE_TEST_SUITE_P(Grids, GridIdentityTest, ::testing::ValuesIn(gridCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The demo's grid and twelve graphs, laid out and fed as in the game, over one another in the
// scene's order: each graph's translucent background covers the curves drawn before it.
TEST_F(DrawingIdentityTest, SceneGraphsAndGridMatchTheOneCallPerLineDrawing) {
    const struct {
        const char* name;
        float y;
        float zoomX;
        Rgba color;
        std::vector<float> fed;
    } layout[] = {
        {"GamePad X", 250, 2, joyColour, wanderingPosition(700, BUFFER_H, 11)},
        {"GamePad Y", 250, 2, joyColour, wanderingPosition(700, BUFFER_W, 12)},
        {"Keyboard X", 250, 2, keyColour, wanderingPosition(700, BUFFER_H, 13)},
        {"Keyboard Y", 250, 2, keyColour, wanderingPosition(700, BUFFER_W, 14)},
        {"G UP", 10, 1, joyColour, directionPresses(700, 15)},
        {"K UP", 130, 1, keyColour, directionPresses(700, 16)},
        {"G DOWN", 10, 1, joyColour, directionPresses(700, 17)},
        {"K DOWN", 130, 1, keyColour, directionPresses(700, 18)},
        {"G LEFT", 10, 1, joyColour, directionPresses(700, 19)},
        {"K LEFT", 130, 1, keyColour, directionPresses(700, 20)},
        {"G RIGHT", 10, 1, joyColour, directionPresses(700, 21)},
        {"K RIGHT", 130, 1, keyColour, directionPresses(700, 22)},
    };
    std::vector<GraphCase> graphs;
    for (const auto& graph : layout)
        graphs.push_back({graph.name, 10, graph.y, 480, 100, graph.zoomX, graph.color, graph.fed});
    std::vector<Graph> drawn;
    for (const GraphCase& graph : graphs)
        drawn.push_back(engineGraph(graph));
    const ALLEGRO_COLOR gridColour = al_map_rgba(30, 40, 50, 50);

    expectSamePixels(
        [&] {
            window->drawGrid(16, 16, gridColour);
            for (Graph& graph : drawn)
                graph.render(window);
        },
        [&] {
            referenceGrid(16, 16, gridColour);
            for (const GraphCase& graph : graphs)
                referenceGraph(graph, window->font());
        });
}

} // namespace
