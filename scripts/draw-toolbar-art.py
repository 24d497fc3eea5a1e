#!/usr/bin/env python3
"""Renders the main tool bar's pictures from resources/art/toolbar/ into its bitmap strips.

Each source is drawn on a 24-unit grid; rsvg-convert renders it square at the height of a
strip's pictures, and a wider cell (23 x 20, 46 x 40) centres it. Every strip is a 24-bit
BMP of the 62 pictures side by side, in the order of IMAGES (the tool bar's image numbers),
with the mask colour RGB 236, 233, 216 wherever a picture leaves its cell empty:

  resources/bitmaps/Toolbar<w>x<h>.bmp          normal pictures, at the six list sizes
  resources/bitmaps/Toolbar<w>x<h>Disabled.bmp  their grey form, for disabled buttons
  resources/bitmaps/ToolbarPlain<w>x<h>.bmp     the strips loaded straight into the bar

The Model window's two small bars take 24 x 24 strips of their own, in their buttons' order
(MODEL_STRIPS), each with its grey twin:

  resources/bitmaps/ModelCreate.bmp, ModelCreateDisabled.bmp   the create bar
  resources/bitmaps/ModelTool.bmp, ModelToolDisabled.bmp       the model tool bar

With --sheet PATH a contact sheet of all strips, enlarged, is written there as well.
Run it again after changing a source, and commit what it writes.
"""
import argparse
import importlib.util
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(ROOT, "resources", "art", "toolbar")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")

MASK = (236, 233, 216)

# Sources by image number.
IMAGES = (
    "file-new", "file-open", "file-save", "file-print",
    "window-graph", "window-model", "window-table", "window-chart", "window-scope",
    "graph-axes", "graph-zoom", "graph-points-line", "graph-join", "graph-best-line",
    "graph-trial-fit", "formula", "caption", "notes", "draw", "table-compact-expand",
    "table-new-row", "table-new-column", "table-search", "table-sort", "table-delete-last",
    "points-small", "points-medium", "points-large",
    "points-small-joined", "points-medium-joined", "points-large-joined",
    "points-small-smooth", "points-medium-smooth", "points-large-smooth",
    "point-size", "zoom-off", "zoom-on", "table-compact", "table-expand",
    "formula-menu", "draw-menu", "key", "edit-cut", "edit-copy", "edit-paste",
    "align-left", "align-centre", "align-right", "font", "notes-edit", "notes-done",
    "page-previous", "page-next", "page-add", "page-delete", "delete-all-data",
    "notes-with-text",
    "model-variable", "model-constant", "model-time", "model-object", "model-rule",
)

# The Model window's bars: strip name and sources in image order. The create bar's follow
# its buttons; the model tool bar shows image 0 or 1 for zoom to fit (on, off) and 2 or 3
# for values or labels.
MODEL_STRIPS = (
    ("ModelCreate", ("model-variable", "model-constant", "model-time", "model-rule", "model-object", "formula")),
    ("ModelTool", ("model-fit-on", "model-fit-off", "model-values", "model-labels")),
)

# (width, height) of the list sizes; their normal and disabled strips.
LIST_SIZES = ((23, 20), (24, 24), (32, 32), (36, 36), (46, 40), (48, 48))
PLAIN_SIZES = ((23, 20), (46, 40))


def load_program_art():
    """The sibling script's PNG reader, so that both read rsvg-convert's output alike."""
    spec = importlib.util.spec_from_file_location(
        "draw_program_art", os.path.join(os.path.dirname(os.path.abspath(__file__)), "draw-program-art.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def on_mask(rows, width, height):
    """A picture of (r, g, b, a) rows set into a cell of the mask colour. Faint edge pixels
    become the mask, so that no halo is left round a picture; the rest is laid over the
    mask colour, which is the button face the pictures were drawn for."""
    side = len(rows)
    left, top = (width - side) // 2, (height - side) // 2
    cell = [[MASK] * width for _ in range(height)]
    for y, row in enumerate(rows):
        for x, (r, g, b, a) in enumerate(row):
            if a < 64:
                continue
            mixed = tuple((c * a + m * (255 - a) + 127) // 255 for c, m in zip((r, g, b), MASK))
            if mixed == MASK:  # a drawn pixel must never turn transparent
                mixed = (mixed[0] - 1, mixed[1], mixed[2])
            cell[top + y][left + x] = mixed
    return cell


def grey(cell):
    """The disabled form: brightness only, lifted and flattened, the mask kept."""
    out = []
    for row in cell:
        line = []
        for p in row:
            if p == MASK:
                line.append(p)
            else:
                level = (299 * p[0] + 587 * p[1] + 114 * p[2]) // 1000
                g = 96 + level * 128 // 255
                line.append((g, g, g))
        out.append(line)
    return out


def strip(cells):
    height = len(cells[0])
    return [[p for cell in cells for p in cell[y]] for y in range(height)]


def write_bmp(path, rows):
    """A 24-bit bottom-up BMP with no palette."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        pixels += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def contact_sheet(path, sheets):
    """sheets: (cells, scale) blocks, each 16 pictures wide, stacked with a gap between."""
    per_row, gap = 16, 6
    blocks = []
    for cells, scale in sheets:
        h, w = len(cells[0]) * scale, len(cells[0][0]) * scale
        lines = (len(cells) + per_row - 1) // per_row
        block = [[(255, 255, 255)] * (per_row * (w + gap)) for _ in range(lines * (h + gap))]
        for i, cell in enumerate(cells):
            x0, y0 = (i % per_row) * (w + gap), (i // per_row) * (h + gap)
            for y in range(h):
                for x in range(w):
                    block[y0 + y][x0 + x] = cell[y // scale][x // scale]
        blocks.append(block)
    width = max(len(b[0]) for b in blocks)
    rows = []
    for block in blocks:
        for line in block:
            rows.append(line + [(255, 255, 255)] * (width - len(line)))
        rows += [[(80, 80, 80)] * width for _ in range(2)]
    write_png(path, rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sheet", help="also write a contact sheet PNG here")
    args = parser.parse_args()
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is missing (scripts/install-deps.sh installs librsvg2-bin)")
    program_art = load_program_art()
    model_names = [name for _, names in MODEL_STRIPS for name in names]
    missing = [name for name in list(IMAGES) + model_names if not os.path.exists(os.path.join(ART, name + ".svg"))]
    if missing:
        sys.exit("missing sources: " + ", ".join(missing))
    normal = {}
    with tempfile.TemporaryDirectory() as work:
        for width, height in LIST_SIZES:
            side = min(width, height)
            cells = []
            for name in IMAGES:
                out = os.path.join(work, "%s-%d.png" % (name, side))
                if not os.path.exists(out):
                    program_art.render(os.path.join(ART, name + ".svg"), side, out)
                cells.append(on_mask(program_art.read_png(out), width, height))
            normal[(width, height)] = cells
        model = []
        for strip_name, names in MODEL_STRIPS:
            cells = []
            for name in names:
                out = os.path.join(work, "%s-24.png" % name)
                if not os.path.exists(out):
                    program_art.render(os.path.join(ART, name + ".svg"), 24, out)
                cells.append(on_mask(program_art.read_png(out), 24, 24))
            model.append((strip_name, cells))
    sheets = []
    for width, height in LIST_SIZES:
        cells = normal[(width, height)]
        disabled = [grey(cell) for cell in cells]
        write_bmp(os.path.join(BITMAPS, "Toolbar%dx%d.bmp" % (width, height)), strip(cells))
        write_bmp(os.path.join(BITMAPS, "Toolbar%dx%dDisabled.bmp" % (width, height)), strip(disabled))
        if (width, height) in ((24, 24), (48, 48)):
            scale = 4 if width == 24 else 2
            sheets += [(cells, scale), (disabled, scale)]
    for size in PLAIN_SIZES:
        write_bmp(os.path.join(BITMAPS, "ToolbarPlain%dx%d.bmp" % size), strip(normal[size]))
    for strip_name, cells in model:
        disabled = [grey(cell) for cell in cells]
        write_bmp(os.path.join(BITMAPS, strip_name + ".bmp"), strip(cells))
        write_bmp(os.path.join(BITMAPS, strip_name + "Disabled.bmp"), strip(disabled))
        sheets += [(cells, 4), (disabled, 4)]
    if args.sheet:
        contact_sheet(args.sheet, sheets)


if __name__ == "__main__":
    main()
