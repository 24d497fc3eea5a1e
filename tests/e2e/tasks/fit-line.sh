# A straight line fitted by the program is the least-squares line: on "Cooling of hot water",
# Analysis > Trial Fit..., Fit (with y=ax+c, as the dialog opens) and Store keep the fitted
# line as a channel; the saved document holds a t + c at every item's time, with a and c the
# least-squares slope and intercept of one of the sample's temperatures, worked out here
# from the sample's own values, to the four figures the dialog shows and plots.

# The Fit button in the Trial fit window, from its top left corner (as the other places of
# that window in numbers-refused.sh).
trial_fit_button=(392 66)
trial_store_button=(248 185)

path_task_fit_line() {
    open_sample "Cooling of hot water"
    # "&Formula..." shares the letter: the item is reached from the menu's foot.
    menu a Up Up Up Up Return
    wait_dialog "Trial fit"
    settle
    click_in_window '^Trial fit$' "${trial_fit_button[@]}"
    settle
    shot fitted
    window_exists "$message_box" && fail "Fit brought a message"
    click_in_window '^Trial fit$' "${trial_store_button[@]}"
    settle
    focus '^Trial fit$'
    key Escape
    wait_for 10 "the trial fit to close" window_gone '^Trial fit$'

    save_as "Fitted line"
    local saved="$user_docs/Fitted line.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/fitted.txt"
    read_document "$sample_file" "$work/sample.txt"
    python3 - "$work/sample.txt" "$work/fitted.txt" > "$work/check.txt" 2>&1 <<'PY' || fail "$(head -c 600 "$work/check.txt")"
import math
import sys


def channels(path):
    found = {}
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("channel "):
            symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
            found[symbol] = [None if v == "-" else float(v) for v in values.split()] if values else []
    return found


def four_figures(v):
    return float(f"{v:.4g}")


def least_squares(ts, ys):
    points = [(t, y) for t, y in zip(ts, ys) if t is not None and y is not None]
    n = len(points)
    mt = sum(t for t, _ in points) / n
    my = sum(y for _, y in points) / n
    stt = sum((t - mt) ** 2 for t, _ in points)
    sty = sum((t - mt) * (y - my) for t, y in points)
    slope = sty / stt
    return slope, my - slope * mt


sample = channels(sys.argv[1])
fitted = channels(sys.argv[2])
made = [s for s in fitted if s not in sample]
if len(made) != 1:
    sys.exit(f"Store made the channels {made}, not one")
times = fitted["t"]
line = fitted[made[0]]
if len(line) != len(times) or any(v is None for v in line):
    sys.exit(f"the stored line does not hold a value at every item ({len(line)} of {len(times)})")
answers = {}
for symbol, values in sample.items():
    if symbol in ("n", "t") or not values:
        continue
    slope, intercept = least_squares(sample["t"], values)
    answers[symbol] = (four_figures(slope), four_figures(intercept))
for symbol, (a, c) in answers.items():
    if all(abs(v - (a * t + c)) <= 1e-9 * max(1.0, abs(v)) for t, v in zip(times, line)):
        print(f"the stored line is {a} t + {c}, the least-squares line of {symbol}")
        sys.exit(0)
first = line[0], line[-1]
sys.exit(f"the stored line (from {first[0]} to {first[1]}) is none of the least-squares lines {answers}")
PY
    end_program
}
