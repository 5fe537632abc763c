#!/usr/bin/env python3
"""Writes the test sprite sheets: two small RGBA PNGs and their JSON data, as Aseprite 1.3
exports them (--sheet x.png --data x.json --list-tags --list-layers --list-slices), the untrimmed
sheet in --format json-array, the trimmed one (--trim --sheet-type packed) in json-hash.

hero.png, 4 frames of 8x8 in a row: each frame's top left 4x4 quarter is of its own colour, the
rest transparent, so that a flip shows which way it went.
hero-trimmed.png: 2 frames of 8x8 trimmed to their opaque part: frame 0 is 3x2 at (1,2) in the
sprite, its left column magenta and the rest cyan; frame 1 is 2x4 at (5,1), orange."""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CLEAR = (0, 0, 0, 0)
QUARTER_COLOURS = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)]
MAGENTA = (255, 0, 255, 255)
CYAN = (0, 255, 255, 255)
ORANGE = (255, 128, 0, 255)


def write_png(name, pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def frame_json(frame, indent, named):
    x, y, w, h, ox, oy, duration, trimmed = frame[1:]
    lines = []
    if named:
        lines.append(f'"filename": "{frame[0]}",')
    lines += [
        f'"frame": {{ "x": {x}, "y": {y}, "w": {w}, "h": {h} }},',
        '"rotated": false,',
        f'"trimmed": {"true" if trimmed else "false"},',
        f'"spriteSourceSize": {{ "x": {ox}, "y": {oy}, "w": {w}, "h": {h} }},',
        '"sourceSize": { "w": 8, "h": 8 },',
        f'"duration": {duration}',
    ]
    return "\n".join(indent + line for line in lines)


def tag_json(tag):
    name, start, end, direction, repeat = tag
    repeated = f', "repeat": "{repeat}"' if repeat else ""
    return (f'   {{ "name": "{name}", "from": {start}, "to": {end}, '
            f'"direction": "{direction}"{repeated}, "color": "#000000ff" }}')


def write_sheet(name, image, size, frames, tags, hashed):
    if hashed:
        body = ",\n".join(f'   "{f[0]}": {{\n' + frame_json(f, "    ", False) + "\n   }"
                          for f in frames)
        text = '{ "frames": {\n' + body + "\n },\n"
    else:
        body = ",\n".join("   {\n" + frame_json(f, "    ", True) + "\n   }" for f in frames)
        text = '{ "frames": [\n' + body + "\n ],\n"
    text += (' "meta": {\n'
             '  "app": "https://www.aseprite.org/",\n'
             '  "version": "1.3.7-x64",\n'
             f'  "image": "{image}",\n'
             '  "format": "RGBA8888",\n'
             f'  "size": {{ "w": {size[0]}, "h": {size[1]} }},\n'
             '  "scale": "1",\n'
             '  "frameTags": [\n' + ",\n".join(tag_json(t) for t in tags) + "\n  ],\n"
             '  "layers": [\n'
             '   { "name": "Layer 1", "opacity": 255, "blendMode": "normal" }\n'
             '  ],\n'
             '  "slices": [\n'
             '  ]\n'
             ' }\n'
             '}\n')
    with open(os.path.join(HERE, name), "w") as out:
        out.write(text)


def main():
    hero = [[QUARTER_COLOURS[x // 8] if x % 8 < 4 and y < 4 else CLEAR for x in range(32)]
            for y in range(8)]
    write_png("hero.png", hero)
    # Uneven durations: 100 ms is 6 steps at 60 a second, 50 ms 3, 70 ms and 30 ms fall between.
    durations = [100, 50, 70, 30]
    frames = [(f"hero {i}.aseprite", 8 * i, 0, 8, 8, 0, 0, durations[i], False)
              for i in range(4)]
    tags = [("walk", 0, 3, "forward", None), ("back", 0, 3, "reverse", 2),
            ("bounce", 1, 3, "pingpong", 3), ("turn", 0, 2, "pingpong_reverse", None),
            ("hit", 2, 2, "forward", 1)]
    write_sheet("hero.json", "hero.png", (32, 8), frames, tags, hashed=False)

    trimmed = [[CLEAR] * 5 for _ in range(4)]
    for y in range(2):
        for x in range(3):
            trimmed[y][x] = MAGENTA if x == 0 else CYAN
    for y in range(4):
        for x in range(3, 5):
            trimmed[y][x] = ORANGE
    write_png("hero-trimmed.png", trimmed)
    frames = [("hero 0.aseprite", 0, 0, 3, 2, 1, 2, 100, True),
              ("hero 1.aseprite", 3, 0, 2, 4, 5, 1, 100, True)]
    write_sheet("hero-trimmed.json", "hero-trimmed.png", (5, 4), frames,
                [("blink", 0, 1, "forward", None)], hashed=True)


main()
