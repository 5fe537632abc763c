#!/usr/bin/env python3
"""Makes the platformer's assets, in the formats the artists' tools write, so that a game made
from this example can swap them for files drawn in Tiled and Aseprite:

data/level.tmj, data/tiles.tsj  the level and its tileset, as Tiled 1.10 saves them (JSON map
                                format), the solid tiles with the custom property "solid" = true,
                                the coins and the player's start in the object layer "Things";
data/tiles.png                  the tileset's picture, 8 tiles of 16x16;
data/hero.json, data/hero.png   the player's sheet as Aseprite 1.3 exports it (--sheet hero.png
                                --data hero.json --format json-array --list-tags), tags "idle",
                                "run" and "jump";
data/coin.json, data/coin.png   the coin's sheet, tag "spin";
data/jump.wav, data/coin.ogg, data/music.ogg
                                the jump and coin sounds and the music, synthesised; the Ogg
                                Vorbis files encoded by vorbis-tools' oggenc, as a musician's
                                tools would.

Run it in its folder after a change (python3 make_assets.py, with Debian's vorbis-tools
installed); its output is kept in the repository."""

import json
import math
import os
import re
import struct
import subprocess
import tempfile
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TILE = 16
CLEAR = (0, 0, 0, 0)


def path(*parts):
    return os.path.join(HERE, *parts)


# ---- Pictures ----

class Picture:
    """An RGBA picture drawn with filled rectangles and single pixels, written as PNG."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[CLEAR] * width for _ in range(height)]

    def rect(self, x, y, w, h, colour):
        for row in range(max(y, 0), min(y + h, self.height)):
            for column in range(max(x, 0), min(x + w, self.width)):
                self.pixels[row][column] = colour

    def dot(self, x, y, colour):
        self.rect(x, y, 1, 1, colour)

    def save(self, name):
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path("data", name), "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0,
                                                 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


def opaque(r, g, b):
    return (r, g, b, 255)


GRASS, GRASS_LIGHT = opaque(70, 170, 60), opaque(130, 210, 80)
DIRT, DIRT_DARK = opaque(150, 95, 50), opaque(110, 65, 35)
STONE, STONE_LIGHT, STONE_DARK = opaque(130, 130, 145), opaque(175, 175, 190), opaque(80, 80, 95)
WOOD, WOOD_LIGHT, WOOD_DARK = opaque(185, 125, 60), opaque(220, 165, 90), opaque(120, 75, 35)
LEAF, LEAF_DARK = opaque(50, 140, 70), opaque(30, 100, 50)
PETAL, POLLEN = opaque(240, 90, 140), opaque(255, 230, 80)
CLOUD, CLOUD_SHADE = opaque(255, 255, 255), opaque(205, 225, 245)
SKIN, HAIR, EYE = opaque(255, 205, 150), opaque(110, 60, 30), opaque(30, 30, 50)
SHIRT, TROUSERS, SHOES = opaque(220, 50, 50), opaque(50, 70, 160), opaque(60, 40, 30)
GOLD, GOLD_DARK, GOLD_LIGHT = opaque(250, 200, 40), opaque(180, 120, 20), opaque(255, 250, 190)

# The tiles in the tileset's order (tile id 0 is gid 1 in the map).
TILE_NAMES = ["grass", "dirt", "stone", "crate", "bush", "flower", "cloud left", "cloud right"]
SOLID_TILES = {"grass", "dirt", "stone", "crate"}
TILESET_COLUMNS = 4


def draw_dirt(p, x, y):
    p.rect(x, y, TILE, TILE, DIRT)
    for dx, dy in ((3, 4), (10, 2), (7, 9), (13, 12), (2, 13), (11, 7)):
        p.dot(x + dx, y + dy, DIRT_DARK)


def draw_tile(p, name, x, y):
    if name == "grass":
        draw_dirt(p, x, y)
        p.rect(x, y, TILE, 5, GRASS)
        for dx in range(0, TILE, 3):
            p.dot(x + dx, y, GRASS_LIGHT)
            p.dot(x + dx + 1, y + 5, GRASS)
    elif name == "dirt":
        draw_dirt(p, x, y)
    elif name == "stone":
        p.rect(x, y, TILE, TILE, STONE_DARK)
        p.rect(x, y, TILE - 1, TILE - 1, STONE_LIGHT)
        p.rect(x + 1, y + 1, TILE - 2, TILE - 2, STONE)
    elif name == "crate":
        p.rect(x, y, TILE, TILE, WOOD_DARK)
        p.rect(x + 1, y + 1, TILE - 2, TILE - 2, WOOD)
        p.rect(x + 1, y + 1, TILE - 2, 1, WOOD_LIGHT)
        for step in range(2, TILE - 2):  # the diagonal brace
            p.dot(x + step, y + TILE - 1 - step, WOOD_DARK)
    elif name == "bush":
        p.rect(x + 2, y + 8, 12, 8, LEAF)
        p.rect(x + 4, y + 5, 8, 3, LEAF)
        p.rect(x + 3, y + 13, 10, 3, LEAF_DARK)
    elif name == "flower":
        p.rect(x + 7, y + 9, 2, 7, LEAF_DARK)
        p.rect(x + 5, y + 5, 6, 4, PETAL)
        p.rect(x + 7, y + 6, 2, 2, POLLEN)
    elif name in ("cloud left", "cloud right"):
        # Two tiles side by side make one cloud.
        left = name == "cloud left"
        p.rect(x + (4 if left else 0), y + 6, 12, 8, CLOUD)
        p.rect(x + (8 if left else 0), y + 2, 8 if left else 6, 4, CLOUD)
        p.rect(x + (4 if left else 0), y + 12, 12, 2, CLOUD_SHADE)


def make_tileset():
    rows = (len(TILE_NAMES) + TILESET_COLUMNS - 1) // TILESET_COLUMNS
    picture = Picture(TILESET_COLUMNS * TILE, rows * TILE)
    for index, name in enumerate(TILE_NAMES):
        draw_tile(picture, name, index % TILESET_COLUMNS * TILE, index // TILESET_COLUMNS * TILE)
    picture.save("tiles.png")
    tiles = [{"id": index, "properties": [{"name": "solid", "type": "bool", "value": True}]}
             for index, name in enumerate(TILE_NAMES) if name in SOLID_TILES]
    save_json("tiles.tsj", {
        "columns": TILESET_COLUMNS, "image": "tiles.png", "imageheight": picture.height,
        "imagewidth": picture.width, "margin": 0, "name": "tiles", "spacing": 0,
        "tilecount": len(TILE_NAMES), "tiledversion": "1.10.2", "tileheight": TILE,
        "tiles": tiles, "tilewidth": TILE, "type": "tileset", "version": "1.10"})


# ---- The level ----

# 60 x 20 tiles. In the layer "Ground": # stone, G grass, D dirt, X crate (all solid). In the
# layer "Back", behind: b bush, f flower, ( ) a cloud. In the object layer "Things": o a coin,
# P the player's start (a point at the feet). A fall into a pit starts the player again at P.
LEVEL = [
    "############################################################",
    "#..........................................................#",
    "#.....()................()................()........().....#",
    "#..........................................................#",
    "#..........()........................ooo...................#",
    "#...................................XXXX...........()......#",
    "#...............o..........................................#",
    "#...............................o.o..............o.o.......#",
    "#..............XXX.............XXXXX.............XXX.......#",
    "#..........................................................#",
    "#..........o...................................o...........#",
    "#.........XXX.........................ooo.....XXX.......o..#",
    "#....................................#####..............X..#",
    "#....XX...............o.o.o................................#",
    "#..........................................................#",
    "#.P...o.........bf....GGGGGGGG........b...fb.......f.b.....#",
    "GGGGGGGGGGGGGGGGGGG...DDDDDDDDGGGGGGGG...GGGGGGGGGGGGGGGGGGG",
    "DDDDDDDDDDDDDDDDDDD...DDDDDDDDDDDDDDDD...DDDDDDDDDDDDDDDDDDD",
    "DDDDDDDDDDDDDDDDDDD...DDDDDDDDDDDDDDDD...DDDDDDDDDDDDDDDDDDD",
    "DDDDDDDDDDDDDDDDDDD...DDDDDDDDDDDDDDDD...DDDDDDDDDDDDDDDDDDD",
]
GROUND_TILES = {"G": "grass", "D": "dirt", "#": "stone", "X": "crate"}
BACK_TILES = {"b": "bush", "f": "flower", "(": "cloud left", ")": "cloud right"}


def layer_cells(kinds):
    return [TILE_NAMES.index(kinds[c]) + 1 if c in kinds else 0 for row in LEVEL for c in row]


def tile_layer(layer_id, name, cells):
    return {"data": cells, "height": len(LEVEL), "id": layer_id, "name": name, "opacity": 1,
            "type": "tilelayer", "visible": True, "width": len(LEVEL[0]), "x": 0, "y": 0}


def map_object(object_id, name, kind, x, y, width, height, point=False):
    written = {"height": height, "id": object_id, "name": name}
    if point:
        written["point"] = True
    written.update({"rotation": 0, "type": kind, "visible": True, "width": width, "x": x,
                    "y": y})
    return written


def make_level():
    assert all(len(row) == len(LEVEL[0]) for row in LEVEL), "the level's rows differ in length"
    objects = []
    for y, row in enumerate(LEVEL):
        for x, c in enumerate(row):
            if c == "o":
                objects.append(map_object(len(objects) + 1, "coin", "coin", x * TILE, y * TILE,
                                          TILE, TILE))
            elif c == "P":
                objects.append(map_object(len(objects) + 1, "start", "start", x * TILE + TILE // 2,
                                          (y + 1) * TILE, 0, 0, point=True))
    save_json("level.tmj", {
        "compressionlevel": -1, "height": len(LEVEL), "infinite": False,
        "layers": [
            tile_layer(1, "Back", layer_cells(BACK_TILES)),
            tile_layer(2, "Ground", layer_cells(GROUND_TILES)),
            {"draworder": "topdown", "id": 3, "name": "Things", "objects": objects,
             "opacity": 1, "type": "objectgroup", "visible": True, "x": 0, "y": 0}],
        "nextlayerid": 4, "nextobjectid": len(objects) + 1, "orientation": "orthogonal",
        "renderorder": "right-down", "tiledversion": "1.10.2", "tileheight": TILE,
        "tilesets": [{"firstgid": 1, "source": "tiles.tsj"}], "tilewidth": TILE,
        "type": "map", "version": "1.10", "width": len(LEVEL[0])})


def save_json(name, content):
    # Tiled writes a layer's data on one line, everything else one value a line.
    text = re.sub(r"\[\s*(-?\d+(,\s*-?\d+)*)\s*\]",
                  lambda m: "[" + re.sub(r",\s*", ", ", m.group(1)) + "]",
                  json.dumps(content, indent=1))
    with open(path("data", name), "w") as out:
        out.write(text + "\n")


# ---- Sprite sheets ----

def draw_hero(p, x, pose):
    """The player in a 16x16 frame at (x, 0), facing right: pose is "idle0", "idle1" (a breath
    lower), "run0" to "run3" (the legs' stride) or "jump"."""
    low = 1 if pose == "idle1" else 0
    p.rect(x + 5, 2 + low, 6, 5, SKIN)  # head
    p.rect(x + 4, 1 + low, 8, 2, HAIR)
    p.rect(x + 4, 3 + low, 1, 2, HAIR)
    p.dot(x + 9, 4 + low, EYE)
    p.rect(x + 4, 7 + low, 8, 4, SHIRT)  # body
    if pose == "jump":  # an arm up, the legs tucked
        p.rect(x + 11, 4, 2, 4, SKIN)
        p.rect(x + 4, 11, 8, 2, TROUSERS)
        p.rect(x + 3, 13, 3, 2, SHOES)
        p.rect(x + 9, 12, 3, 2, SHOES)
        return
    p.rect(x + 3, 8 + low, 1, 3, SKIN)  # arms
    p.rect(x + 12, 8 + low, 1, 3, SKIN)
    p.rect(x + 4, 11 + low, 8, 2, TROUSERS)
    # Each stride: where the back and the front foot stand.
    feet = {"run0": (3, 9), "run1": (5, 7), "run2": (4, 10), "run3": (6, 8)}.get(pose, (4, 9))
    for foot in feet:
        p.rect(x + foot + 1, 13, 2, 2, TROUSERS)
        p.rect(x + foot, 15, 3, 1, SHOES)


def draw_coin(p, x, width, highlight_left):
    """A coin seen turned: `width` pixels wide, centred in a 16x16 frame at (x, 0)."""
    left = x + (TILE - width) // 2
    p.rect(left, 2, width, 12, GOLD_DARK)
    p.rect(left + 1, 3, width - 2, 10, GOLD)
    if width > 2:
        p.rect(left + (1 if highlight_left else width - 2), 4, 1, 5, GOLD_LIGHT)


def frame_json(name, x, duration):
    return "\n".join([
        "   {",
        f'    "filename": "{name}",',
        f'    "frame": {{ "x": {x}, "y": 0, "w": {TILE}, "h": {TILE} }},',
        '    "rotated": false,',
        '    "trimmed": false,',
        f'    "spriteSourceSize": {{ "x": 0, "y": 0, "w": {TILE}, "h": {TILE} }},',
        f'    "sourceSize": {{ "w": {TILE}, "h": {TILE} }},',
        f'    "duration": {duration}',
        "   }"])


def save_sheet(sprite, draws, durations, tags):
    """One row of 16x16 frames, drawn by `draws`, saved as sprite.png and its data sprite.json
    as `aseprite -b sprite.aseprite --sheet sprite.png --data sprite.json --format json-array
    --list-tags --list-layers --list-slices` writes them."""
    picture = Picture(len(draws) * TILE, TILE)
    for index, draw in enumerate(draws):
        draw(picture, index * TILE)
    picture.save(sprite + ".png")
    frames = ",\n".join(frame_json(f"{sprite} {index}.aseprite", index * TILE, duration)
                        for index, duration in enumerate(durations))
    tag_lines = ",\n".join(
        f'   {{ "name": "{name}", "from": {start}, "to": {end}, "direction": "forward", '
        f'"color": "#000000ff" }}' for name, start, end in tags)
    text = ('{ "frames": [\n' + frames + "\n ],\n"
            ' "meta": {\n'
            '  "app": "https://www.aseprite.org/",\n'
            '  "version": "1.3.7-x64",\n'
            f'  "image": "{sprite}.png",\n'
            '  "format": "RGBA8888",\n'
            f'  "size": {{ "w": {picture.width}, "h": {picture.height} }},\n'
            '  "scale": "1",\n'
            '  "frameTags": [\n' + tag_lines + "\n  ],\n"
            '  "layers": [\n'
            '   { "name": "Layer 1", "opacity": 255, "blendMode": "normal" }\n'
            '  ],\n'
            '  "slices": [\n'
            '  ]\n'
            ' }\n'
            '}\n')
    with open(path("data", sprite + ".json"), "w") as out:
        out.write(text)


def make_sheets():
    poses = ["idle0", "idle1", "run0", "run1", "run2", "run3", "jump"]
    save_sheet("hero", [lambda p, x, pose=pose: draw_hero(p, x, pose) for pose in poses],
               [500, 500, 100, 100, 100, 100, 100],
               [("idle", 0, 1), ("run", 2, 5), ("jump", 6, 6)])
    turns = [(10, True), (6, True), (2, True), (6, False)]
    save_sheet("coin", [lambda p, x, w=w, h=h: draw_coin(p, x, w, h) for w, h in turns],
               [120] * len(turns), [("spin", 0, len(turns) - 1)])


# ---- Sounds ----

RATE = 22050


def square(frequency, t):
    return 1.0 if (frequency * t) % 1.0 < 0.5 else -1.0


def triangle(frequency, t):
    phase = (frequency * t) % 1.0
    return 4 * phase - 1 if phase < 0.5 else 3 - 4 * phase


def save_wav(file, samples):
    """Mono, 16 bits, RATE samples a second: what Allegro's WAV reader takes."""
    with wave.open(file, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(max(-1.0, min(1.0, s)) * 32767))
                                 for s in samples))


def save_ogg(name, samples, quality):
    """Encoded from WAV at oggenc's `quality` (0: about 64 kbit/s for CD sound, -1 about 45):
    small, and clean enough for square waves at this rate. A fixed stream serial number (oggenc
    draws one) makes the same file each run."""
    with tempfile.TemporaryDirectory() as folder:
        wav = os.path.join(folder, "sound.wav")
        save_wav(wav, samples)
        subprocess.run(["oggenc", "--quiet", "--quality", str(quality), "--serial", "1",
                        "--output", path("data", name), wav], check=True)


def make_jump():
    """A square wave sweeping up from 300 to 700 Hz, fading out over 0.18 s."""
    length = int(RATE * 0.18)
    phase, samples = 0.0, []
    for i in range(length):
        frequency = 300 + 400 * i / length
        phase += frequency / RATE
        samples.append(0.35 * (1 if phase % 1.0 < 0.5 else -1) * (1 - i / length))
    save_wav(path("data", "jump.wav"), samples)


def make_coin():
    """The classic two notes, B5 then E6, the second ringing out."""
    samples = [0.3 * square(988, i / RATE) for i in range(int(RATE * 0.07))]
    length = int(RATE * 0.3)
    samples += [0.3 * square(1319, i / RATE) * (1 - i / length) for i in range(length)]
    save_ogg("coin.ogg", samples, 0)


# A loop of four bars at 140 beats a minute: the tune on a square wave, the bass on a triangle.
# Notes are semitones from A4 (None: a rest), each an eighth of a bar; bass notes a quarter.
TUNE = [3, 7, 10, 7, 12, 10, 7, 5, 3, 5, 7, None, 5, 3, 0, None,
        3, 7, 10, 15, 14, 12, 10, 7, 8, 7, 5, 3, 5, None, 3, None]
BASS = [-21, -14, -21, -14, -16, -9, -16, -9, -13, -18, -14, -21, -16, -9, -21, None]
BEAT = 60 / 140


def note_frequency(semitones):
    return 440 * 2 ** (semitones / 12)


def voice(notes, seconds_each, wave_shape, loudness):
    samples = []
    each = int(RATE * seconds_each)
    for note in notes:
        for i in range(each):
            if note is None:
                samples.append(0.0)
                continue
            # A short fade at each note's end keeps the notes apart, without clicks.
            fade = min(1.0, (each - i) / (RATE * 0.02))
            samples.append(loudness * fade * wave_shape(note_frequency(note), i / RATE))
    return samples


def make_music():
    tune = voice(TUNE, BEAT / 2, square, 0.18)
    bass = voice(BASS, BEAT, triangle, 0.3)
    # At the lowest quality: the longest file, in a page that must stay small.
    save_ogg("music.ogg", [t + b for t, b in zip(tune, bass)], -1)


def main():
    os.makedirs(path("data"), exist_ok=True)
    make_tileset()
    make_level()
    make_sheets()
    make_jump()
    make_coin()
    make_music()


main()
