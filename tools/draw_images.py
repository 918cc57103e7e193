#!/usr/bin/env python3
"""Draws the application's pictures into assets/images.

Six cube face pictures (a coloured square with the face's name and an arrow
pointing to the picture's upper edge) and the three-axes picture of the
attitude graph button. Standard library only, and the output is the same on
every run, so the PNGs in the repository can be checked against this script:

    python3 tools/draw_images.py [output folder]
"""

import math
import os
import struct
import sys
import zlib

FONT = {  # 5 x 7 capitals, "#" is ink
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
}

# File, name, background colour. Order: front, back, top, bottom, left, right.
FACES = [
    ("on_yuz.png", "FRONT", (0x1E, 0x6F, 0xD9)),
    ("arka_yuz.png", "BACK", (0xE8, 0x71, 0x0A)),
    ("ust_yuz.png", "TOP", (0x2E, 0x9D, 0x3A)),
    ("alt_yuz.png", "BOTTOM", (0x8E, 0x3A, 0xB5)),
    ("sol_yuz.png", "LEFT", (0xD3, 0x2F, 0x2F)),
    ("sag_yuz.png", "RIGHT", (0x00, 0x8C, 0x8C)),
]

FACE_SIZE = 256
BORDER = 10
SUPERSAMPLING = 4


def write_png(path, width, height, rows):
    """rows: one bytes object of RGBA pixels per row."""
    raw = b"".join(b"\x00" + row for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", header))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


class Canvas:
    """RGBA pixels as floats, with coverage-weighted painting."""

    def __init__(self, width, height, colour=(0, 0, 0), alpha=0.0):
        self.width, self.height = width, height
        self.pixels = [[list(colour) + [alpha] for _ in range(width)] for _ in range(height)]

    def blend(self, x, y, colour, coverage):
        if coverage <= 0.0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        p = self.pixels[y][x]
        a = coverage + p[3] * (1.0 - coverage)
        for i in range(3):
            p[i] = (colour[i] * coverage + p[i] * p[3] * (1.0 - coverage)) / a if a else 0.0
        p[3] = a

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.blend(x, y, colour, 1.0)

    def shape(self, inside, box, colour):
        """Paints where inside(x, y) holds, sampled SUPERSAMPLING² times a pixel."""
        x0, y0, x1, y1 = box
        n = SUPERSAMPLING
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                hits = sum(inside(x + (i + 0.5) / n, y + (j + 0.5) / n)
                           for i in range(n) for j in range(n))
                self.blend(x, y, colour, hits / (n * n))

    def rows(self):
        return [bytes(int(round(max(0.0, min(255.0, v * (255.0 if k == 3 else 1.0)))))
                      for p in row for k, v in enumerate(p))
                for row in self.pixels]


def text(canvas, message, centre_x, top, scale, colour):
    width = (len(message) * 6 - 1) * scale
    left = centre_x - width // 2
    for n, letter in enumerate(message):
        for row, line in enumerate(FONT[letter]):
            for column, ink in enumerate(line):
                if ink == "#":
                    x = left + (n * 6 + column) * scale
                    y = top + row * scale
                    canvas.rect(x, y, x + scale, y + scale, colour)


def triangle_test(a, b, c):
    def edge(p, q, x, y):
        return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])

    def inside(x, y):
        e = (edge(a, b, x, y), edge(b, c, x, y), edge(c, a, x, y))
        return all(v >= 0 for v in e) or all(v <= 0 for v in e)
    return inside


def darker(colour, factor):
    return tuple(int(v * factor) for v in colour)


def face_picture(name, colour):
    s = FACE_SIZE
    canvas = Canvas(s, s, darker(colour, 0.55), 1.0)
    canvas.rect(BORDER, BORDER, s - BORDER, s - BORDER, colour)
    white = (255, 255, 255)
    # Arrow to the upper edge: the picture's "up" at a glance, whatever the name.
    mid = s / 2
    canvas.shape(triangle_test((mid, 34), (mid - 34, 82), (mid + 34, 82)), (80, 30, 180, 86), white)
    canvas.rect(s // 2 - 10, 80, s // 2 + 10, 112, white)
    scale = 6
    text(canvas, name, s // 2, 136, scale, white)
    return canvas


def segment_test(a, b, half_width):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx - x, ay + t * dy - y
        return px * px + py * py <= half_width * half_width
    return inside


def arrow_head(tip, tail, length, half_base):
    dx, dy = tip[0] - tail[0], tip[1] - tail[1]
    d = math.hypot(dx, dy)
    ux, uy = dx / d, dy / d
    bx, by = tip[0] - ux * length, tip[1] - uy * length
    return triangle_test(tip, (bx - uy * half_base, by + ux * half_base),
                         (bx + uy * half_base, by - ux * half_base))


def axes_picture():
    """Three coordinate axes from one origin, black on transparent (tinted in use)."""
    s = 80
    canvas = Canvas(s, s)
    ink = (0, 0, 0)
    origin = (30.0, 50.0)
    ends = {"Z": (30.0, 8.0), "Y": (72.0, 50.0), "X": (8.0, 72.0)}
    full = (0, 0, s, s)
    for end in ends.values():
        canvas.shape(segment_test(origin, end, 2.6), full, ink)
        canvas.shape(arrow_head(end, origin, 11.0, 6.5), full, ink)
    text(canvas, "Z", 44, 4, 2, ink)
    text(canvas, "Y", 66, 60, 2, ink)
    text(canvas, "X", 9, 42, 2, ink)
    return canvas


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "images")
    os.makedirs(folder, exist_ok=True)
    for file_name, name, colour in FACES:
        canvas = face_picture(name, colour)
        write_png(os.path.join(folder, file_name), canvas.width, canvas.height, canvas.rows())
    canvas = axes_picture()
    write_png(os.path.join(folder, "icons8-xyz-80.png"), canvas.width, canvas.height, canvas.rows())


if __name__ == "__main__":
    main()
