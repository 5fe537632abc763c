#include <zarvo/Collision.h>
#include <zarvo/TileMap.h>

#include <algorithm>
#include <cmath>

namespace zarvo {

namespace {

// How far apart two edges may be and still count as flush: the rounding of float sizes.
const double SLACK = 1e-3;

// The cell holding `position` on an axis of `cells` cells of `size`, kept within one cell of
// the map on either side: a move of any length looks at the map's cells only.
int cellOf(double position, int size, int cells) {
    return int(std::clamp(std::floor(position / size), -1.0, double(cells)));
}

// The map's cells that a span from `low` to `high` (edges in pixels) covers on an axis, from
// first to last; none when first > last.
struct Cells {
    int first;
    int last;
};

Cells covered(double low, double high, int size, int cells) {
    return {std::max(cellOf(low + SLACK, size, cells), 0),
            std::min(cellOf(high - SLACK, size, cells), cells - 1)};
}

// Moves one axis: `low`/`high` are the box's edges along it, `across` the cells it covers on
// the other axis, `solid(along, across)` whether a cell is solid. Returns the distance moved.
template <typename Solid>
double sweep(double low, double high, double distance, int size, int cells, Cells across,
             const Solid& solid, bool& stopped) {
    stopped = false;
    if (distance == 0 || !std::isfinite(distance))
        return 0;
    const int step = distance > 0 ? 1 : -1;
    // The first cell ahead of the leading edge, and the last one the move reaches into.
    const double edge = distance > 0 ? high : low;
    const int first = cellOf(edge + step * SLACK, size, cells);
    const int last = cellOf(edge + distance - step * SLACK, size, cells);
    for (int cell = first; step > 0 ? cell <= last : cell >= last; cell += step) {
        if (cell < 0 || cell >= cells)
            continue;
        for (int other = across.first; other <= across.last; ++other)
            if (solid(cell, other)) {
                stopped = true;
                const double flush = distance > 0 ? double(cell) * size : double(cell + 1) * size;
                // Already flush or, from bad rounding, past it: move nothing rather than back.
                const double moved = flush - edge;
                return (moved > 0) == (distance > 0) ? moved : 0;
            }
    }
    return distance;
}

} // namespace

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

Touched moveThroughTiles(const TileMap& map, const std::string& layer,
                         const std::string& solidProperty, Rect& box, float dx, float dy) {
    Touched touched;
    const TileLayer* tiles = map.tileLayer(layer);
    if (!tiles) {
        box.x += dx;
        box.y += dy;
        return touched;
    }
    const int tileW = map.tileWidth();
    const int tileH = map.tileHeight();
    const auto solidAt = [&](int column, int row) {
        const std::uint32_t cell = tiles->cells[std::size_t(row) * tiles->width + column];
        return cell != 0 && map.tileProperties(cell).property(solidProperty, false);
    };
    bool stopped = false;
    const double movedX =
        sweep(box.x, box.right(), dx, tileW, tiles->width,
              covered(box.y, box.bottom(), tileH, tiles->height), solidAt, stopped);
    box.x = float(box.x + movedX);
    if (stopped)
        (dx > 0 ? touched.wallRight : touched.wallLeft) = true;
    const double movedY = sweep(
        box.y, box.bottom(), dy, tileH, tiles->height,
        covered(box.x, box.right(), tileW, tiles->width),
        [&](int row, int column) { return solidAt(column, row); }, stopped);
    box.y = float(box.y + movedY);
    if (stopped)
        (dy > 0 ? touched.floor : touched.ceiling) = true;
    return touched;
}

} // namespace zarvo
