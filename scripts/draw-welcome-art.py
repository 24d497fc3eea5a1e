#!/usr/bin/env python3
"""Renders the welcome pages' pictures from resources/art/welcome/ into 24-bit BMP files
under resources/bitmaps: the activity strips, the page headers, the interface state and
the light-gate strips.

Each strip holds its images side by side at one size; rsvg-convert draws it on the mask
colour its image list leaves transparent (the pages name the colour with the strip). Run it
again after changing a source, and commit what it writes.
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(ROOT, "resources", "art", "welcome")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
GREY_MASK = "#E0E0E0"
BEIGE_MASK = "#ECE9D8"
HEADER_MASK = "#F0F0F0"

PICTURES = (
    ("activities.svg", "WelcomeActivities.bmp", GREY_MASK),
    ("activity-icons.svg", "WelcomeIcons.bmp", BEIGE_MASK),
    ("collecting.svg", "WelcomeCollecting.bmp", GREY_MASK),
    ("collecting-icons.svg", "WelcomeCollectingIcons.bmp", BEIGE_MASK),
    ("header.svg", "WelcomeHeader.bmp", HEADER_MASK),
    ("collecting-header.svg", "WelcomeCollectingHeader.bmp", HEADER_MASK),
    ("face-state.svg", "WelcomeFaceState.bmp", GREY_MASK),
    ("gates.svg", "WelcomeGates.bmp", BEIGE_MASK),
)


def load(name):
    spec = importlib.util.spec_from_file_location(name.replace("-", "_"),
                                                  os.path.join(os.path.dirname(__file__), name + ".py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    program = load("draw-program-art")
    buttons = load("draw-button-bitmaps")
    with tempfile.TemporaryDirectory() as scratch:
        for source, target, mask in PICTURES:
            png = os.path.join(scratch, target + ".png")
            subprocess.run(["rsvg-convert", "-b", mask, "-o", png, os.path.join(ART, source)], check=True)
            rows = program.read_png(png)
            pixels = [[(p[0], p[1], p[2]) for p in row] for row in rows]
            buttons.write_bmp(os.path.join(BITMAPS, target), pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
