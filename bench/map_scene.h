// The tile map scene that bench_map_engine, bench_map_sdl and bench_map_sfml draw, each with its
// library, so that run_sprites can measure them side by side: the map and sheet that
// make_map_scene.py writes, a camera that scrolls over the map every step along a fixed path, and
// SPRITES animated sprites that bounce inside the buffer over it, each its own animation and
// position. Every program moves them the same way, one step per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench::maps {

// The buffer and the factor it is shown at, as a game's small pixel-art buffer.
const int BUFFER_W = 320;
const int BUFFER_H = 180;
const int FACTOR = 2;
const int TILE = 16;
const int SPRITE = 16;
const int SPRITES = 1000;
// In the folder the programs are given.
const char* const MAP_FILE = "map.tmj";
const char* const SHEET_FILE = "sheet.json";
const char* const TILES_IMAGE = "tiles.png";
const char* const SHEET_IMAGE = "sheet.png";
const int TILESET_COLUMNS = 8;

struct Point {
    int x;
    int y;
};

// The view's top left corner in world pixels at `step`, inside a map of that size in pixels.
Point cameraAt(long long step, int worldW, int worldH);

struct Sprite {
    Point at; // in the buffer
    int dx, dy;
    int tag;
    int startStep; // how far into its animation it starts
};

// The sprites at the start, from a fixed seed.
std::vector<Sprite> sprites(int tags);
// One step on: each moves and bounces off the buffer's edges.
void move(Sprite& sprite);

// What the peers read of the files (the engine reads them with TileMap and SpriteSheet).
struct Sheet {
    struct Frame {
        int x, y, w, h;
        int durationMs;
    };
    struct Tag {
        int from, to;
    };
    std::vector<Frame> frames;
    std::vector<Tag> tags;

    // The frame a forward tag that repeats without end shows `steps` 60 Hz steps after it
    // started, as the engine's Animation times it.
    int frameAt(int tag, long long steps) const;
};
struct Map {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> gids; // row by row, the first tileset's from 1
};
// Throw std::runtime_error with the reason where the file cannot be read.
Sheet readSheet(const std::string& file);
Map readMap(const std::string& file);

} // namespace bench::maps
