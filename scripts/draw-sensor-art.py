#!/usr/bin/env python3
"""Renders the 26 sensor icons from resources/art/sensors/ into resources/bitmaps/.

The icons are shapes, not pictures: the program draws them alpha-blended, taking each
pixel's opacity from its brightness (white fully opaque, black fully transparent) and
colouring the shape with a tint. So the sources are drawn in white, with grey for the
parts that should show lighter, on nothing. rsvg-convert renders each at 20 x 20; the
brightness, weighted by the rendered opacity, becomes a grey level that the script writes
into a 32-bit BMP as grey with the same value as alpha (premultiplied white):

  resources/bitmaps/Sensor<Name>.bmp     one icon, 20 x 20, 32 bits with alpha

With --sheet PATH a contact sheet of the icons, enlarged, tinted and on the button face,
is written there as well. Run it again after changing a source, and commit what it writes.
"""
import argparse
import importlib.util
import os
import shutil
import struct
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(ROOT, "resources", "art", "sensors")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
SIZE = 20

# Sources by icon index: ten generic ones, then one per quantity keyword.
ICONS = (
    "input-0", "input-1", "input-2", "input-3", "input-4",
    "input-5", "input-6", "input-7", "input-8", "input-9",
    "angle", "current", "heart", "humidity", "light", "magnetism", "oxygen", "ph",
    "position", "pressure", "pulse", "rotation", "sound", "temperature", "voltage", "time",
)


def file_name(source):
    return "Sensor" + "".join(part.capitalize() for part in source.split("-")) + ".bmp"


def load_program_art():
    """The sibling script's renderer and PNG reader, so that every picture is read alike."""
    spec = importlib.util.spec_from_file_location(
        "draw_program_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "draw-program-art.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def levels(rows):
    """Grey levels: brightness times opacity, so that faint edges fade out."""
    out = []
    for row in rows:
        line = []
        for r, g, b, a in row:
            brightness = (299 * r + 587 * g + 114 * b) // 1000
            line.append((brightness * a + 127) // 255)
        out.append(line)
    return out


def write_bmp32(path, grey):
    """A 32-bit bottom-up BMP, each pixel grey v with alpha v."""
    height, width = len(grey), len(grey[0])
    pixels = bytearray()
    for row in reversed(grey):
        for v in row:
            pixels += bytes((v, v, v, v))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def contact_sheet(path, icons):
    """Each icon at four times its size, tinted by the button shadow on the button face, in
    two rows of thirteen, with the generic icons first."""
    face, shadow = (212, 208, 200), (128, 128, 128)
    scale, gap, per_row = 4, 8, 13
    cell = SIZE * scale
    width = per_row * (cell + gap) + gap
    height = 2 * (cell + gap) + gap
    rows = [[face] * width for _ in range(height)]
    for i, grey in enumerate(icons):
        x0 = gap + (i % per_row) * (cell + gap)
        y0 = gap + (i // per_row) * (cell + gap)
        for y in range(cell):
            for x in range(cell):
                a = grey[y // scale][x // scale]
                rows[y0 + y][x0 + x] = tuple((s * a + f * (255 - a) + 127) // 255 for s, f in zip(shadow, face))
    write_png(path, rows)


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", help="also write a contact sheet PNG here")
    args = parser.parse_args()
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is missing (scripts/install-deps.sh installs librsvg2-bin)")
    missing = [name for name in ICONS if not os.path.exists(os.path.join(ART, name + ".svg"))]
    if missing:
        sys.exit("missing sources: " + ", ".join(missing))
    program_art = load_program_art()
    icons = []
    with tempfile.TemporaryDirectory() as work:
        for name in ICONS:
            out = os.path.join(work, name + ".png")
            program_art.render(os.path.join(ART, name + ".svg"), SIZE, out)
            grey = levels(program_art.read_png(out))
            write_bmp32(os.path.join(BITMAPS, file_name(name)), grey)
            icons.append(grey)
    if args.sheet:
        contact_sheet(args.sheet, icons)


if __name__ == "__main__":
    main()
