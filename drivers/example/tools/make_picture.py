#!/usr/bin/env python3
"""Draws NONE.PNG, the picture of the example interface: a grey box with a status lamp
and four input sockets along its front. Plain zlib and struct, so it needs nothing
installed; the output is the same on every run.

    python3 drivers/example/tools/make_picture.py
"""

import os
import struct
import zlib

WIDTH, HEIGHT = 96, 64
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, os.pardir, "data", "NONE.PNG")

CLEAR = (0, 0, 0, 0)
EDGE = (60, 64, 72, 255)
BODY = (176, 182, 192, 255)
TOP = (206, 211, 219, 255)
PANEL = (96, 102, 112, 255)
RING = (218, 170, 40, 255)
HOLE = (24, 24, 28, 255)
LAMP = (60, 200, 80, 255)


def draw():
    pixels = [[CLEAR] * WIDTH for _ in range(HEIGHT)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                pixels[y][x] = colour

    def disc(cx, cy, r, colour):
        for y in range(HEIGHT):
            for x in range(WIDTH):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    pixels[y][x] = colour

    # The box with a lighter top face and a dark outline.
    rect(6, 12, 90, 56, EDGE)
    rect(7, 13, 89, 55, BODY)
    rect(7, 13, 89, 22, TOP)
    # The front panel that holds the sockets.
    rect(11, 28, 85, 50, PANEL)
    for k in range(4):
        cx = 20.0 + k * 18.7
        disc(cx, 39.0, 6.5, RING)
        disc(cx, 39.0, 3.5, HOLE)
    # Status lamp on the top face.
    disc(80.0, 17.5, 2.5, LAMP)
    return pixels


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    pixels = draw()
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(OUT, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
