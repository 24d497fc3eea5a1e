#!/usr/bin/env python3
"""Renders the light-gate timing pictures from resources/art/timing/ into 24-bit BMP files
under resources/bitmaps: the interrupt cards and the gate arrangement diagrams.

rsvg-convert draws each source on the mask colour the buttons leave transparent. The
diagrams keep their top band free: the parameters dialog writes the card length and the
distance from A to B there, over the marks drawn below the numbers. Run it again after
changing a source, and commit what it writes.
"""
import importlib.util
import os
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ART = os.path.join(ROOT, "resources", "art", "timing")
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
MASK = "#ECE9D8"

PICTURES = (
    ("card-one.svg", "TimerCardOne.bmp"),
    ("card-two.svg", "TimerCardTwo.bmp"),
    ("card-sequence.svg", "TimerCardSequence.bmp"),
    ("diagram-card.svg", "TimerDiagramCard.bmp"),
    ("diagram-card-ab.svg", "TimerDiagramCardAB.bmp"),
    ("diagram-segments.svg", "TimerDiagramSegments.bmp"),
    ("diagram-segments-ab.svg", "TimerDiagramSegmentsAB.bmp"),
    ("diagram-card-two-gates.svg", "TimerDiagramCardTwoGates.bmp"),
    ("diagram-segments-two-gates.svg", "TimerDiagramSegmentsTwoGates.bmp"),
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
        for source, target in PICTURES:
            png = os.path.join(scratch, target + ".png")
            subprocess.run(["rsvg-convert", "-b", MASK, "-o", png, os.path.join(ART, source)], check=True)
            rows = program.read_png(png)
            pixels = [[(p[0], p[1], p[2]) for p in row] for row in rows]
            buttons.write_bmp(os.path.join(BITMAPS, target), pixels)
    return 0


if __name__ == "__main__":
    sys.exit(main())
