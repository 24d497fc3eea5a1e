#!/usr/bin/env python3
"""Checks the values in what the program wrote against what they must be, for e2e.sh.

  values.py recording <dump> <recording.csv> <tolerance>
      Every column of the example driver's recording is one of the document's channels,
      item by item for the items the document holds, within the tolerance.
  values.py csv <export.csv> <recording.csv>
      Every column of the recording is one of the exported columns, row by row, to the
      precision the export wrote (half a unit of its last decimal), plus the sensor's
      conversion.
  values.py formula <dump> <symbol> <expression of t>
      The channel of the symbol holds the expression's value at each item's time (the
      channel "t"), to the channel's own decimals.

A dump is e2e-read-document's output. Prints what disagrees and exits 1.
"""
import csv
import math
import sys

# The example sensors turn a value into one of ten million steps of their range and back.
CONVERSION = 1e-4


def read_dump(path):
    items = 0
    channels = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("items "):
                items = int(line.split()[1])
            elif line.startswith("channel "):
                symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
                parsed = [None if v == "-" else float(v) for v in values.split()] if values else []
                channels[symbol] = {"name": name, "decimals": int(decimals), "values": parsed}
    return items, channels


def read_recording(path):
    with open(path, encoding="utf-8") as f:
        rows = [[float(x) for x in line.strip().split(",")] for line in f if line.strip()]
    return [list(column) for column in zip(*rows)]


def matches(values, column, tolerance):
    if len(values) > len(column) or not values:
        return False
    return all(v is not None and abs(v - c) <= tolerance for v, c in zip(values, column))


def check_recording(dump, recording, tolerance):
    items, channels = read_dump(dump)
    columns = read_recording(recording)
    failures = []
    for index, column in enumerate(columns):
        found = [s for s, c in channels.items() if matches(c["values"][:items], column, float(tolerance))]
        if not found:
            failures.append(f"column {index + 1} of the recording is in no channel over {items} items")
    return failures


def check_csv(export, recording):
    with open(export, encoding="utf-8-sig") as f:
        rows = [row for row in csv.reader(f)]
    numeric = []
    for row in rows:
        try:
            numeric.append([float(x) if x.strip() else None for x in row])
        except ValueError:
            continue  # the names and units above the numbers
    if not numeric:
        return [f"{export}: no rows of numbers"]
    exported = [list(column) for column in zip(*numeric)]
    decimals = []
    for index in range(len(exported)):
        places = 0
        for row in rows:
            if index < len(row) and "." in row[index]:
                try:
                    float(row[index])
                    places = max(places, len(row[index].split(".")[1]))
                except ValueError:
                    pass
        decimals.append(places)
    failures = []
    for index, column in enumerate(read_recording(recording)):
        found = False
        for values, places in zip(exported, decimals):
            tolerance = 0.5 * 10 ** -places + CONVERSION
            if matches(values, column, tolerance):
                found = True
        if not found:
            failures.append(f"column {index + 1} of the recording is in no exported column over {len(numeric)} rows")
    return failures


def check_formula(dump, symbol, expression):
    items, channels = read_dump(dump)
    if symbol not in channels or "t" not in channels:
        return [f"no channel {symbol} or t"]
    channel = channels[symbol]
    tolerance = 0.5 * 10 ** -channel["decimals"] + 1e-9
    failures = []
    if items == 0:
        failures.append("the document holds no items")
    for item in range(items):
        t = channels["t"]["values"][item]
        value = channel["values"][item]
        wanted = eval(expression, {"__builtins__": {}}, {"t": t, "sin": math.sin, "cos": math.cos})
        if value is None or abs(value - wanted) > max(tolerance, 1e-6 * abs(wanted)):
            failures.append(f"item {item}: {symbol} = {value}, {expression} at t = {t} is {wanted}")
            break
    return failures


def main(argv):
    if len(argv) == 5 and argv[1] == "recording":
        failures = check_recording(argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "csv":
        failures = check_csv(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "formula":
        failures = check_formula(argv[2], argv[3], argv[4])
    else:
        print(__doc__)
        return 2
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
