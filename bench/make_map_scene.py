#!/usr/bin/env python3
"""Writes the files of the benchmark's tile map scene into the folder it is given, as the tools
export them: map.tmj, a 100 x 100 map of 16-pixel tiles (Tiled 1.10's JSON map format, its one
tileset embedded), with tiles.png, 8 x 8 tiles of 16 pixels; and sheet.json (Aseprite 1.3's
--sheet --data --format json-array --list-tags), with sheet.png, four animations of four
16 x 16 frames of 100 ms in a row each. Every pixel and cell comes from a fixed rule, so every
run draws the same scene.

    make_map_scene.py FOLDER
"""
import json
import os
import struct
import sys
import zlib

MAP_TILES = 100
TILE = 16
TILESET_COLUMNS = 8
TILE_COUNT = TILESET_COLUMNS * TILESET_COLUMNS
FRAME = 16
TAGS = ["walk", "run", "jump", "idle"]
FRAMES_PER_TAG = 4


def write_png(name, width, height, rgba_at):
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in rgba_at(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def tile_pixel(x, y):
    """Each tile a colour of its own with a darker border, so that scrolling shows."""
    tile = (y // TILE) * TILESET_COLUMNS + x // TILE
    border = x % TILE in (0, TILE - 1) or y % TILE in (0, TILE - 1)
    colour = (40 + tile * 3, 200 - tile * 2, 60 + (tile * 37) % 150)
    return tuple(c // 2 for c in colour) + (255,) if border else colour + (255,)


def sprite_pixel(x, y):
    """A disc per frame, of the tag's colour, its size changing with the frame; transparent
    around it, so that the sprites blend over the map."""
    frame = x // FRAME
    tag, step = divmod(frame, FRAMES_PER_TAG)
    dx, dy = x % FRAME - 7.5, y - 7.5
    radius = 4 + step
    if dx * dx + dy * dy > radius * radius:
        return (0, 0, 0, 0)
    return [(230, 60, 60, 255), (60, 60, 230, 255), (230, 230, 60, 255), (230, 230, 230, 255)][tag]


def cell(column, row):
    return 1 + (column * 7 + row * 13 + (column * row) % 11) % TILE_COUNT


def write_map(folder):
    size = TILESET_COLUMNS * TILE
    write_png(os.path.join(folder, "tiles.png"), size, size, tile_pixel)
    layer = {"data": [cell(c, r) for r in range(MAP_TILES) for c in range(MAP_TILES)],
             "height": MAP_TILES, "id": 1, "name": "ground", "opacity": 1, "type": "tilelayer",
             "visible": True, "width": MAP_TILES, "x": 0, "y": 0}
    tileset = {"columns": TILESET_COLUMNS, "firstgid": 1, "image": "tiles.png",
               "imageheight": size, "imagewidth": size, "margin": 0, "name": "tiles",
               "spacing": 0, "tilecount": TILE_COUNT, "tileheight": TILE, "tilewidth": TILE}
    tiled = {"compressionlevel": -1, "height": MAP_TILES, "infinite": False, "layers": [layer],
             "nextlayerid": 2, "nextobjectid": 1, "orientation": "orthogonal",
             "renderorder": "right-down", "tiledversion": "1.10.2", "tileheight": TILE,
             "tilesets": [tileset], "tilewidth": TILE, "type": "map", "version": "1.10",
             "width": MAP_TILES}
    with open(os.path.join(folder, "map.tmj"), "w") as out:
        json.dump(tiled, out, indent=1)


def write_sheet(folder):
    count = len(TAGS) * FRAMES_PER_TAG
    write_png(os.path.join(folder, "sheet.png"), count * FRAME, FRAME, sprite_pixel)
    frames = [{"filename": "sprite %d.aseprite" % i,
               "frame": {"x": i * FRAME, "y": 0, "w": FRAME, "h": FRAME},
               "rotated": False, "trimmed": False,
               "spriteSourceSize": {"x": 0, "y": 0, "w": FRAME, "h": FRAME},
               "sourceSize": {"w": FRAME, "h": FRAME}, "duration": 100} for i in range(count)]
    tags = [{"name": name, "from": i * FRAMES_PER_TAG, "to": (i + 1) * FRAMES_PER_TAG - 1,
             "direction": "forward", "color": "#000000ff"} for i, name in enumerate(TAGS)]
    sheet = {"frames": frames,
             "meta": {"app": "https://www.aseprite.org/", "version": "1.3.2",
                      "image": "sheet.png", "format": "RGBA8888",
                      "size": {"w": count * FRAME, "h": FRAME}, "scale": "1",
                      "frameTags": tags, "layers": [{"name": "Layer", "opacity": 255,
                                                     "blendMode": "normal"}],
                      "slices": []}}
    with open(os.path.join(folder, "sheet.json"), "w") as out:
        json.dump(sheet, out, indent=1)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_map(sys.argv[1])
    write_sheet(sys.argv[1])
