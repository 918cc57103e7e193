#!/usr/bin/env python3
"""Draws the application's pictures into assets/images.

Six cube face pictures (a coloured square with the face's name and an arrow
pointing to the picture's upper edge), the three-axes picture of the
attitude graph button, and the application icon (assets/icons: PNGs at the
desktop's sizes and the same drawing as SVG). Standard library only, and the
output is the same on every run, so the files in the repository can be
checked against this script:

    python3 tools/draw_images.py [output folder for all of them]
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


# The application icon, in units of its edge (0..1), so the PNGs and the SVG
# come from one drawing: a slate tile, a cube with three coloured faces (the
# cube view's colours) and a white signal trace below it.
ICON_SIZES = (48, 128, 256)
ICON_TILE = (0.04, 0.04, 0.96, 0.96, 0.2)  # left, top, right, bottom, corner radius
ICON_TILE_COLOUR = (0x3F, 0x43, 0x49)
ICON_CUBE_CENTRE, ICON_CUBE_RADIUS = (0.5, 0.4), 0.25
ICON_TRACE_WIDTH = 0.05
ICON_TRACE_COLOUR = (255, 255, 255)


def icon_cube_faces():
    """(corners, colour) of the top, left and right faces."""
    cx, cy = ICON_CUBE_CENTRE
    r = ICON_CUBE_RADIUS
    w = r * math.sqrt(3.0) / 2.0
    top, bottom = (cx, cy - r), (cx, cy + r)
    upper_left, upper_right = (cx - w, cy - r / 2), (cx + w, cy - r / 2)
    lower_left, lower_right = (cx - w, cy + r / 2), (cx + w, cy + r / 2)
    centre = (cx, cy)
    return [([top, upper_right, centre, upper_left], FACES[2][2]),
            ([upper_left, centre, bottom, lower_left], FACES[0][2]),
            ([centre, upper_right, lower_right, bottom], FACES[1][2])]


def icon_trace():
    """Points of one and a half periods of a damped wave."""
    points = []
    steps = 24
    for i in range(steps + 1):
        t = i / steps
        x = 0.17 + 0.66 * t
        y = 0.8 - 0.075 * math.sin(3.0 * math.pi * t) * (1.0 - 0.45 * t)
        points.append((round(x, 4), round(y, 4)))
    return points


def rounded_rect_test(left, top, right, bottom, radius):
    def inside(x, y):
        dx = max(left + radius - x, 0.0, x - (right - radius))
        dy = max(top + radius - y, 0.0, y - (bottom - radius))
        return dx * dx + dy * dy <= radius * radius and left <= x <= right and top <= y <= bottom
    return inside


def convex_test(corners):
    def inside(x, y):
        signs = []
        for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
            signs.append((bx - ax) * (y - ay) - (by - ay) * (x - ax))
        return all(v >= 0 for v in signs) or all(v <= 0 for v in signs)
    return inside


def polyline_test(points, half_width):
    """Round caps and joins, like the SVG stroke; segments off the point are skipped cheaply."""
    segments = [(a, b, segment_test(a, b, half_width)) for a, b in zip(points, points[1:])]

    def inside(x, y):
        for a, b, on_segment in segments:
            if (min(a[0], b[0]) - half_width <= x <= max(a[0], b[0]) + half_width
                    and min(a[1], b[1]) - half_width <= y <= max(a[1], b[1]) + half_width
                    and on_segment(x, y)):
                return True
        return False
    return inside


def scaled(test, size):
    return lambda x, y: test(x / size, y / size)


def pixel_box(points, size, margin):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (int(math.floor((min(xs) - margin) * size)), int(math.floor((min(ys) - margin) * size)),
            int(math.ceil((max(xs) + margin) * size)) + 1, int(math.ceil((max(ys) + margin) * size)) + 1)


def icon_picture(size):
    canvas = Canvas(size, size)
    left, top, right, bottom, radius = ICON_TILE
    canvas.shape(scaled(rounded_rect_test(left, top, right, bottom, radius), size),
                 pixel_box([(left, top), (right, bottom)], size, 0.0), ICON_TILE_COLOUR)
    for corners, colour in icon_cube_faces():
        canvas.shape(scaled(convex_test(corners), size), pixel_box(corners, size, 0.0), colour)
    trace = icon_trace()
    canvas.shape(scaled(polyline_test(trace, ICON_TRACE_WIDTH / 2), size),
                 pixel_box(trace, size, ICON_TRACE_WIDTH), ICON_TRACE_COLOUR)
    return canvas


def icon_svg():
    def number(v):
        return ("%.4f" % (v * 256)).rstrip("0").rstrip(".")

    def colour(c):
        return "#%02x%02x%02x" % c

    def points(ps):
        return " ".join(number(x) + "," + number(y) for x, y in ps)

    left, top, right, bottom, radius = ICON_TILE
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
             '  <rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>'
             % (number(left), number(top), number(right - left), number(bottom - top), number(radius),
                colour(ICON_TILE_COLOUR))]
    for corners, face_colour in icon_cube_faces():
        lines.append('  <polygon points="%s" fill="%s"/>' % (points(corners), colour(face_colour)))
    lines.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%s"'
                 ' stroke-linecap="round" stroke-linejoin="round"/>'
                 % (points(icon_trace()), colour(ICON_TRACE_COLOUR), number(ICON_TRACE_WIDTH)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "images")
    icon_folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "icons")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(icon_folder, exist_ok=True)
    for size in ICON_SIZES:
        canvas = icon_picture(size)
        write_png(os.path.join(icon_folder, "app_icon_%d.png" % size), size, size, canvas.rows())
    with open(os.path.join(icon_folder, "app_icon.svg"), "w", encoding="ascii", newline="\n") as f:
        f.write(icon_svg())
    for file_name, name, colour in FACES:
        canvas = face_picture(name, colour)
        write_png(os.path.join(folder, file_name), canvas.width, canvas.height, canvas.rows())
    canvas = axes_picture()
    write_png(os.path.join(folder, "icons8-xyz-80.png"), canvas.width, canvas.height, canvas.rows())


if __name__ == "__main__":
    main()
