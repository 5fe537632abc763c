#include "Game.h"

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool whole(float value) {
    return value == std::floor(value);
}

// Runs `draw` with the blender that writes colours as they are, whatever is below, its bitmaps
// held: those of one atlas go to the renderer as one call.
template <typename Draw> void drawReplacing(Draw draw) {
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_hold_bitmap_drawing(true);
    draw();
    al_hold_bitmap_drawing(false);
    al_restore_state(&state);
}

// Copies the target's area at (x, y) into `copy`.
void copyInto(ALLEGRO_BITMAP* copy, ALLEGRO_BITMAP* target, int x, int y) {
    ALLEGRO_STATE state;
    al_store_state(&state, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(copy);
    drawReplacing([&] {
        al_draw_bitmap_region(target, x, y, al_get_bitmap_width(copy), al_get_bitmap_height(copy),
                              0, 0, 0);
    });
    al_restore_state(&state);
}

} // namespace

GraphBoxes::~GraphBoxes() {
    clear();
}

void GraphBoxes::clear() {
    for (Box& box : _boxes) {
        al_destroy_bitmap(box.start);
        al_destroy_bitmap(box.picture);
    }
    _boxes.clear();
    al_destroy_bitmap(_atlas);
    _atlas = nullptr;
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
    if (_boxes.empty() || !inside(graphs, window->font())) {
        for (Graph& graph : graphs)
            graph.render(window);
        return;
    }
    // The pictures do not overlap and the curves stay inside their boxes: drawn box after box or
    // kind after kind, the pixels are the same, and fewer draws cost less.
    const bool together = placeStrips();
    drawPictures();
    const ALLEGRO_FONT* font = window->font();
    if (together) {
        drawStrip(_boxes.begin(), _boxes.end(), graphs, font);
        return;
    }
    for (auto box = _boxes.begin(); box != _boxes.end(); ++box)
        drawStrip(box, box + 1, graphs, font);
}

bool GraphBoxes::placeStrips() {
    int left = INT_MAX, right = INT_MIN;
    for (Box& box : _boxes) {
        box.stripLeft = box.x + 1;
        box.stripRight = static_cast<int>(std::ceil(box.names.right));
        left = std::min(left, box.stripLeft);
        right = std::max(right, box.stripRight);
    }
    for (const Box& box : _boxes)
        if (box.stripLeft != left || right > box.x + box.width)
            return false;
    for (Box& box : _boxes) {
        box.stripLeft = left;
        box.stripRight = right;
    }
    return true;
}

// Each box's picture but its strip, and in the strip the rows of the background as they are
// before the first curve. One call for all.
void GraphBoxes::drawPictures() const {
    drawReplacing([&] {
        for (const Box& box : _boxes) {
            const auto piece = [&](ALLEGRO_BITMAP* from, int x, int y, int w, int h) {
                if (w > 0 && h > 0)
                    al_draw_bitmap_region(from, x - box.pictureX, y - box.pictureY, w, h, x, y, 0);
            };
            const int pictureRight = box.pictureX + box.pictureW;
            const int pictureBottom = box.pictureY + box.pictureH;
            const int stripW = box.stripRight - box.stripLeft;
            const int bottom = box.y + box.height;
            piece(box.picture, box.pictureX, box.pictureY, box.stripLeft - box.pictureX,
                  box.pictureH);
            piece(box.picture, box.stripRight, box.pictureY, pictureRight - box.stripRight,
                  box.pictureH);
            piece(box.picture, box.stripLeft, box.pictureY, stripW, box.y - box.pictureY);
            piece(box.picture, box.stripLeft, bottom, stripW, pictureBottom - bottom);
            piece(box.start, box.stripLeft, box.y, stripW, box.height);
        }
    });
}

// The boxes' strips (the columns of the names, which lie inside the backgrounds' sides) drawn as
// the graphs draw them: in each box the graphs one over another, the boxes side by side, one call
// for each kind of each layer. All that is drawn stays in the backgrounds' rows, where the strip
// starts from the first background; the rest of the strip keeps the pictures. Then the curves
// right of the strip, in the colours the later backgrounds give them.
void GraphBoxes::drawStrip(std::vector<Box>::const_iterator first,
                           std::vector<Box>::const_iterator last, const std::vector<Graph>& graphs,
                           const ALLEGRO_FONT* font) {
    std::size_t layers = 0;
    for (auto box = first; box != last; ++box)
        layers = std::max(layers, box->graphs.size());
    int clipX, clipY, clipW, clipH;
    al_get_clipping_rectangle(&clipX, &clipY, &clipW, &clipH);
    const int clipRight = clipX + clipW;
    const int left = std::max(first->stripLeft, clipX);
    const int right = std::min(first->stripRight, clipRight);
    if (right > left) {
        al_set_clipping_rectangle(left, clipY, right - left, clipH);
        for (std::size_t layer = 0; layer < layers; ++layer) {
            _curves.clear();
            for (auto box = first; box != last; ++box)
                if (layer < box->graphs.size()) {
                    const Graph& graph = graphs[box->graphs[layer]];
                    if (layer > 0)
                        _shapes.filledRectangle(graph._x, graph._y, graph._x + graph._width,
                                                graph._y + graph._height, Graph::background());
                    graph.addCurve(_curves, graph._color, static_cast<float>(right));
                }
            _shapes.draw();
            drawLineList(_curves);
            al_hold_bitmap_drawing(true);
            for (auto box = first; box != last; ++box)
                if (layer < box->graphs.size()) {
                    const Graph& graph = graphs[box->graphs[layer]];
                    graph.renderName(font, graph._color);
                }
            al_hold_bitmap_drawing(false);
        }
    }
    const int curvesLeft = std::max(first->stripRight, clipX);
    if (clipRight > curvesLeft) {
        al_set_clipping_rectangle(curvesLeft, clipY, clipRight - curvesLeft, clipH);
        _curves.clear();
        for (auto box = first; box != last; ++box)
            for (std::size_t i = 0; i < box->graphs.size(); ++i)
                graphs[box->graphs[i]].addCurve(_curves, box->colours[i]);
        drawLineList(_curves);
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
            box = _boxes.insert(_boxes.end(), Box{});
            box->x = static_cast<int>(graph._x);
            box->y = static_cast<int>(graph._y);
            box->width = static_cast<int>(graph._width);
            box->height = static_cast<int>(graph._height);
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
    // One atlas holds every picture, each box's in a row with its start beside it, so that the
    // copies of a frame are drawn together.
    int atlasW = 0, atlasH = 0;
    for (const Box& box : _boxes) {
        atlasW = std::max(atlasW, 2 * box.pictureW);
        atlasH += box.pictureH;
    }
    _atlas = al_create_bitmap(atlasW, atlasH);
    std::vector<ALLEGRO_BITMAP*> below;
    int row = 0;
    for (Box& box : _boxes) {
        box.start = al_create_sub_bitmap(_atlas, 0, row, box.pictureW, box.pictureH);
        box.picture = al_create_sub_bitmap(_atlas, atlasW / 2, row, box.pictureW, box.pictureH);
        row += box.pictureH;
        below.push_back(al_create_bitmap(box.pictureW, box.pictureH));
        copyInto(below.back(), target, box.pictureX, box.pictureY);
    }
    // The pictures are drawn where they stand, and what was below is put back after each.
    const auto putBack = [&] {
        for (std::size_t i = 0; i < _boxes.size(); ++i)
            drawReplacing(
                [&] { al_draw_bitmap(below[i], _boxes[i].pictureX, _boxes[i].pictureY, 0); });
    };
    for (Box& box : _boxes) {
        graphs[box.graphs.front()].renderBackground();
        copyInto(box.start, target, box.pictureX, box.pictureY);
    }
    putBack();
    for (Graph& graph : graphs)
        graph.renderBox();
    for (Box& box : _boxes)
        copyInto(box.picture, target, box.pictureX, box.pictureY);
    putBack();
    for (ALLEGRO_BITMAP* bitmap : below)
        al_destroy_bitmap(bitmap);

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

bool GraphBoxes::inside(const std::vector<Graph>& graphs, const ALLEGRO_FONT* font) {
    bool allInside = true;
    for (Box& box : _boxes) {
        // Curve points and glyphs there light pixels of the background only, none of the frame
        // (which runs down its first column): a line on the background's bottom edge lights the
        // row below it, one on its top edge the row inside.
        const Area inside{static_cast<float>(box.x + 1), static_cast<float>(box.y),
                          static_cast<float>(box.x + box.width),
                          static_cast<float>(box.y + box.height - 1)};
        box.names = graphs[box.graphs.front()].nameArea(font);
        for (std::size_t i : box.graphs) {
            const Area curve = graphs[i].curveArea();
            const Area name = graphs[i].nameArea(font);
            allInside = allInside && (curve.right < curve.left || curve.within(inside)) &&
                        name.within(inside);
            box.names = {std::min(box.names.left, name.left), std::min(box.names.top, name.top),
                         std::max(box.names.right, name.right),
                         std::max(box.names.bottom, name.bottom)};
        }
    }
    return allInside;
}
