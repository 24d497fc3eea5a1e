# The Chart follows every model run, not only the first: on "Going round a circle" with View >
# Chart showing Across (x = r cos t), Logging > Start runs the sample's radius 5; Edit >
# Constants... gives Radius 3 ("Clear calculated data" when asked) and Logging > Start runs it
# again; then Radius 8 and a third run, whose values reach past the axis the earlier runs
# left. After each later run the saved document holds x_n = r cos(0.1 n) for the template's 101
# items (worked out here), and the Chart's value axis, as saved, reaches the least and the
# greatest of them, so that no bar is cut off.

# From the Constants list's top left corner: its first row, the sample's only constant.
constants_first_row=(60 35)
# From the re-calculation question's top left corner: its OK button, which takes no key until a
# choice is made.
recalculation_ok=(328 113)

# set_radius <value>: Edit > Constants..., the Radius row, Edit..., the value; a question about
# the values calculated already is answered with "Clear calculated data".
set_radius() {
    menu e n
    wait_dialog "Constants"
    settle
    click_in_window '^Constants$' "${constants_first_row[@]}"
    focus '^Constants$'
    key alt+e
    wait_dialog "Edit constant"
    focus '^Edit constant$'
    key alt+v ctrl+a
    type_text "$1"
    key Return
    wait_for 10 "the constant's editor to close" window_gone '^Edit constant$'
    if wait_for_quietly 5 window_exists '^Re-calculation$'; then
        settle
        focus '^Re-calculation$'
        key alt+c
        settle
        click_in_window '^Re-calculation$' "${recalculation_ok[@]}"
        wait_for 10 "the question to close" window_gone '^Re-calculation$'
    fi
    focus '^Constants$'
    key Return
    wait_for 10 "the Constants list to close" window_gone '^Constants$'
    settle
}

# Logging > Start, then waits for the run's end: the Start button comes back as it stood.
run_model() {
    grab "$work/idle.png"
    menu l s
    wait_for 10 "the run to start" eval '[ "$(grab "$work/r0.png"; changed_pixels "$work/idle.png" "$work/r0.png" "$start_button")" -gt 0 ]'
    wait_for 60 "the model run to end" eval '[ "$(grab "$work/r1.png"; changed_pixels "$work/idle.png" "$work/r1.png" "$start_button")" = 0 ]'
    settle
}

# check_run <radius> <name>: saves the document as <name> and compares it with the arithmetic.
check_run() {
    save_as "$2"
    local saved="$user_docs/$2.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/$2.txt"
    python3 - "$work/$2.txt" "$1" > "$work/check.txt" 2>&1 <<'PY' || fail "radius $1: $(head -c 400 "$work/check.txt")"
import math, sys

radius = float(sys.argv[2])
items, channels, axis = 0, {}, None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("items "):
        items = int(line.split()[1])
    elif line.startswith("channel "):
        symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
        channels[symbol] = [None if v == "-" else float(v) for v in values.split()]
    elif line.startswith("chart-scale "):
        symbol, low, high = line.split()[1:]
        axis = (symbol, float(low), float(high))
if items != 101:
    sys.exit(f"the run holds {items} items, not 101")
xs = channels["x"]
for n in range(101):
    want = radius * math.cos(0.1 * n)
    if xs[n] is None or abs(xs[n] - want) > 0.005:
        sys.exit(f"item {n}: x = {xs[n]}, r cos(0.1 n) gives {want:.4f}")
if axis is None or axis[0] != "x":
    sys.exit(f"the Chart does not show x: {axis}")
low, high = min(xs), max(xs)
if axis[1] > low + 1e-9 or axis[2] < high - 1e-9:
    sys.exit(f"the Chart's axis runs from {axis[1]:g} to {axis[2]:g}, the run's values from {low:.3f} to {high:.3f}")
PY
}

path_task_chart_second_run() {
    local sample
    sample="$(dirname "$program")/../share/uPEXa/Samples/Models/Going round a circle.jsm"
    start_program "$sample"
    wait_for 20 "the sample to open" title_matches 'Going round a circle'
    settle
    grab "$work/no-chart.png"
    menu v h
    wait_for 10 "the Chart window" eval '[ "$(grab "$work/chart.png"; changed_pixels "$work/no-chart.png" "$work/chart.png" "$chart_window")" -gt 20000 ]'
    settle
    run_model
    shot first-run
    set_radius 3
    run_model
    shot radius-3
    check_run 3 "Radius 3"
    set_radius 8
    run_model
    shot radius-8
    check_run 8 "Radius 8"
    end_program
}
