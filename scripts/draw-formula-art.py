#!/usr/bin/env python3
"""Renders the formula pictures of the dialogs from their vector sources in
resources/art/formulas/ into 24-bit BMP files under resources/bitmaps.

The trial fit's curve types are typeset formulas (italic variables, raised powers) that a
plain button text cannot show; the formula pages' "#" buttons carry the hash sign drawn as
lines. Every picture stands on the button face (RGB 192, 192, 192), which the program maps
to the face colour in use, and is rendered at its own size by rsvg-convert.

Run it again after changing a source, and commit what it writes.
"""
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(ROOT, "resources", "art", "formulas")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
FACE = "#c0c0c0"

# Source, bitmap file.
PICTURES = (
    ("trial-linear.svg", "TrialLinear.bmp"),
    ("trial-power.svg", "TrialPower.bmp"),
    ("trial-exponential.svg", "TrialExponential.bmp"),
    ("trial-sine.svg", "TrialSine.bmp"),
    ("map-hash.svg", "MapHash.bmp"),
)


def sibling(file_name, module_name):
    spec = importlib.util.spec_from_file_location(
        module_name, os.path.join(os.path.dirname(os.path.abspath(__file__)), file_name))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is missing (scripts/install-deps.sh installs librsvg2-bin)")
    program_art = sibling("draw-program-art.py", "draw_program_art")
    buttons = sibling("draw-button-bitmaps.py", "draw_button_bitmaps")
    with tempfile.TemporaryDirectory() as work:
        for source, target in PICTURES:
            png = os.path.join(work, target + ".png")
            subprocess.run(["rsvg-convert", "-b", FACE, "-o", png, os.path.join(ART, source)], check=True)
            rows = [[pixel[:3] for pixel in row] for row in program_art.read_png(png)]
            buttons.write_bmp(os.path.join(BITMAPS, target), rows)
            print(target, len(rows[0]), "x", len(rows))


if __name__ == "__main__":
    main()
