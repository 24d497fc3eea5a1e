#!/usr/bin/env python3
"""Draws the button pictures beside the resource script as 24-bit BMP files.

The pictures use the four button colours that loading maps to the system colours: black
(text) and light grey 192 (face); dark grey 128 (shadow) and white (highlight) map too, so they follow
the desktop's colours. Run it again after changing a picture here.
"""
import os
import struct
import sys

BLACK = (0, 0, 0)
FACE = (192, 192, 192)
SHADOW = (128, 128, 128)
WHITE = (255, 255, 255)

# Pictures drawn by hand: one letter a pixel.
LETTERS = {".": FACE, "K": BLACK, "G": SHADOW, "W": WHITE}


def write_bmp(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    row_bytes = (width * 3 + 3) // 4 * 4
    image = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(row_bytes - len(line))
        image += line
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(image), 3779, 3779, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(image), 0, 0, 14 + len(header))
    with open(path, "wb") as f:
        f.write(file_header + header + image)


def canvas(width, height, colour=FACE):
    return [[colour for _ in range(width)] for _ in range(height)]


def triangle(pixels, cx, top, rows, down, colour):
    """A filled triangle with its tip on the centre column; rows of 1, 3, 5, ... pixels."""
    for r in range(rows):
        y = top + (rows - 1 - r if down else r)
        for x in range(cx - r, cx + r + 1):
            pixels[y][x] = colour


def arrow(size, down):
    """A scroll arrow: a black triangle centred on the face."""
    pixels = canvas(size, size)
    rows = size // 2 - 1
    top = (size - rows) // 2
    cx = size // 2 - 1
    triangle(pixels, cx, top, rows, down, BLACK)
    return pixels


def from_letters(rows):
    return [[LETTERS[c] for c in row] for row in rows]


def open_folder():
    """The chooser's Browse button: an open folder, its flap tipped towards the viewer."""
    return from_letters([
        "................",
        "................",
        "................",
        ".KKKK...........",
        "KWWWWK..........",
        "KWGGGWKKKKKKK...",
        "KWG.........K...",
        "KWG...KKKKKKKKKK",
        "KWG..KWWWWWWWWGK",
        "KWG.KWWWWWWWWGK.",
        "KWGKWWWWWWWWWGK.",
        "KWKWWWWWWWWWGK..",
        "KKWWWWWWWWWWGK..",
        "KKKKKKKKKKKKKK..",
        "................",
        "................",
    ])


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    os.makedirs(os.path.join(folder, "bitmaps"), exist_ok=True)
    pictures = {
        "KeyUp16.bmp": arrow(16, False),
        "KeyDown16.bmp": arrow(16, True),
        "Browse16.bmp": open_folder(),
    }
    for name, pixels in pictures.items():
        write_bmp(os.path.join(folder, "bitmaps", name), pixels)


if __name__ == "__main__":
    main()
