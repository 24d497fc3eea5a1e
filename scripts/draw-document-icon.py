#!/usr/bin/env python3
"""Draws the program's document icon beside the resource script as an icon file.

The icon holds the sizes 48, 32 and 16: a white page with a turned-down corner carrying a
small graph of readings, drawn from one outline on a 48-pixel grid and smoothed by
sampling each pixel 4 x 4 times. The pictures are 32-bit with transparency, followed by
the one-bit masks older readers look at. Run it again after changing the picture here.
"""
import os
import struct
import sys

SAMPLES = 4

PAGE = [(9.5, 2.5), (29.5, 2.5), (39.5, 12.5), (39.5, 45.5), (9.5, 45.5)]
FOLD = [(29.5, 2.5), (29.5, 12.5), (39.5, 12.5)]
AXES = [(14.5, 18.5), (14.5, 39.5), (35.5, 39.5)]
READINGS = [(16, 36), (20, 33), (23, 27), (26, 25), (29, 28), (32, 21), (35, 19)]

OUTLINE = (90, 90, 90)
PAPER = (255, 255, 255)
FOLD_FACE = (214, 220, 228)
AXIS = (120, 120, 120)
GRAPH = (20, 96, 200)


def inside(poly, x, y):
    """Even-odd test of a point against a closed polygon."""
    result = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def near_line(points, x, y, half_width, closed=False):
    """Whether the point lies within half_width of the polyline."""
    pairs = list(zip(points, points[1:]))
    if closed:
        pairs.append((points[-1], points[0]))
    for (ax, ay), (bx, by) in pairs:
        dx, dy = bx - ax, by - ay
        length = dx * dx + dy * dy
        t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
        px, py = ax + t * dx - x, ay + t * dy - y
        if px * px + py * py <= half_width * half_width:
            return True
    return False


def colour_at(x, y):
    """The colour of one sample on the 48-pixel grid, or None where the icon is clear."""
    colour = None
    if inside(PAGE, x, y):
        colour = PAPER
    if inside(FOLD, x, y):
        colour = FOLD_FACE
    if colour is not None and near_line(AXES, x, y, 0.6):
        colour = AXIS
    if colour is not None and near_line(READINGS, x, y, 1.1):
        colour = GRAPH
    if near_line(PAGE, x, y, 0.6, closed=True) or near_line(FOLD, x, y, 0.6):
        colour = OUTLINE
    return colour


def draw(size):
    """Rows of (r, g, b, a), top row first."""
    scale = 48.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    c = colour_at(x, y)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a:
                row.append((r // a, g // a, b // a, a * 255 // (SAMPLES * SAMPLES)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def icon_image(rows):
    """One picture of an icon file: the bitmap header (twice the height for the mask),
    the colours bottom-up, then the mask with rows padded to 32 bits."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colours = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            colours += bytes((b, g, r, a))
    mask_row = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + colours + mask


def write_icon(path, sizes):
    images = [(size, icon_image(draw(size))) for size in sizes]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = bytearray()
    data = bytearray()
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    with open(path, "wb") as f:
        f.write(directory + entries + data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    os.makedirs(os.path.join(folder, "bitmaps"), exist_ok=True)
    write_icon(os.path.join(folder, "bitmaps", "Document.ico"), [48, 32, 16])


if __name__ == "__main__":
    main()
