#!/usr/bin/env python3
"""Checks what the Graph's analysis tools showed and left in a saved document, for the task
paths of e2e.sh. The answers are worked out here, from the document's own values, never
taken from the program's arithmetic.

  figures.py pixel <picture> <dump> <x value> <y value>
      The screen point of a value pair on pane 0's x and left axes, found in the picture (a
      Graph with no cursor shown): prints "x y".
  figures.py area <dump> <from x> <to x>
      The area tool is shown over the items nearest the two x values, and every shown
      channel's read-out is its trapezoid area over that range.
  figures.py tangent <dump> <without.png> <with.png>
      The gradient tool's read-out for the left channel is the slope of its values over the
      four items either side of the cursor's item, and the tangent drawn in the second
      picture (beside the cursor's line) lies on the line through the cursor's data point
      with that slope.
  figures.py trace <dump> <picture> <symbol>
      The share of the channel's points, placed on its own scale against pane 0's x channel
      as the Graph places a channel's points, at which the picture shows ink: near 1 for a
      channel the Graph draws, near 0 for one it does not. Prints the share.
  figures.py rows <dump> <picture> <text>
      The Graph draws exactly the rows a Table search for the text leaves: the rows in which
      a channel's value, written with the channel's decimals, holds the text. Each of their
      points on pane 0's left and right channels shows a trace's colour, and no point of
      another row does (away from the found rows' stretch of x, where their line runs).
      Prints the found rows' items.
  figures.py outside <without.png> <with.png>
      Nothing changed around the plot area (the axis numbers and titles): prints the count of
      changed pixels there and exits 1 when there are any.

A dump is e2e-read-document's output with "analysis". Prints what disagrees and exits 1.
"""
import subprocess
import sys

# A pixel of a line drawn in black (anti-aliased text and grey grids are lighter).
DARK = 80
# The Bars dock along the screen's right edge holds bars as tall as an axis: not searched.
BARS_DOCK = 110
# The gaps an axis line shows where traces and numbers cross it.
GAP = 16


def read_dump(path):
    dump = {"channels": {}, "scales": {}, "shown": set(), "readouts": {}, "cursor": None, "graph": None,
            "items": 0}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            kind, _, rest = line.partition(" ")
            if kind == "items":
                dump["items"] = int(rest)
            elif kind == "channel":
                symbol, name, units, decimals, values = rest.split("|", 4)
                parsed = [None if v == "-" else float(v) for v in values.split()] if values else []
                dump["channels"][symbol] = {"name": name, "decimals": int(decimals), "values": parsed}
            elif kind == "scale":
                symbol, low, high, shown = rest.split()
                dump["scales"][symbol] = (float(low), float(high))
                if shown == "1":
                    dump["shown"].add(symbol)
            elif kind == "readout":
                symbol, _, value = rest.partition(" ")
                number, _, text = value.partition("|")
                dump["readouts"][symbol] = (float(number), text)
            elif kind == "cursor":
                mode, item, anchor, shown = (int(v) for v in rest.split())
                dump["cursor"] = {"mode": mode, "item": item, "anchor": anchor, "shown": shown}
            elif kind == "graph":
                layout, axis_format, zoom, slots = rest.split(" ", 3)
                x, left, right = slots.split("|")
                dump["graph"] = {"layout": int(layout), "format": int(axis_format), "zoom": int(zoom),
                                 "x": x, "left": left, "right": right}
    return dump


class Picture:
    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                              check=True).stdout.split()
        self.width, self.height = int(size[0]), int(size[1])
        self.gray = subprocess.run(["convert", path, "-colorspace", "gray", "-depth", "8", "gray:-"],
                                   capture_output=True, check=True).stdout
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                  check=True).stdout

    def dark(self, x, y):
        return self.gray[y * self.width + x] < DARK

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i:i + 3]

    def longest_dark_run(self, x):
        """The longest stretch of a column that is dark but for gaps of a few pixels: the
        traces and the axis numbers cross the axis lines."""
        best, start, last = (0, 0, 0), None, None
        for y in range(self.height):
            if not self.dark(x, y):
                continue
            if start is None or y - last > GAP:
                start = y
            last = y
            if last - start + 1 > best[0]:
                best = (last - start + 1, start, last)
        return best


def axes(picture):
    """Pane 0's plot: the columns of the left and right ends of the x axis and the rows of the
    left axis's ends (its range's maximum at the top, minimum at the bottom). The right end
    is the right axis's line, or without a right axis the end of the x axis's line."""
    lines = []
    for x in range(picture.width - BARS_DOCK):
        length, top, bottom = picture.longest_dark_run(x)
        if length >= picture.height // 3:
            lines.append((x, top, bottom))
    if not lines:
        raise SystemExit("figures: no axes found in the picture")
    left = lines[0]
    if lines[-1][0] - left[0] > 100:
        right = lines[-1][0]
    else:
        best = (0, 0)
        for y in range(left[1], left[2] + 1):
            run, end = 0, None
            for x in range(left[0], picture.width - BARS_DOCK):
                if picture.dark(x, y):
                    run += 1
                    end = x
                elif x - (end if end is not None else x) > GAP:
                    break
            if run > best[0]:
                best = (run, end)
        right = best[1]
    return {"left": left[0], "right": right, "top": left[1], "bottom": left[2]}


def to_pixel(geometry, dump, x, y):
    graph = dump["graph"]
    x_low, x_high = dump["scales"][graph["x"]]
    y_low, y_high = dump["scales"][graph["left"]]
    px = geometry["left"] + (x - x_low) * (geometry["right"] - geometry["left"]) / (x_high - x_low)
    py = geometry["bottom"] - (y - y_low) * (geometry["bottom"] - geometry["top"]) / (y_high - y_low)
    return px, py


def check_pixel(picture_path, dump_path, x, y):
    dump = read_dump(dump_path)
    px, py = to_pixel(axes(Picture(picture_path)), dump, float(x), float(y))
    print(round(px), round(py))
    return []


def trapezoid(xs, ys, first, last):
    area = 0.0
    for i in range(first + 1, last + 1):
        area += (xs[i] - xs[i - 1]) * (ys[i] + ys[i - 1]) / 2
    return area


def check_area(dump_path, want_from, want_to):
    dump = read_dump(dump_path)
    cursor, graph = dump["cursor"], dump["graph"]
    failures = []
    if not cursor or cursor["mode"] not in (64, 80) or not cursor["shown"]:
        return [f"the area tool is not shown: {cursor}"]
    if graph["zoom"]:
        failures.append("the Graph was zoomed")
    xs = dump["channels"][graph["x"]]["values"]
    first, last = sorted((cursor["anchor"], cursor["item"]))
    step = abs(xs[1] - xs[0])
    ends = (xs[first], xs[last])
    wanted = sorted((float(want_from), float(want_to)))
    for end, want in zip(ends, wanted):
        if abs(end - want) > 1.5 * step:
            failures.append(f"the range runs from {ends[0]} to {ends[1]}, the drag from {wanted[0]} to {wanted[1]}")
            break
    checked = 0
    for symbol, channel in dump["channels"].items():
        values = channel["values"][first:last + 1]
        # The shown channels' read-outs: a hidden one's slot keeps whatever it held.
        if symbol == graph["x"] or symbol not in dump["shown"] or not values or None in values:
            continue
        area = trapezoid(xs, channel["values"], first, last)
        shown, text = dump["readouts"][symbol]
        checked += 1
        if abs(shown - area) > 1e-6 * max(1.0, abs(area)):
            failures.append(f"{symbol}: the tool reads {shown} ({text}), the trapezoids over items "
                            f"{first} to {last} give {area}")
        else:
            print(f"{symbol}: area {area:.6g} from {ends[0]} to {ends[1]}, shown {text}")
    if not checked:
        failures.append("no channel with values over the range")
    return failures


def changed(a, b, x, y):
    return a.pixel(x, y) != b.pixel(x, y)


def check_tangent(dump_path, without_path, with_path):
    dump = read_dump(dump_path)
    cursor, graph = dump["cursor"], dump["graph"]
    if not cursor or cursor["mode"] != 2 or not cursor["shown"]:
        return [f"the gradient tool is not shown: {cursor}"]
    without, shown = Picture(without_path), Picture(with_path)
    geometry = axes(without)
    xs = dump["channels"][graph["x"]]["values"]
    ys = dump["channels"][graph["left"]]["values"]
    item = cursor["item"]
    lo, hi = max(item - 4, 0), min(item + 4, len(xs) - 1)
    slope = (ys[hi] - ys[lo]) / (xs[hi] - xs[lo])
    read, text = dump["readouts"][graph["left"]]
    failures = []
    if abs(read - slope) > 1e-6 * max(1.0, abs(slope)):
        failures.append(f"the tool reads a slope of {read} ({text}); items {lo} to {hi} give {slope}")
    # The tangent in pixels: through the data point, with the slope carried onto the screen.
    px, py = to_pixel(geometry, dump, xs[item], ys[item])
    qx, qy = to_pixel(geometry, dump, xs[item] + 1.0, ys[item] + slope)
    dx, dy = qx - px, qy - py
    norm = (dx * dx + dy * dy) ** 0.5
    on, off, left, right = 0, [], None, None
    for y in range(geometry["top"] + 1, geometry["bottom"]):
        for x in range(geometry["left"] + 1, geometry["right"]):
            # The cursor's own line stands at the item's column.
            if abs(x - px) <= 1.5 or not changed(without, shown, x, y):
                continue
            distance = abs(dy * (x - px) - dx * (y - py)) / norm
            # Half the thick line's width, and a pixel for its ends cut to whole pixels.
            if distance <= 4.5:
                on += 1
                left = x if left is None else min(left, x)
                right = x if right is None else max(right, x)
            else:
                off.append((x, y))
    print(f"tangent at ({xs[item]}, {ys[item]}) slope {slope:.6g}: {on} pixels on its line, {len(off)} off it")
    if on < 40:
        failures.append(f"no tangent drawn: {on} changed pixels on the line through ({round(px)}, {round(py)})")
    elif left > px - 10 or right < px + 10:
        failures.append(f"the tangent does not reach both sides of the cursor: columns {left} to {right}")
    if off:
        failures.append(f"{len(off)} changed pixels off the tangent, first at {off[0]}")
    return failures


def check_trace(dump_path, picture_path, symbol):
    dump = read_dump(dump_path)
    picture = Picture(picture_path)
    geometry = axes(picture)
    graph = dump["graph"]
    xs = dump["channels"][graph["x"]]["values"]
    ys = dump["channels"][symbol]["values"]
    x_low, x_high = dump["scales"][graph["x"]]
    y_low, y_high = dump["scales"][symbol]
    points, inked = 0, 0
    for x, y in zip(xs, ys):
        if x is None or y is None or not (x_low <= x <= x_high and y_low <= y <= y_high):
            continue
        px = round(geometry["left"] + (x - x_low) * (geometry["right"] - geometry["left"]) / (x_high - x_low))
        py = round(geometry["bottom"] - (y - y_low) * (geometry["bottom"] - geometry["top"]) / (y_high - y_low))
        points += 1
        # Ink: darker than the white ground and the grey grid lines, at the point or beside
        # it (a point's mark is a cross, whose middle a pixel's rounding may miss).
        inked += any(picture.gray[(py + dy) * picture.width + px + dx] < 200
                     for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    print(f"{inked / points:.3f}" if points else "0")
    return [] if points else [f"{symbol} has no point inside its range"]


def check_rows(dump_path, picture_path, text):
    dump = read_dump(dump_path)
    picture = Picture(picture_path)
    geometry = axes(picture)
    graph = dump["graph"]
    channels = dump["channels"]
    found = [item for item in range(dump["items"])
             if any(c["values"][item] is not None and text in f"{c['values'][item]:.{c['decimals']}f}"
                    for c in channels.values() if item < len(c["values"]))]
    print(" ".join(str(item) for item in found))
    if not found:
        return [f"no row holds {text}"]
    xs = channels[graph["x"]]["values"]
    x_low, x_high = dump["scales"][graph["x"]]
    width, height = geometry["right"] - geometry["left"], geometry["bottom"] - geometry["top"]

    def place(item, symbol):
        x, y = xs[item], channels[symbol]["values"][item]
        y_low, y_high = dump["scales"][symbol]
        if x is None or y is None or not (x_low <= x <= x_high and y_low <= y <= y_high):
            return None
        return (round(geometry["left"] + (x - x_low) * width / (x_high - x_low)),
                round(geometry["bottom"] - (y - y_low) * height / (y_high - y_low)))

    def inked(point):
        # The traces are drawn in their channels' colours, where axes, grid and numbers are
        # grey or black: a point on the x axis's line is told from the line by its colour.
        px, py = point
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                r, g, b = picture.pixel(px + dx, py + dy)
                if max(r, g, b) - min(r, g, b) >= 80:
                    return True
        return False

    failures = []
    spots = [place(item, graph["x"]) for item in found]
    stretch = (min(p[0] for p in spots if p) - 6, max(p[0] for p in spots if p) + 6) if any(spots) else (0, -1)
    for symbol in (graph["left"], graph["right"]):
        if not symbol or symbol not in channels:
            continue
        for item in range(dump["items"]):
            point = place(item, symbol)
            if point is None:
                continue
            if item in found:
                if not inked(point):
                    failures.append(f"{symbol}: the found row {item} is not drawn at {point}")
            elif not (stretch[0] <= point[0] <= stretch[1]) and inked(point):
                failures.append(f"{symbol}: row {item}, not found, is drawn at {point}")
    return failures[:8]


def check_outside(without_path, with_path):
    without, shown = Picture(without_path), Picture(with_path)
    geometry = axes(without)
    # Inside the Graph window: its numbers and titles, not the bars beside it.
    margin = 40
    count = 0
    x0, x1 = max(geometry["left"] - margin, 0), min(geometry["right"] + margin, without.width - 1)
    y0, y1 = max(geometry["top"] - 10, 0), min(geometry["bottom"] + 10, without.height - 1)
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            inside = geometry["left"] < x < geometry["right"] and geometry["top"] < y < geometry["bottom"]
            if not inside and changed(without, shown, x, y):
                count += 1
    print(count)
    return [f"{count} pixels changed around the plot"] if count else []


def main(argv):
    if len(argv) == 6 and argv[1] == "pixel":
        failures = check_pixel(*argv[2:])
    elif len(argv) == 5 and argv[1] == "area":
        failures = check_area(*argv[2:])
    elif len(argv) == 5 and argv[1] == "tangent":
        failures = check_tangent(*argv[2:])
    elif len(argv) == 5 and argv[1] == "trace":
        failures = check_trace(*argv[2:])
    elif len(argv) == 5 and argv[1] == "rows":
        failures = check_rows(*argv[2:])
    elif len(argv) == 4 and argv[1] == "outside":
        failures = check_outside(*argv[2:])
    else:
        print(__doc__)
        return 2
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
