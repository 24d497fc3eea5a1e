#!/usr/bin/env python3
"""Draws the control panel's button and lamp pictures and the picker menus' pictures as
24-bit BMP files under resources/bitmaps. Run it again after changing a picture here.

Buttons come in pairs: the picture at rest (raised) and the one pressed (sunken, the symbol
a pixel lower and to the right). Picker pictures show what the Graph window draws for the
format, join style or pane layout they stand for.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from importlib import import_module

buttons = import_module("draw-button-bitmaps")
write_bmp = buttons.write_bmp

BLACK = (0, 0, 0)
FACE = (192, 192, 192)
SHADOW = (128, 128, 128)
WHITE = (255, 255, 255)
RED = (200, 0, 0)
GREEN = (0, 160, 0)
DARK_GREEN = (0, 80, 0)
BLUE = (0, 0, 200)
YELLOW = (240, 200, 0)


def canvas(w, h, colour=FACE):
    return [[colour for _ in range(w)] for _ in range(h)]


def put(p, x, y, c):
    if 0 <= y < len(p) and 0 <= x < len(p[0]):
        p[y][x] = c


def rect(p, x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(p, x, y, c)


def line(p, x0, y0, x1, y1, c):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        put(p, x0, y0, c)
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def bevel(p, pressed):
    w, h = len(p[0]), len(p)
    light, dark = (SHADOW, WHITE) if pressed else (WHITE, SHADOW)
    rect(p, 0, 0, w, 1, light)
    rect(p, 0, 0, 1, h, light)
    rect(p, 0, h - 1, w, h, BLACK if not pressed else dark)
    rect(p, w - 1, 0, w, h, BLACK if not pressed else dark)


def button(w, h, draw, pressed):
    p = canvas(w, h)
    draw(p, 1 if pressed else 0)
    bevel(p, pressed)
    return p


def nudge(left):
    def draw(p, o):
        # A cursor line with an arrow pointing the way it moves.
        cx = 9 + o
        rect(p, cx - 1 + (3 if left else -3), 3 + o, cx + (3 if left else -3), 13 + o, RED)
        for k in range(5):
            x = cx - 4 + k if left else cx + 4 - k
            rect(p, x, 8 - k + o, x + 1, 9 + k + o, BLACK)
    return draw


def cursor_pair(show):
    def draw(p, o):
        rect(p, 5 + o, 3 + o, 6 + o, 13 + o, RED)
        rect(p, 12 + o, 3 + o, 13 + o, 13 + o, RED)
        if not show:  # hide: a bar across both
            line(p, 3 + o, 12 + o, 14 + o, 3 + o, BLACK)
            line(p, 4 + o, 12 + o, 15 + o, 3 + o, BLACK)
    return draw


def labelled(draw_symbol, w=40, h=18):
    def draw(p, o):
        draw_symbol(p, o)
    return lambda pressed: button(w, h, draw, pressed)


def start_symbol(p, o):
    for k in range(6):
        rect(p, 16 + k + o, 4 + k + o, 17 + k + o, 15 - k + o, GREEN)


def stop_symbol(p, o):
    rect(p, 15 + o, 4 + o, 25 + o, 14 + o, RED)


def test_symbol(p, o):
    rect(p, 12 + o, 8 + o, 28 + o, 10 + o, BLUE)
    for k in range(4):
        put(p, 14 + 4 * k + o, 6 + o, BLUE)
        put(p, 14 + 4 * k + o, 11 + o, BLUE)


def store_symbol(p, o):
    rect(p, 14 + o, 4 + o, 26 + o, 14 + o, BLACK)
    rect(p, 16 + o, 5 + o, 24 + o, 9 + o, WHITE)
    rect(p, 17 + o, 11 + o, 23 + o, 14 + o, SHADOW)


def close_symbol(p, o):
    # A cross: leave the scope without keeping a sweep.
    for k in range(10):
        rect(p, 15 + k + o, 4 + k + o, 17 + k + o, 5 + k + o, RED)
        rect(p, 24 - k + o, 4 + k + o, 26 - k + o, 5 + k + o, RED)


def analyse_symbol(p, o):
    # A small graph: axes and a rising trace, the stored sweeps going on to analysis.
    rect(p, 13 + o, 3 + o, 14 + o, 15 + o, BLACK)
    rect(p, 13 + o, 14 + o, 28 + o, 15 + o, BLACK)
    line(p, 15 + o, 12 + o, 19 + o, 8 + o, BLUE)
    line(p, 19 + o, 8 + o, 22 + o, 10 + o, BLUE)
    line(p, 22 + o, 10 + o, 27 + o, 4 + o, BLUE)


def wave_save(w=24, h=16):
    # A disk with a sine wave on its label.
    import math
    p = canvas(w, h)
    rect(p, 4, 1, 20, 15, BLACK)
    rect(p, 7, 2, 17, 7, WHITE)
    rect(p, 8, 10, 16, 15, SHADOW)
    for x in range(7, 17):
        y = 4 - int(round(1.5 * math.sin((x - 7) * 2 * math.pi / 10)))
        put(p, x, y, BLUE)
    return p


def lamp(on):
    p = canvas(12, 10)
    colour = GREEN if on else DARK_GREEN
    for y in range(10):
        for x in range(12):
            if (x - 5.5) ** 2 + (y - 4.5) ** 2 <= 16:
                p[y][x] = colour
    if on:
        put(p, 4, 3, WHITE)
    return p


def curve_points(w, h):
    import math
    return [(x, int(h / 2 - (h / 2 - 3) * math.sin(x * 2 * math.pi / (w - 4)))) for x in range(2, w - 2, 4)]


def graph_format(kind):
    """Formats 0-4: line, points, line and points, bars (steps), points with error bars."""
    w, h = 32, 16
    p = canvas(w, h, WHITE)
    pts = curve_points(w, h)
    if kind in (0, 2):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            line(p, x0, y0, x1, y1, BLUE)
    if kind == 3:
        for x, y in pts:
            rect(p, x - 1, y, x + 2, h - 1, BLUE)
    if kind in (1, 2, 4):
        for x, y in pts:
            rect(p, x - 1, y - 1, x + 2, y + 2, RED)
    if kind == 4:
        for x, y in pts:
            rect(p, x, y - 3, x + 1, y + 4, BLACK)
    return p


def join_style(kind):
    """Join styles 0-3: straight, steps, smooth, no join."""
    w, h = 32, 16
    p = canvas(w, h, WHITE)
    pts = [(3, 12), (11, 4), (19, 10), (28, 3)]
    if kind == 0:
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            line(p, x0, y0, x1, y1, BLUE)
    elif kind == 1:
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            line(p, x0, y0, x1, y0, BLUE)
            line(p, x1, y0, x1, y1, BLUE)
    elif kind == 2:
        import math
        for x in range(3, 29):
            y = int(8 - 4.5 * math.sin((x - 3) * 2 * math.pi / 16))
            put(p, x, y, BLUE)
            put(p, x, y + 1, BLUE)
    for x, y in pts:
        rect(p, x - 1, y - 1, x + 2, y + 2, RED)
    return p


def panes(kind):
    """Pane layouts 0-3 as the Graph lays them out: one pane, two stacked, three stacked,
    two side by side."""
    w, h = 32, 24
    p = canvas(w, h, WHITE)
    rect(p, 0, 0, w, 1, BLACK)
    rect(p, 0, h - 1, w, h, BLACK)
    rect(p, 0, 0, 1, h, BLACK)
    rect(p, w - 1, 0, w, h, BLACK)
    if kind == 1:
        rect(p, 0, h // 2, w, h // 2 + 1, BLACK)
    if kind == 2:
        for k in (1, 2):
            y = k * (h - 1) // 3
            rect(p, 0, y, w, y + 1, BLACK)
    if kind == 3:
        rect(p, w // 2, 0, w // 2 + 1, h, BLACK)
    return p


def pictures():
    out = {}
    # Nudge, hide-cursor and show-cursor buttons: at rest and pressed.
    for name, draw in (("NudgeLeft", nudge(True)), ("NudgeRight", nudge(False)),
                       ("HideCursor", cursor_pair(False)), ("ShowCursor", cursor_pair(True))):
        out[name + "Up.bmp"] = button(18, 16, draw, False)
        out[name + "Down.bmp"] = button(18, 16, draw, True)
    # Logging buttons: one picture each; the frames of the other states are built from it.
    for name, symbol in (("Start", start_symbol), ("Stop", stop_symbol), ("Test", test_symbol),
                         ("Store", store_symbol)):
        p = canvas(40, 18)
        symbol(p, 0)
        out["Panel" + name + ".bmp"] = p
    # The Scope panel's Close and Analyse buttons, built the same way.
    for name, symbol in (("Close", close_symbol), ("Analyse", analyse_symbol)):
        p = canvas(40, 18)
        symbol(p, 0)
        out["Scope" + name + ".bmp"] = p
    out["WaveSave.bmp"] = wave_save()
    out["LampOff.bmp"] = lamp(False)
    out["LampOn.bmp"] = lamp(True)
    for k in range(5):
        out["Format%d.bmp" % k] = graph_format(k)
    for k in range(4):
        out["Join%d.bmp" % k] = join_style(k)
        out["Panes%d.bmp" % k] = panes(k)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    os.makedirs(os.path.join(folder, "bitmaps"), exist_ok=True)
    for name, pixels in pictures().items():
        write_bmp(os.path.join(folder, "bitmaps", name), pixels)


if __name__ == "__main__":
    main()
