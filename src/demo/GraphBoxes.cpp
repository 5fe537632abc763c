#include "Game.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cmath>

namespace {

bool whole(float value) {
    return value == std::floor(value);
}

// Draws `bitmap` at (x, y) writing its colours as they are, whatever is below.
void drawReplacing(ALLEGRO_BITMAP* bitmap, int x, int y) {
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_draw_bitmap(bitmap, x, y, 0);
    al_restore_state(&state);
}

// A copy of the target's area at (x, y).
ALLEGRO_BITMAP* copyOf(ALLEGRO_BITMAP* target, int x, int y, int w, int h) {
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
    ALLEGRO_BITMAP* copy = al_create_bitmap(w, h);
    al_set_target_bitmap(copy);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_draw_bitmap_region(target, x, y, w, h, 0, 0, 0);
    al_restore_state(&state);
    return copy;
}

} // namespace

GraphBoxes::~GraphBoxes() {
    clear();
}

void GraphBoxes::clear() {
    for (Box& box : _boxes) {
        al_destroy_bitmap(box.below);
        al_destroy_bitmap(box.picture);
    }
    _boxes.clear();
}

void GraphBoxes::describe(Made& made, const std::vector<Graph>& graphs, ALLEGRO_BITMAP* target,
                          const Ground& ground) {
    made.targetW = al_get_bitmap_width(target);
    made.targetH = al_get_bitmap_height(target);
    const ALLEGRO_COLOR& background = ground.background;
    const ALLEGRO_COLOR& grid = ground.grid;
    made.values.assign({static_cast<float>(ground.gridW), static_cast<float>(ground.gridH),
                        background.r, background.g, background.b, background.a, grid.r, grid.g,
                        grid.b, grid.a});
    for (const Graph& graph : graphs) {
        const ALLEGRO_COLOR& c = graph._color;
        made.values.insert(made.values.end(),
                           {graph._x, graph._y, graph._width, graph._height, c.r, c.g, c.b, c.a});
    }
}

void GraphBoxes::render(std::vector<Graph>& graphs, const std::shared_ptr<Window>& window,
                        const Ground& ground) {
    ALLEGRO_BITMAP* target = al_get_target_bitmap();
    describe(_now, graphs, target, ground);
    if (_now != _made) {
        clear();
        _made = _now;
        if (group(graphs, target))
            makePictures(graphs, target);
        else
            clear();
    }
    if (_boxes.empty() || !curvesInside(graphs, window->font())) {
        for (Graph& graph : graphs)
            graph.render(window);
        return;
    }
    // The pictures do not overlap and the curves stay inside their boxes: drawn box after box or
    // kind after kind, the pixels are the same, and fewer draws cost less.
    _curves.clear();
    for (const Box& box : _boxes) {
        drawReplacing(box.picture, box.pictureX, box.pictureY);
        for (std::size_t i = 0; i < box.graphs.size(); ++i)
            graphs[box.graphs[i]].addCurve(_curves, box.colours[i]);
    }
    if (!_curves.empty())
        al_draw_prim(_curves.data(), nullptr, nullptr, 0, static_cast<int>(_curves.size()),
                     ALLEGRO_PRIM_LINE_LIST);
    for (const Box& box : _boxes)
        drawNames(box, graphs, window);
}

// The names' area again, from what lies below, as the graphs draw it (the frames stay outside
// it: the names are inside the box).
void GraphBoxes::drawNames(const Box& box, std::vector<Graph>& graphs,
                           const std::shared_ptr<Window>& window) const {
    Graph::Area names = graphs[box.graphs.front()].nameArea(window->font());
    for (std::size_t graph : box.graphs) {
        const Graph::Area name = graphs[graph].nameArea(window->font());
        names = {std::min(names.left, name.left), std::min(names.top, name.top),
                 std::max(names.right, name.right), std::max(names.bottom, name.bottom)};
    }
    int clipX, clipY, clipW, clipH;
    al_get_clipping_rectangle(&clipX, &clipY, &clipW, &clipH);
    const int left = std::max(static_cast<int>(std::floor(names.left)), clipX);
    const int top = std::max(static_cast<int>(std::floor(names.top)), clipY);
    const int right = std::min(static_cast<int>(std::ceil(names.right)), clipX + clipW);
    const int bottom = std::min(static_cast<int>(std::ceil(names.bottom)), clipY + clipH);
    al_set_clipping_rectangle(left, top, right - left, bottom - top);
    drawReplacing(box.below, box.pictureX, box.pictureY);
    for (std::size_t i : box.graphs) {
        Graph& graph = graphs[i];
        graph.renderBackground();
        graph.renderCurve(window, graph._color, static_cast<float>(right));
    }
    al_set_clipping_rectangle(clipX, clipY, clipW, clipH);
}

bool GraphBoxes::group(const std::vector<Graph>& graphs, ALLEGRO_BITMAP* target) {
    for (std::size_t i = 0; i < graphs.size(); ++i) {
        const Graph& graph = graphs[i];
        if (!whole(graph._x) || !whole(graph._y) || !whole(graph._width) || !whole(graph._height) ||
            graph._width < 2 || graph._height < 2 || graph._color.a != 1.0f)
            return false;
        const auto same = [&](const Box& box) {
            return box.x == graph._x && box.y == graph._y && box.width == graph._width &&
                   box.height == graph._height;
        };
        auto box = std::find_if(_boxes.begin(), _boxes.end(), same);
        if (box == _boxes.end()) {
            _boxes.push_back({static_cast<int>(graph._x),
                              static_cast<int>(graph._y),
                              static_cast<int>(graph._width),
                              static_cast<int>(graph._height),
                              {},
                              {},
                              0,
                              0,
                              0,
                              0,
                              nullptr,
                              nullptr});
            box = _boxes.end() - 1;
        }
        box->graphs.push_back(i);
    }
    // The frame lies from 2 rows above the background to 1 row below it, and 1 column right of
    // it; a picture takes a pixel more around that, within the target. Pictures must not overlap.
    const int targetW = al_get_bitmap_width(target), targetH = al_get_bitmap_height(target);
    for (Box& box : _boxes) {
        box.pictureX = std::max(box.x - 1, 0);
        box.pictureY = std::max(box.y - 3, 0);
        box.pictureW = std::min(box.x + box.width + 2, targetW) - box.pictureX;
        box.pictureH = std::min(box.y + box.height + 3, targetH) - box.pictureY;
        if (box.pictureW <= 0 || box.pictureH <= 0)
            return false;
    }
    for (const Box& a : _boxes)
        for (const Box& b : _boxes)
            if (&a != &b && a.pictureX < b.pictureX + b.pictureW &&
                b.pictureX < a.pictureX + a.pictureW && a.pictureY < b.pictureY + b.pictureH &&
                b.pictureY < a.pictureY + a.pictureH)
                return false;
    return true;
}

// Draws the backgrounds and frames over what lies below, in the graphs' order, keeps each box's
// area before and after, and puts back what was below. A graph's colour under the later
// backgrounds of its box is found by drawing them over it, so that it is the blend's own result.
void GraphBoxes::makePictures(std::vector<Graph>& graphs, ALLEGRO_BITMAP* target) {
    for (Box& box : _boxes)
        box.below = copyOf(target, box.pictureX, box.pictureY, box.pictureW, box.pictureH);
    for (Graph& graph : graphs)
        graph.renderBox();
    for (Box& box : _boxes) {
        box.picture = copyOf(target, box.pictureX, box.pictureY, box.pictureW, box.pictureH);
        drawReplacing(box.below, box.pictureX, box.pictureY);
    }

    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_BLENDER);
    ALLEGRO_BITMAP* colours = al_create_bitmap(static_cast<int>(graphs.size()), 1);
    al_set_target_bitmap(colours);
    for (const Box& box : _boxes)
        for (std::size_t i = 0; i < box.graphs.size(); ++i) {
            const float x = static_cast<float>(box.graphs[i]);
            al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
            al_draw_filled_rectangle(x, 0, x + 1, 1, graphs[box.graphs[i]]._color);
            al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
            for (std::size_t later = i + 1; later < box.graphs.size(); ++later)
                al_draw_filled_rectangle(x, 0, x + 1, 1, Graph::background());
        }
    for (Box& box : _boxes)
        for (std::size_t graph : box.graphs)
            box.colours.push_back(al_get_pixel(colours, static_cast<int>(graph), 0));
    al_destroy_bitmap(colours);
    al_restore_state(&state);
}

bool GraphBoxes::curvesInside(const std::vector<Graph>& graphs, const ALLEGRO_FONT* font) const {
    for (const Box& box : _boxes) {
        // Curve points and glyphs there light pixels of the background only, none of the frame
        // (which runs down its first column): a line on the background's bottom edge lights the
        // row below it, one on its top edge the row inside.
        const Graph::Area inside{static_cast<float>(box.x + 1), static_cast<float>(box.y),
                                 static_cast<float>(box.x + box.width),
                                 static_cast<float>(box.y + box.height - 1)};
        for (std::size_t i : box.graphs) {
            const Graph::Area curve = graphs[i].curveArea();
            if ((curve.right >= curve.left && !curve.within(inside)) ||
                !graphs[i].nameArea(font).within(inside))
                return false;
        }
    }
    return true;
}
