#!/usr/bin/env python3
"""Renders the program's pictures from their vector sources in resources/art/.

rsvg-convert (librsvg, an independent renderer) turns each source into pictures of the sizes
needed; this script then writes them where the program and the desktop take them:

  resources/data/Desktop/   uPEXa-<n>.png, jsm-<n>.png (16, 32, 48, 256) and the two .svg
                            sources: the desktop's icons of the program and of .jsm files
  resources/bitmaps/        uPEXa.ico and Document.ico (16, 32, 48) and the graph pointers
                            as cursor files with their hot spots in the middle

Pictures with a "-16" twin in resources/art/ take it for the 16-pixel size. Icon and cursor
files hold 32-bit pictures with transparency followed by the one-bit masks older readers
look at. With --sheet PATH a contact sheet of everything is written there as well.

Run it again after changing a source, and commit what it writes.
"""
import argparse
import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(ROOT, "resources", "art")
DESKTOP = os.path.join(ROOT, "resources", "data", "Desktop")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")

DESKTOP_SIZES = (16, 32, 48, 256)
ICON_SIZES = (16, 32, 48)
CURSOR_SIZE = 32

# Cursor file, source, in the order the graph's pointer shapes are set.
CURSORS = (
    ("Busy.cur", "cursor-busy.svg"),
    ("ValueAxisCaption.cur", "cursor-value-axis-caption.svg"),
    ("ValueAxisToMax.cur", "cursor-value-axis-to-max.svg"),
    ("ValueAxisToMin.cur", "cursor-value-axis-to-min.svg"),
    ("BottomAxisCaption.cur", "cursor-bottom-axis-caption.svg"),
    ("BottomAxisToMax.cur", "cursor-bottom-axis-to-max.svg"),
    ("BottomAxisToMin.cur", "cursor-bottom-axis-to-min.svg"),
)


def source_for(name, size):
    """The source of a picture at a size: its 16-pixel twin when there is one."""
    if size == 16:
        twin = os.path.join(ART, name + "-16.svg")
        if os.path.exists(twin):
            return twin
    return os.path.join(ART, name + ".svg")


def render(svg, size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, svg], check=True)


def read_png(path):
    """Rows of (r, g, b, a) tuples of an 8-bit RGBA or RGB PNG, as rsvg-convert writes it."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos = 8
    idat = b""
    width = height = 0
    channels = 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(path + ": unexpected PNG layout")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 255
        previous = line
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            row.append(tuple(px) if channels == 4 else (px[0], px[1], px[2], 255))
        rows.append(row)
    return rows


def dib(rows):
    """A 32-bit bottom-up picture with its AND mask, as icon and cursor files hold them."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def write_directory(path, kind, pictures):
    """kind 1: icon (planes 1, 32 bits); kind 2: cursor (hot spot in the middle)."""
    images = [dib(rows) for rows in pictures]
    directory = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for rows, image in zip(pictures, images):
        size = len(rows)
        a, b = (1, 32) if kind == 1 else (size // 2, size // 2)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, a, b, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(directory + entries + b"".join(images))


def contact_sheet(path, tiles):
    """tiles: (label, png path, size). Each shown at its size and four times larger, on a
    light and on a dark ground, labelled."""
    cell = 300
    rows = len(tiles)
    height = rows * 140 + 20
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             'width="%d" height="%d">' % (cell * 3, height),
             '<rect width="100%%" height="%d" fill="#ffffff"/>' % height,
             '<rect x="%d" width="%d" height="%d" fill="#3b4350"/>' % (cell * 2, cell, height)]
    for i, (label, png, size) in enumerate(tiles):
        with open(png, "rb") as f:
            href = "data:image/png;base64," + base64.b64encode(f.read()).decode()
        y = 20 + i * 140
        zoom = min(4, 128 // size) if size < 128 else 0.5
        parts.append('<text x="10" y="%d" font-family="DejaVu Sans" font-size="13">%s (%d)</text>'
                     % (y + 12, label, size))
        parts.append('<image x="10" y="%d" width="%d" height="%d" xlink:href="%s"/>' % (y + 20, size if size <= 96 else 96,
                                                                                      size if size <= 96 else 96, href))
        big = int(size * zoom)
        parts.append('<image x="%d" y="%d" width="%d" height="%d" style="image-rendering:pixelated" '
                     'xlink:href="%s"/>' % (cell, y, big, big, href))
        parts.append('<image x="%d" y="%d" width="%d" height="%d" xlink:href="%s"/>'
                     % (cell * 2 + 10, y + 20, min(size, 96), min(size, 96), href))
    parts.append("</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write("\n".join(parts))
        sheet_svg = f.name
    try:
        subprocess.run(["rsvg-convert", "-o", path, sheet_svg], check=True)
    finally:
        os.unlink(sheet_svg)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", help="also write a contact sheet PNG here")
    args = parser.parse_args()
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is missing (scripts/install-deps.sh installs librsvg2-bin)")
    os.makedirs(DESKTOP, exist_ok=True)
    tiles = []
    with tempfile.TemporaryDirectory() as work:
        for name, icon in (("uPEXa", "uPEXa.ico"), ("jsm", "Document.ico")):
            pictures = {}
            for size in DESKTOP_SIZES:
                out = os.path.join(DESKTOP, "%s-%d.png" % (name, size))
                render(source_for(name, size), size, out)
                pictures[size] = read_png(out)
                tiles.append((name, out, size))
            shutil.copyfile(os.path.join(ART, name + ".svg"), os.path.join(DESKTOP, name + ".svg"))
            write_directory(os.path.join(BITMAPS, icon), 1, [pictures[s] for s in ICON_SIZES])
        for cursor, svg in CURSORS:
            out = os.path.join(work, cursor + ".png")
            render(os.path.join(ART, svg), CURSOR_SIZE, out)
            write_directory(os.path.join(BITMAPS, cursor), 2, [read_png(out)])
            tiles.append((cursor, out, CURSOR_SIZE))
        if args.sheet:
            contact_sheet(args.sheet, tiles)


if __name__ == "__main__":
    main()
