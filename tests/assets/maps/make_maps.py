#!/usr/bin/env python3
"""Writes the tile maps of the tests as Tiled 1.10 exports them (JSON map format, .tmj/.tsj),
with their tileset images, and the damaged files the reader must refuse. Run it here after a
change; its output is kept in the repository."""
import base64
import copy
import re
import gzip
import json
import struct
import zlib

RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)
YELLOW, CYAN, MAGENTA = (255, 255, 0), (0, 255, 255), (255, 0, 255)
ORANGE, GREY, BORDER = (255, 128, 0), (128, 128, 128), (10, 10, 10)
TILE = 8


def png(name, width, height, colour_at):
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in colour_at(x, y))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def tiles_colour(x, y):
    """Four 8x8 tiles, two by two: the first in quadrants red, green / blue, white, so that each
    way of turning it shows; then yellow, cyan, magenta."""
    tile = (y // TILE) * 2 + x // TILE
    if tile == 0:
        return [[RED, GREEN], [BLUE, WHITE]][y % TILE // 4][x % TILE // 4]
    return [None, YELLOW, CYAN, MAGENTA][tile]


def spaced_colour(x, y):
    """Two tiles with a margin of 1 and a spacing of 2 around them in a darker colour."""
    for column, colour in ((0, ORANGE), (1, GREY)):
        left = 1 + column * (TILE + 2)
        if left <= x < left + TILE and 1 <= y < 1 + TILE:
            return colour
    return BORDER


def tileset(name, image, width, height, count, columns, margin=0, spacing=0, tiles=None,
            tile_height=TILE):
    written = {"columns": columns, "image": image, "imageheight": height, "imagewidth": width,
               "margin": margin, "name": name, "spacing": spacing, "tilecount": count,
               "tileheight": tile_height}
    if tiles is not None:
        written["tiles"] = tiles
    written["tilewidth"] = TILE
    return written


TILES_PROPERTIES = [
    {"id": 1, "properties": [{"name": "solid", "type": "bool", "value": True}]},
    {"id": 2, "properties": [{"name": "friction", "type": "float", "value": 0.5},
                             {"name": "solid", "type": "bool", "value": False}],
     "type": "ice"},
]


def tiles_tileset(firstgid):
    return dict({"firstgid": firstgid},
                **tileset("tiles", "tiles.png", 16, 16, 4, 2, tiles=TILES_PROPERTIES))


def external(firstgid, source):
    return {"firstgid": firstgid, "source": source}


def tile_layer(layer_id, name, width, height, cells, encoding="csv", compression=None,
               properties=None):
    layer = {}
    if compression is not None:
        layer["compression"] = compression
    if encoding == "csv":
        layer["data"] = list(cells)
    else:
        raw = struct.pack("<%dI" % len(cells), *cells)
        packed = {"": lambda b: b, "zlib": zlib.compress,
                  "gzip": lambda b: gzip.compress(b, mtime=0)}[compression or ""](raw)
        layer["data"] = base64.b64encode(packed).decode()
        layer["encoding"] = "base64"
    layer.update({"height": height, "id": layer_id, "name": name, "opacity": 1})
    if properties:
        layer["properties"] = properties
    layer.update({"type": "tilelayer", "visible": True, "width": width, "x": 0, "y": 0})
    return layer


def tiled_map(width, height, layers, tilesets, properties=None, **extra):
    written = {"compressionlevel": -1, "height": height, "infinite": False, "layers": layers,
               "nextlayerid": len(layers) + 1, "nextobjectid": 1, "orientation": "orthogonal"}
    if properties:
        written["properties"] = properties
    written.update({"renderorder": "right-down", "tiledversion": "1.10.2",
                    "tileheight": TILE, "tilesets": tilesets, "tilewidth": TILE, "type": "map",
                    "version": "1.10", "width": width})
    written.update(extra)
    return written


def save(name, content):
    # Tiled writes a layer's data on one line, the rest one value a line.
    text = re.sub(r"\[\s*(-?\d+(,\s*-?\d+)*)\s*\]",
                  lambda m: "[" + re.sub(r",\s*", ", ", m.group(1)) + "]",
                  json.dumps(content, indent=1))
    with open(name, "w") as out:
        out.write(text + "\n")


# Four by three tiles: every tile of the tileset, and empty cells.
GROUND = [1, 2, 3, 4,
          0, 2, 0, 3,
          4, 3, 2, 1]

png("tiles.png", 16, 16, tiles_colour)
png("spaced.png", 1 + 2 * TILE + 2 + 1, 1 + TILE + 1, spaced_colour)
save("tiles.tsj", dict(tileset("tiles", "tiles.png", 16, 16, 4, 2, tiles=TILES_PROPERTIES),
                       tiledversion="1.10.2", type="tileset", version="1.10"))
save("spaced.tsj", dict(tileset("spaced", "spaced.png", 20, 10, 2, 2, margin=1, spacing=2),
                        tiledversion="1.10.2", type="tileset", version="1.10"))

for name, encoding, compression in (("csv", "csv", None), ("base64", "base64", ""),
                                    ("zlib", "base64", "zlib"), ("gzip", "base64", "gzip")):
    save(name + ".tmj", tiled_map(4, 3, [tile_layer(1, "Ground", 4, 3, GROUND, encoding,
                                                    compression)], [tiles_tileset(1)]))
save("external.json", tiled_map(4, 3, [tile_layer(1, "Ground", 4, 3, GROUND)],
                                [external(1, "tiles.tsj")]))
save("two_tilesets.tmj", tiled_map(4, 3, [tile_layer(1, "Ground", 4, 3, [
    1, 5, 6, 0,
    6, 0, 5, 4,
    0, 0, 0, 0])], [tiles_tileset(1), external(5, "spaced.tsj")]))

# The first tile turned each of the eight ways, in the order of the flags' values.
FLAGS = [h | v | d for h in (0, 0x80000000) for v in (0, 0x40000000) for d in (0, 0x20000000)]
save("flips.tmj", tiled_map(8, 1, [tile_layer(1, "Ground", 8, 1, [1 | f for f in FLAGS],
                                              "base64", "zlib")], [tiles_tileset(1)]))


def prop(name, kind, value):
    return {"name": name, "type": kind, "value": value}


def obj(object_id, name, kind, x, y, width, height, **extra):
    written = {"height": height, "id": object_id, "name": name}
    written.update({k: extra.pop(k) for k in ("point", "ellipse", "gid") if k in extra})
    properties = extra.pop("properties", None)
    if properties:
        written["properties"] = properties
    written.update({"rotation": 0, "type": kind, "visible": True, "width": width, "x": x,
                    "y": y})
    written.update(extra)
    return written


level = tiled_map(4, 3, [
    {"id": 4, "layers": [
        tile_layer(1, "Ground", 4, 3, GROUND, properties=[prop("parallax", "float", 0.5)]),
        {"id": 5, "layers": [tile_layer(6, "Deep", 4, 3, [0] * 12)], "name": "Inner",
         "opacity": 1, "type": "group", "visible": False, "x": 0, "y": 0},
    ], "name": "Scenery", "opacity": 1, "type": "group", "visible": True, "x": 0, "y": 0},
    {"id": 7, "image": "tiles.png", "name": "Sky", "opacity": 1, "type": "imagelayer",
     "visible": True, "x": 0, "y": 0},
    {"draworder": "topdown", "id": 2, "name": "Things", "objects": [
        obj(1, "door", "exit", 8, 16, 8, 8.5, properties=[
            prop("target", "file", "../next/level2.tmj"), prop("locked", "bool", True),
            prop("keys", "int", 3), prop("tint", "color", "#80ff0000"),
            prop("opaque", "color", "#00ff00"), prop("label", "string", "Exit"),
            prop("unset", "color", ""), prop("partner", "object", 2),
            {"name": "stats", "propertytype": "Stats", "type": "class",
             "value": {"hp": 3}}]),
        obj(2, "spawn", "", 12.5, 20.25, 0, 0, point=True),
        obj(3, "pool", "", 16, 8, 10, 6, ellipse=True),
        obj(4, "path", "", 0, 0, 0, 0, polyline=[{"x": 0, "y": 0}, {"x": 8, "y": 8}]),
        obj(5, "coin", "", 24, 16, 8, 8, gid=2),
    ], "opacity": 1, "properties": [prop("enemies", "int", 2)], "type": "objectgroup",
     "visible": True, "x": 0, "y": 0},
], [tiles_tileset(1)], properties=[prop("music", "file", "music/theme.ogg"),
                                   prop("gravity", "float", 9.5), prop("title", "string", "One"),
                                   prop("night", "bool", False), prop("lives", "int", 3),
                                   prop("background", "color", "#ff102030")])
save("level.tmj", level)
# As Tiled 1.9 writes the kind of an object: "class".
old = copy.deepcopy(level)
old["layers"][2]["objects"][0]["class"] = old["layers"][2]["objects"][0].pop("type")
old["tiledversion"], old["version"] = "1.9.2", "1.9"
save("class_1_9.tmj", old)

# The room the collision tests move boxes through: walls of solid tiles (2) around it, a
# one-tile wide pillar (solid) inside, and an ice tile (3) that is not solid.
ROOM = ["##########",
        "#........#",
        "#........#",
        "#...#....#",
        "#...#....#",
        "#........#",
        "#..~.....#",
        "##########"]
save("room.tmj", tiled_map(10, 8, [tile_layer(1, "Ground", 10, 8, [
    {"#": 2, ".": 0, "~": 3}[c] for row in ROOM for c in row])], [tiles_tileset(1)]))

# A map larger than the view, each tile of its own colour, for drawing what is in view.
save("wide.tmj", tiled_map(8, 6, [tile_layer(1, "Ground", 8, 6, [
    2 + (x + y) % 3 for y in range(6) for x in range(8)])], [tiles_tileset(1)]))

# A tile twice as high as the grid (orange above grey), in the bottom row: it stands on its
# cell's bottom left corner and reaches into the row above.
png("tall.png", TILE, 2 * TILE, lambda x, y: ORANGE if y < TILE else GREY)
save("tall.tmj", tiled_map(2, 3, [tile_layer(1, "Ground", 2, 3, [0, 0, 0, 0, 1, 0])], [
    dict({"firstgid": 1}, **tileset("tall", "tall.png", TILE, 2 * TILE, 1, 1,
                                    tile_height=2 * TILE))]))


# Damaged files: each one fault.
def damaged(name, change):
    written = tiled_map(4, 3, [tile_layer(1, "Ground", 4, 3, GROUND)], [tiles_tileset(1)])
    written["tilesets"][0]["image"] = "../tiles.png"
    change(written)
    save("bad/" + name, written)


with open("bad/malformed.tmj", "w") as out:
    out.write('{"width": 4, "height": 3, "layers": [\n')
damaged("wrong_type.tmj", lambda m: m.update(width="4"))
damaged("zstd.tmj", lambda m: m["layers"][0].update(compression="zstd", encoding="base64",
                                                     data="KLUv/SAwgQAA"))
damaged("infinite.tmj", lambda m: m.update(infinite=True))
damaged("collection.tmj", lambda m: m.update(tilesets=[{
    "columns": 0, "firstgid": 1, "grid": {"height": 1, "orientation": "orthogonal", "width": 1},
    "margin": 0, "name": "things", "spacing": 0, "tilecount": 1, "tileheight": 8,
    "tiles": [{"id": 0, "image": "tiles.png", "imageheight": 16, "imagewidth": 16}],
    "tilewidth": 8}]))
damaged("missing_image.tmj", lambda m: m["tilesets"][0].update(image="missing.png"))
damaged("beyond.tmj", lambda m: m["layers"][0]["data"].__setitem__(5, 9))
damaged("short_data.tmj", lambda m: m["layers"][0]["data"].pop())
damaged("short_zlib.tmj", lambda m: m["layers"].__setitem__(
    0, tile_layer(1, "Ground", 4, 3, GROUND[:-1], "base64", "zlib")))
damaged("huge.tmj", lambda m: (m.update(width=60000, height=60000),
                               m["layers"][0].update(width=60000, height=60000)))
damaged("layer_size.tmj", lambda m: m["layers"][0].update(width=3))
damaged("xml_tileset.tmj", lambda m: m.update(tilesets=[external(1, "tiles.tsx")]))
damaged("missing_tileset.tmj", lambda m: m.update(tilesets=[external(1, "gone.tsj")]))
damaged("small_image.tmj", lambda m: m["tilesets"][0].update(tilecount=6, columns=3))
damaged("overlapping.tmj", lambda m: m["tilesets"].append(external(3, "../tiles.tsj")))
damaged("negative_gid.tmj", lambda m: m["layers"][0]["data"].__setitem__(0, -1))
damaged("bad_property.tmj", lambda m: m.update(properties=[prop("lives", "int", "three")]))
