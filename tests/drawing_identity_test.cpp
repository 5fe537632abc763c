// The scene is drawn in fewer calls than one per shape: the graph curves and the grid as one line
// list each instead of one al_draw_line per segment, a flat stretch of a curve as one long segment,
// the graph boxes from kept pictures, shapes gathered into one triangle list, the markers together.
// These tests draw the same things both ways into buffer-sized bitmaps on the real renderer
// (OpenGL on Xvfb, as the program draws) and compare every pixel. The one-call-per-shape drawing
// lives on here only, as the reference.
#include "Game.h"
#include "XClient.h"
#include "in_process_window.h"
#include <zarvo/Misc.h>

#include <gtest/gtest.h>

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

using namespace zarvo;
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

const Rgba backgroundColour{25, 70, 80, 255};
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

    // The pixels of a buffer-sized bitmap, row by row, each one 0xAABBGGRR.
    static std::vector<std::uint32_t> pixelsOf(ALLEGRO_BITMAP* bitmap) {
        std::vector<std::uint32_t> pixels(BUFFER_W * BUFFER_H);
        const ALLEGRO_LOCKED_REGION* region =
            al_lock_bitmap(bitmap, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
        for (int y = 0; y < BUFFER_H; ++y)
            std::memcpy(&pixels[y * BUFFER_W],
                        static_cast<const char*>(region->data) + y * region->pitch,
                        BUFFER_W * sizeof(std::uint32_t));
        al_unlock_bitmap(bitmap);
        return pixels;
    }

    // `draw` done on a buffer-sized video bitmap, as the program's back buffer is, over the
    // scene's background; the pixels read back row by row.
    static std::vector<std::uint32_t> render(const std::function<void()>& draw) {
        ALLEGRO_BITMAP* bitmap = al_create_bitmap(BUFFER_W, BUFFER_H);
        al_set_target_bitmap(bitmap);
        al_clear_to_color(backgroundColour.colour());
        draw();
        const std::vector<std::uint32_t> pixels = pixelsOf(bitmap);
        al_destroy_bitmap(bitmap);
        return pixels;
    }

    // Every pixel the same, or no channel of any pixel more than `tolerance` apart; and the
    // reference must have drawn something, or the comparison proves nothing.
    static void expectSamePixels(const std::function<void()>& drawn,
                                 const std::function<void()>& reference, int tolerance = 0) {
        const std::vector<std::uint32_t> actual = render(drawn);
        const std::vector<std::uint32_t> expected = render(reference);
        ASSERT_NE(expected, render([] {})) << "the reference drew nothing";
        int differences = 0, largest = 0, worst = 0;
        for (int i = 0; i < BUFFER_W * BUFFER_H; ++i) {
            if (actual[i] == expected[i])
                continue;
            ++differences;
            for (int shift = 0; shift < 32; shift += 8) {
                const int difference = std::abs(static_cast<int>(actual[i] >> shift & 255) -
                                                static_cast<int>(expected[i] >> shift & 255));
                if (difference > largest) {
                    largest = difference;
                    worst = i;
                }
            }
        }
        EXPECT_LE(largest, tolerance)
            << differences << " pixels differ, the most at (" << worst % BUFFER_W << ", "
            << worst / BUFFER_W << "): " << std::hex << actual[worst] << " instead of "
            << expected[worst];
    }

    static inline std::unique_ptr<InProcessWindow> started;
    static inline std::shared_ptr<DemoWindow> window;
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

// The demo's twelve graphs, laid out as in the game; position graph i is fed `positions(i)`,
// direction graph i `presses(i)`.
std::vector<GraphCase> sceneGraphs(
    const std::function<std::vector<float>(int)>& positions,
    const std::function<std::vector<float>(int)>& presses = [](int i) {
        return directionPresses(700, 15 + i);
    }) {
    const struct {
        const char* name;
        float y;
        Rgba color;
    } layout[] = {
        {"GamePad X", 250, joyColour},  {"GamePad Y", 250, joyColour},
        {"Keyboard X", 250, keyColour}, {"Keyboard Y", 250, keyColour},
        {"G UP", 10, joyColour},        {"K UP", 130, keyColour},
        {"G DOWN", 10, joyColour},      {"K DOWN", 130, keyColour},
        {"G LEFT", 10, joyColour},      {"K LEFT", 130, keyColour},
        {"G RIGHT", 10, joyColour},     {"K RIGHT", 130, keyColour},
    };
    std::vector<GraphCase> graphs;
    for (int i = 0; i < 12; ++i)
        graphs.push_back({layout[i].name, 10, layout[i].y, 480, 100, i < 4 ? 2.0f : 1.0f,
                          layout[i].color, i < 4 ? positions(i) : presses(i - 4)});
    return graphs;
}

// Markers wandering near the centre, as in play.
std::vector<GraphCase> sceneInPlay() {
    return sceneGraphs(
        [](int i) { return wanderingPosition(700, i % 2 ? BUFFER_W : BUFFER_H, 11 + i); });
}

// A value moving one step per sample through `stops`, `samples` samples from one to the next.
std::vector<float> sweep(const std::vector<float>& stops, int samples) {
    std::vector<float> fed;
    for (std::size_t leg = 0; leg + 1 < stops.size(); ++leg)
        for (int i = 0; i < samples; ++i)
            fed.push_back(stops[leg] + (stops[leg + 1] - stops[leg]) * i / samples);
    fed.push_back(stops.back());
    return fed;
}

const Rgba gridColour{30, 40, 50, 50};

std::vector<Graph> engineGraphs(const std::vector<GraphCase>& graphs) {
    std::vector<Graph> drawn;
    for (const GraphCase& graph : graphs)
        drawn.push_back(engineGraph(graph));
    return drawn;
}

// The grid and the graphs over one another in the scene's order, the reference way: one call per
// line, each graph's translucent background covering the curves and names drawn before it.
void referenceScene(const std::vector<GraphCase>& graphs, int gridW, int gridH,
                    ALLEGRO_FONT* font) {
    referenceGrid(gridW, gridH, gridColour.colour());
    for (const GraphCase& graph : graphs)
        referenceGraph(graph, font);
}

// The scene's graphs drawn together (GraphBoxes) over the grid, against the reference. A frame may
// come first into the same buffer, with the same boxes fed other samples over a grid and a
// background of its own, so that the pictures of the boxes are kept from it or made again.
struct SceneCase {
    const char* name;
    std::vector<GraphCase> graphs;
    int gridW;
    int gridH;
    int earlierGridW; // 0: no frame before
    int earlierGridH;
    Rgba earlierBackground = backgroundColour;
    Rgba earlierGrid = gridColour;
};

// A frame's scene: its background, its grid and the graphs over them.
void drawScene(GraphBoxes& boxes, std::vector<Graph>& graphs, const GraphBoxes::Ground& ground,
               const std::shared_ptr<DemoWindow>& window) {
    al_clear_to_color(ground.background);
    window->drawGrid(ground.gridW, ground.gridH, ground.grid);
    boxes.render(graphs, window, ground);
}

class SceneIdentityTest : public DrawingIdentityTest,
                          public ::testing::WithParamInterface<SceneCase> {};

// Where the boxes' pictures stand in for the backgrounds, the curves are drawn in the colours the
// later backgrounds give them and the names' area is drawn again as the reference draws it: no
// pixel may differ, in any channel.
TEST_P(SceneIdentityTest, GraphsDrawnTogetherMatchTheOneCallPerLineDrawing) {
    const SceneCase& scene = GetParam();
    std::vector<Graph> drawn = engineGraphs(scene.graphs);
    std::vector<GraphCase> earlierCases = scene.graphs;
    for (GraphCase& graph : earlierCases)
        graph.fed.resize(graph.fed.size() / 2);
    std::vector<Graph> earlier = engineGraphs(earlierCases);
    GraphBoxes boxes;
    expectSamePixels(
        [&] {
            if (scene.earlierGridW > 0)
                drawScene(boxes, earlier,
                          {scene.earlierBackground.colour(), scene.earlierGridW, scene.earlierGridH,
                           scene.earlierGrid.colour()},
                          window);
            drawScene(boxes, drawn,
                      {backgroundColour.colour(), scene.gridW, scene.gridH, gridColour.colour()},
                      window);
        },
        [&] { referenceScene(scene.graphs, scene.gridW, scene.gridH, window->font()); });
}

std::vector<SceneCase> sceneCases() {
    const auto flat = [](float value) {
        return [value](int) { return std::vector<float>(700, value); };
    };
    std::vector<GraphCase> translucent = sceneInPlay();
    translucent[6].color = translucentColour;
    // The keyboard's direction graphs further right: the names of the boxes no longer lie in
    // columns inside every box.
    std::vector<GraphCase> shifted = sceneInPlay();
    for (GraphCase& graph : shifted)
        if (graph.y == 130)
            graph.x = 150;
    return {
        {"InPlay", sceneInPlay(), 16, 16, 0, 0},
        {"PicturesKeptFromAnEarlierFrame", sceneInPlay(), 16, 16, 16, 16},
        {"PicturesMadeAgainForAnotherGrid", sceneInPlay(), 16, 16, 8, 4},
        {"PicturesMadeAgainForAnotherBackground", sceneInPlay(), 16, 16, 16, 16, {90, 20, 40, 255}},
        {"PicturesMadeAgainForAnotherGridColour",
         sceneInPlay(),
         16,
         16,
         16,
         16,
         backgroundColour,
         {200, 200, 200, 120}},
        {"AtRest", sceneGraphs(flat(50), flat(20)), 16, 16, 0, 0},
        // The curves reach the rows just inside the backgrounds, under the frames.
        {"CurvesAtTheInsideEdges", sceneGraphs([](int i) {
             return sweep({50, 1, 99, 1, 99, 50}, 20 + 10 * i);
         }),
         16, 16, 0, 0},
        // Markers at the buffer's edges: curves on the edges of the backgrounds, where the
        // frames run, and names that leave the boxes.
        {"CurvesOnTheTopEdges", sceneGraphs([](int i) {
             return sweep({50, 100, 100, 50}, 30 + i);
         }),
         16, 16, 0, 0},
        {"CurvesOnTheBottomEdges", sceneGraphs([](int i) {
             return sweep({50, 0, 0, 50}, 30 + i);
         }),
         16, 16, 0, 0},
        {"CurvesBeyondTheBoxes", sceneGraphs([](int i) {
             std::vector<float> fed = jumps(300, 30 + i);
             fed.push_back(50);
             return fed;
         }),
         16, 16, 0, 0},
        {"NamesCrossingTheBottom", sceneGraphs(flat(3)), 16, 16, 0, 0},
        {"ATranslucentCurve", translucent, 16, 16, 0, 0},
        {"BoxesInOtherColumns", shifted, 16, 16, 0, 0},
    };
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneIdentityTest, ::testing::ValuesIn(sceneCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Shapes gathered into one call ----

// A shape drawn both ways: added to a batch, and by the primitives addon's own function.
struct Shape {
    std::function<void(ShapeBatch&)> batched;
    std::function<void()> alone;
};

Shape filledRectangle(float x1, float y1, float x2, float y2, Rgba c) {
    return {[=](ShapeBatch& s) { s.filledRectangle(x1, y1, x2, y2, c.colour()); },
            [=] { al_draw_filled_rectangle(x1, y1, x2, y2, c.colour()); }};
}

Shape filledEllipse(float cx, float cy, float rx, float ry, Rgba c) {
    return {[=](ShapeBatch& s) { s.filledEllipse(cx, cy, rx, ry, c.colour()); },
            [=] { al_draw_filled_ellipse(cx, cy, rx, ry, c.colour()); }};
}

Shape filledCircle(float cx, float cy, float r, Rgba c) {
    return {[=](ShapeBatch& s) { s.filledCircle(cx, cy, r, c.colour()); },
            [=] { al_draw_filled_circle(cx, cy, r, c.colour()); }};
}

Shape ellipse(float cx, float cy, float rx, float ry, Rgba c, float thickness) {
    return {[=](ShapeBatch& s) { s.ellipse(cx, cy, rx, ry, c.colour(), thickness); },
            [=] { al_draw_ellipse(cx, cy, rx, ry, c.colour(), thickness); }};
}

Shape line(float x1, float y1, float x2, float y2, Rgba c, float thickness) {
    return {[=](ShapeBatch& s) { s.line(x1, y1, x2, y2, c.colour(), thickness); },
            [=] { al_draw_line(x1, y1, x2, y2, c.colour(), thickness); }};
}

// Translucent shapes of every kind over one another (a pixel lit twice, or missed, shows), the
// hairlines between the others so that the batch must keep the order across kinds; radii on
// which the number of points of an outline turns (48 and 24, 4) and others.
std::vector<Shape> overlappingShapes() {
    const Rgba fill{40, 40, 20, 150}, outline{100, 210, 20, 200}, lamp{255, 0, 0, 140};
    return {
        filledRectangle(100, 100, 300, 200, {10, 20, 20, 50}),
        filledEllipse(200, 150, 48, 24, fill),
        ellipse(200, 150, 48, 24, outline, 1),
        line(0, 150.5f, 640, 150.5f, {55, 125, 100, 90}, 0),
        filledCircle(200, 126, 4, lamp),
        filledCircle(248, 150, 4, lamp),
        line(150, 120, 260, 170, {250, 10, 10, 100}, 1),
        line(120, 100, 120, 300, {250, 10, 100, 100}, 0),
        ellipse(230, 160, 33.3f, 71.25f, outline, 3.5f),
        filledEllipse(231.5f, 140.25f, 90, 10, fill),
        line(10.25f, 20.75f, 310.5f, 230.1f, {250, 250, 0, 120}, 2.5f),
        filledCircle(205.5f, 170.5f, 1.2f, lamp),
        filledCircle(300, 300, 0.001f, lamp),
        line(50, 50, 50, 50, lamp, 1),
        ellipse(400, 200, 200, 150, outline, 2),
        filledEllipse(400, 200, 250, 250, fill),
    };
}

struct ShapeCase {
    const char* name;
    std::function<void(ALLEGRO_TRANSFORM&)> transform;
};

class ShapeBatchIdentityTest : public DrawingIdentityTest,
                               public ::testing::WithParamInterface<ShapeCase> {};

// The batch draws the shapes in as few calls as their kinds allow, and the pixels are those of one
// call per shape, under any transform (which sets the number of points on an outline).
TEST_P(ShapeBatchIdentityTest, ShapesMatchOneCallEach) {
    const std::vector<Shape> shapes = overlappingShapes();
    const auto transformed = [&](const std::function<void()>& draw) {
        return [&, draw] {
            ALLEGRO_TRANSFORM transform;
            al_identity_transform(&transform);
            GetParam().transform(transform);
            al_use_transform(&transform);
            draw();
            al_identity_transform(&transform);
            al_use_transform(&transform);
        };
    };
    ShapeBatch batch;
    expectSamePixels(transformed([&] {
                         for (const Shape& shape : shapes)
                             shape.batched(batch);
                         batch.draw();
                     }),
                     transformed([&] {
                         for (const Shape& shape : shapes)
                             shape.alone();
                     }));
}

const ShapeCase shapeCases[] = {
    {"AsDrawn", [](ALLEGRO_TRANSFORM&) {}},
    {"Enlarged", [](ALLEGRO_TRANSFORM& t) { al_scale_transform(&t, 1.5f, 1.5f); }},
    {"ShrunkAndTurned",
     [](ALLEGRO_TRANSFORM& t) {
         al_scale_transform(&t, 0.7f, 0.55f);
         al_rotate_transform(&t, 0.3f);
         al_translate_transform(&t, 100.25f, 30.5f);
     }},
    {"ShiftedByAFraction", [](ALLEGRO_TRANSFORM& t) { al_translate_transform(&t, 0.3f, -0.6f); }},
};

INSTANTIATE_TEST_SUITE_P(Transforms, ShapeBatchIdentityTest, ::testing::ValuesIn(shapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The markers ----

struct MarkerSpot {
    float x, y;
    bool up, down, left, right;
    const char* name = nullptr; // the demo's own where none is given
};

struct MarkerCase {
    const char* name;
    std::vector<MarkerSpot> markers;
};

// The markers as the demo drew them before they were gathered: the chain, then each marker's
// ellipse, outline, name and lamps in turn.
void referenceMarkers(const std::vector<EntityPlayer>& markers, const ALLEGRO_FONT* font) {
    float prevX = markers[0]._x, prevY = markers[0]._y;
    for (const EntityPlayer& marker : markers) {
        al_draw_line(prevX, prevY, marker._x, marker._y, al_map_rgba(250, 10, 10, 25), 1);
        prevX = marker._x;
        prevY = marker._y;
    }
    al_draw_line(prevX, prevY, markers[0]._x, markers[0]._y, al_map_rgba(250, 10, 100, 25), 1);
    const auto lamp = [](bool lit) { return lit ? al_map_rgb(255, 0, 0) : al_map_rgb(0, 0, 0); };
    for (const EntityPlayer& m : markers) {
        al_draw_filled_ellipse(m._x, m._y, 48, 24, al_map_rgba(40, 40, 20, 150));
        al_draw_ellipse(m._x, m._y, 48, 24, al_map_rgb(100, 210, 20), 1);
        al_draw_textf(font, al_map_rgb(200, 150, 80), m._x, m._y - 8, -1, "%i : %s", m._id,
                      m._name.c_str());
        al_draw_filled_circle(m._x, m._y - 24, 4, lamp(m._up));
        al_draw_filled_circle(m._x, m._y + 24, 4, lamp(m._down));
        al_draw_filled_circle(m._x - 48, m._y, 4, lamp(m._left));
        al_draw_filled_circle(m._x + 48, m._y, 4, lamp(m._right));
    }
}

class MarkerIdentityTest : public DrawingIdentityTest,
                           public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerIdentityTest, MarkersMatchEachDrawnInTurn) {
    const char* const demoNames[] = {"GamePad", "Keyboard", "Third"};
    std::vector<EntityPlayer> markers;
    for (const MarkerSpot& spot : GetParam().markers) {
        const int id = static_cast<int>(markers.size());
        markers.emplace_back(id, spot.name ? spot.name : demoNames[id], spot.x, spot.y);
        markers.back()._up = spot.up;
        markers.back()._down = spot.down;
        markers.back()._left = spot.left;
        markers.back()._right = spot.right;
    }
    ShapeBatch shapes;
    expectSamePixels([&] { drawMarkers(markers, shapes, window->font()); },
                     [&] { referenceMarkers(markers, window->font()); });
}

const MarkerCase markerCases[] = {
    // At rest both markers are at the centre, one over the other.
    {"OneOverTheOther",
     {{320, 180, false, false, false, false}, {320, 180, true, false, true, false}}},
    {"Apart", {{100, 60, true, true, false, false}, {500, 300, false, false, true, true}}},
    {"Overlapping", {{300, 170, false, true, false, true}, {340, 190, true, false, true, false}}},
    // The right lamp of the first marker one pixel from the second one's left lamp, and rows apart.
    {"JustApart", {{200, 180, false, false, false, true}, {306, 180, false, false, true, false}}},
    {"JustApartInRows",
     {{320, 100, false, true, false, false}, {320, 158, true, false, false, false}}},
    {"AtTheCornersAndFractional",
     {{0.5f, 0.25f, true, true, true, true}, {639.75f, 359.5f, true, true, true, true}}},
    // Names that reach the lamps: each name must still come before its lamps.
    {"LongNames",
     {{200, 120, true, true, true, true, "A name wider than the ellipse"},
      {420, 260, false, false, true, true, "Another name too wide for it"}}},
    {"ThreeMarkers",
     {{100, 100, true, false, false, false},
      {330, 180, false, true, false, false},
      {360, 200, false, false, true, false}}},
    {"OneMarker", {{320, 180, true, true, false, false}}},
};

INSTANTIATE_TEST_SUITE_P(Spots, MarkerIdentityTest, ::testing::ValuesIn(markerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Presentation: the buffer shown on the display ----

struct PresentationCase {
    const char* name;
    bool fullScreen;
    int scale;
};

class PresentationTest : public DrawingIdentityTest,
                         public ::testing::WithParamInterface<PresentationCase> {
protected:
    void TearDown() override { window->setWindow(window->display(), 0, false, 1); }
};

// The frame shown is the buffer enlarged by the mode's factor, each buffer pixel a square of
// display pixels (nearest filtering), at the top-left corner of the window or centred in
// fullscreen, with black around it; whatever the display held before (magenta in both of its
// buffers) does not show, and the picture is not shifted by a pixel.
TEST_P(PresentationTest, ShowsTheBufferScaledOnBlack) {
    const PresentationCase& mode = GetParam();
    window->setWindow(window->display(), 0, mode.fullScreen, mode.scale);
    std::vector<Graph> graphs = engineGraphs(sceneInPlay());
    window->beginRender();
    al_clear_to_color(al_map_rgb(25, 70, 80));
    window->drawGrid(16, 16, gridColour.colour());
    for (Graph& graph : graphs)
        graph.render(window);
    const std::vector<std::uint32_t> buffer = pixelsOf(window->buffer());
    al_set_target_backbuffer(window->display());
    for (int i = 0; i < 2; ++i) {
        al_clear_to_color(al_map_rgb(255, 0, 255));
        al_flip_display();
    }
    window->endRender();

    const int factor = mode.fullScreen ? window->scaleFull() : window->scaleWin();
    ASSERT_EQ(factor, mode.scale);
    const int left = mode.fullScreen ? window->viewX() : 0;
    const int top = mode.fullScreen ? window->viewY() : 0;
    const auto expected = [&](int x, int y) {
        const int column = (x - left) / factor, row = (y - top) / factor;
        if (x < left || y < top || column >= BUFFER_W || row >= BUFFER_H)
            return Rgb{0, 0, 0};
        const std::uint32_t pixel = buffer[row * BUFFER_W + column];
        return Rgb{static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                   static_cast<std::uint8_t>(pixel >> 16)};
    };
    XClient client(std::getenv("DISPLAY"));
    const WindowId shown = client.waitForWindow(getpid());
    expectPixelsBecome([&] { return client.readPixels(shown); }, expected);
}

// The server is 1280x720 and the buffer 640x360: a window at factor 1, fullscreen at factor 1
// with borders of 320 and 180 pixels, fullscreen at factor 2 without borders.
const PresentationCase presentationCases[] = {
    {"Windowed", false, 1},
    {"FullScreenWithBorders", true, 1},
    {"FullScreenFilled", true, 2},
};

INSTANTIATE_TEST_SUITE_P(Modes, PresentationTest, ::testing::ValuesIn(presentationCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
