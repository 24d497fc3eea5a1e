#!/usr/bin/env python3
"""The nudge task's answer: panel-nudge.py <sample dump> <right> <keys> <left>.

The three are the cursors ("<mode> <shown> <item>") of three saved documents: three
presses of the panel's right arrow from a spot, three arrow keys from the same spot, then one
press of the panel's left arrow. The panel's presses end where the keys end, on an item of the
sample, and the left press one item before. Prints what disagrees and exits 1.
"""
import sys

times = []
with open(sys.argv[1], encoding="utf-8") as f:
    for line in f:
        if line.startswith("channel t|"):
            times = [float(v) for v in line.rstrip("\n").split("|", 4)[4].split()]


def cursor(path):
    with open(path, encoding="utf-8") as f:
        mode, shown, item = f.read().split()
    return int(shown), int(item)


right, keys, left = (cursor(p) for p in sys.argv[2:5])
problems = []
if not all(c[0] == 1 for c in (right, keys, left)):
    problems.append("a saved cursor is not shown")
if right[1] != keys[1]:
    problems.append(f"three presses of the panel's arrow end at item {right[1]}, three arrow keys at {keys[1]}")
if keys[1] - left[1] != 1:
    problems.append(f"one step left from item {keys[1]} ends at item {left[1]}")
if not all(0 <= c[1] < len(times) for c in (right, keys, left)):
    problems.append("a cursor stands outside the sample's items")
print("; ".join(problems))
sys.exit(1 if problems else 0)
