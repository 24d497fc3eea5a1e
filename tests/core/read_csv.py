#!/usr/bin/env python3
"""Reads a UTF-8 CSV file with Python's csv module and prints its cells for the table
tests: cells joined by U+001F, each row ended by U+001E."""
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
sys.stdout.buffer.write("".join("\x1f".join(row) + "\x1e" for row in rows).encode("utf-8"))
