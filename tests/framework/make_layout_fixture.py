#!/usr/bin/env python3
"""Writes layout-v3.bin: a stored window layout, byte by byte from the record layout, so
that the reader and writer are checked against bytes they did not produce themselves.

Run from the repository root:  python3 tests/framework/make_layout_fixture.py
The values are the ones LayoutRecordsTest expects; change both together.
"""
import struct

out = bytearray()


def i32(*values):
    for v in values:
        out.extend(struct.pack('<i', v))


def b(*values):
    for v in values:
        out.append(v)


def header(name, schema=1):
    # A class header stands before the first record of each class only.
    out.extend(struct.pack('<HH', schema, len(name)))
    out.extend(name.encode('ascii'))


header('CaaWins', 3)
# dock state: valid, screen 1280 x 1024, two entries
header('CaaMFCBars')
b(1)
i32(1280, 1024, 2)
# a dock bar holding bars 23 and 8 in two rows, no docking context
header('CaaMFCBar')
i32(59420)
b(1, 0, 1)
i32(-1, -1, 32767)
b(0)
i32(3, 23, 0, 8)
# a floating bar that remembers where it was docked
i32(7)
b(1, 1, 0)
i32(812, 304, 150)
b(1)
i32(59421, 1000, 80, 1200, 700, 0x2000, 812, 304)
i32(0)
# bar sizes: valid, Bars and Digits
header('CaaSCBBars')
b(1)
i32(2)
header('CaaSCBBar')
i32(4, 200, 100, 150, 400, 220, 330)
i32(5, 640, 90, 120, 480, 300, 160)
# tiled by the Graph window, 120 x 96 dots per inch, the four sizes
b(1)
i32(7, 120, 96, 1280, 1024, 1280, 996)
# one bar record: control panel docked left, then its rectangles and reserved fields
i32(1)
header('CaaBar')
i32(3)
b(1, 0)
i32(1, 0, 60, 180, 900, 30, 40, 210, 880, 0, 0, 0, 0, 0)
# two window records: a placed Graph window and a maximised Table window
i32(2)
header('CaaWin')
b(1)
i32(7)
b(1, 0, 0)
i32(200, 70, 900, 600, 204, 96, 896, 596, 0, 0, 0, 0, 0)
b(0)
i32(8)
b(1, 1, 0)
i32(0, 0, 1280, 996, 0, 0, 0, 0, 0, 0, 0, 0, 0)

with open('tests/framework/data/layout-v3.bin', 'wb') as f:
    f.write(out)
