#!/usr/bin/env python3
"""One table of the benchmarks that compare the project with a peer.

Reads the JSON files Google Benchmark writes (--benchmark_out) and pairs the benchmarks
named <Work>/project and <Work>/peer. Each row shows the work, both times, their ratio
(project / peer), the goals the project benchmark gives in its counters, and whether they
are met: "goal" (a ratio to the peer), "goal_seconds" (a time of its own, for work without
a peer or whose goal is absolute) and "goal_extra_seconds" (at most that much longer than
the peer); a row that measures a share gives it in its counter "percent", shown in place of
its time, with "goal_percent" (at most that share) or "goal_percent_at_least". A benchmark that is neither project nor peer shows as a row of its own when it
gives a goal; one without a goal and without a peer is left out. With repetitions the times are the
medians and the ratio is the paired median: the n-th repetition of the project over the
n-th of the peer (run interleaved in the same process), the median of those ratios.
Without repetitions the means of the runs are used.
The machine's load (uptime) follows the table, since the figures depend on it.

Usage: bench-table.py FILE.json [FILE.json ...]
"""

import json
import re
import statistics
import subprocess
import sys

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
GOAL_KINDS = ("goal", "goal_seconds", "goal_extra_seconds", "goal_percent", "goal_percent_at_least")
# The options Google Benchmark appends to a name.
OPTION = re.compile(r"^(real_time|manual_time|iterations:\d+|repeats:\d+|min_time:.*|threads:\d+|process_time)$")


def runs_of(path):
    """Yields (name, real time in ms, counters, {repetition: ms}) for each benchmark of one
    file: the median aggregate where there is one, with the single repetitions it came
    from."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    medians = {}
    plain = {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = b.get("run_name") or b["name"]
        ms = b["real_time"] * UNIT_TO_MS.get(b.get("time_unit", "ns"), 1e-6)
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = (ms, b)
        else:
            plain.setdefault(name, []).append((ms, b))
    for name, (ms, b) in medians.items():
        reps = {r.get("repetition_index", i): m for i, (m, r) in enumerate(plain.get(name, []))}
        yield name, ms, b, reps
    for name, runs in plain.items():
        if name not in medians:
            reps = {r.get("repetition_index", i): m for i, (m, r) in enumerate(runs)}
            yield name, statistics.mean(ms for ms, _ in runs), runs[-1][1], reps


def format_ms(ms, work=""):
    # A row of memory gives its mebibytes as seconds (see bench_start).
    if work.endswith("MiB"):
        return f"{ms / 1000:.1f} MiB"
    # ... and a row of wake-ups their count.
    if "Wakeups" in work:
        return f"{ms / 1000:.0f} wake-ups"
    if ms >= 100:
        return f"{ms:.0f} ms"
    if ms >= 1:
        return f"{ms:.1f} ms"
    return f"{ms * 1000:.1f} us"


def main(paths):
    project, peer, goals, order = {}, {}, {}, []
    percent = {}
    project_reps, peer_reps = {}, {}
    for path in paths:
        try:
            for name, ms, b, reps in runs_of(path):
                # Google Benchmark appends options to the name ("/real_time",
                # "/iterations:1", ...): the side is the part named project or peer. A
                # benchmark of neither side is its own project, shown when it has a goal.
                parts = name.split("/")
                sides = [i for i, part in enumerate(parts) if part in ("project", "peer")]
                if sides and sides[0] > 0:
                    work, side = "/".join(parts[: sides[0]]), parts[sides[0]]
                else:
                    if not any(k in b for k in GOAL_KINDS):
                        continue
                    work = "/".join(p for p in parts if not OPTION.match(p))
                    side = "project"
                if work not in order:
                    order.append(work)
                if side == "project":
                    project[work] = ms
                    project_reps[work] = reps
                    goals[work] = [(float(b[k]), k) for k in GOAL_KINDS if k in b]
                    if "percent" in b:
                        percent[work] = float(b["percent"])
                else:
                    peer[work] = ms
                    peer_reps[work] = reps
        except (OSError, ValueError, KeyError) as e:
            print(f"{path}: {e}", file=sys.stderr)

    header = ("work", "project", "peer", "ratio", "goal", "met")
    rows = []
    for work in order:
        p, q = project.get(work), peer.get(work)
        ratio = p / q if p is not None and q else None
        # The paired median: each repetition of the project over the peer's of the same
        # index, both run in the same process.
        pairs = [
            project_reps[work][i] / peer_reps[work][i]
            for i in sorted(set(project_reps.get(work, {})) & set(peer_reps.get(work, {})))
            if peer_reps[work][i]
        ]
        if len(pairs) > 1:
            ratio = statistics.median(pairs)
        verdicts, texts = [], []
        share = percent.get(work)
        for goal, kind in goals.get(work, []):
            if kind == "goal_percent":
                texts.append(f"<= {goal:g} %")
                verdicts.append(None if share is None else share <= goal)
            elif kind == "goal_percent_at_least":
                texts.append(f">= {goal:g} %")
                verdicts.append(None if share is None else share >= goal)
            elif kind == "goal_seconds":
                texts.append(f"<= {format_ms(goal * 1e3)}")
                verdicts.append(None if p is None else p <= goal * 1e3)
            elif kind == "goal_extra_seconds":
                texts.append(f"<= peer + {format_ms(goal * 1e3, work)}")
                verdicts.append(None if p is None or q is None else p - q <= goal * 1e3)
            else:
                texts.append(f"<= {goal:g}x")
                verdicts.append(None if ratio is None else ratio <= goal)
        if not verdicts or None in verdicts:
            met = "-"
        else:
            met = "yes" if all(verdicts) else "no"
        goal_text = "; ".join(texts) if texts else "-"
        if share is not None:
            shown = f"{share:.1f} %"
        else:
            shown = format_ms(p, work) if p is not None else "-"
        rows.append((
            work,
            shown,
            format_ms(q, work) if q is not None else "-",
            f"{ratio:.2f}" if ratio is not None else "-",
            goal_text,
            met,
        ))
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))
    try:
        load = subprocess.run(["uptime"], capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        load = "unknown"
    print(f"\nload: {load}")
    return 0 if rows else 1


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
