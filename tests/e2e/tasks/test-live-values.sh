# Logging > Test on the Sensing template: the example interface's readings show at once in the
# control panel, the Digits and the Bars, and follow the recording it plays ("Cooling of hot
# water"). The Bars are read from the screen: each sensor's bar fills its slot by the
# temperature probe's range in the driver's sensor list, -20 to 110 °C, so a bar's length
# gives the value it shows. The two bars together are a row of the driver's recording (within
# a pixel), a moment later another one; Stop ends the test and empties the Bars. The test
# stored nothing, so closing the program asks no question about saving.

live_values() {
    python3 - "$1" "$recording" "$(dirname "$recording")/../sensors.csv" <<'PY'
import subprocess, sys

shot, recording, sensors = sys.argv[1:4]
low, high = next([float(f[3]), float(f[4])] for f in (l.split(",") for l in open(sensors, encoding="utf-8"))
                 if f[0] == "Temperature probe")
rows = [[float(x) for x in l.split(",")] for l in open(recording) if l.strip()]
# The Bars bar's region, one pixel a line: "x,y: (...) #RRGGBB ...".
x0, y0 = 1180, 60
text = subprocess.run(["convert", shot, "-crop", f"95x850+{x0}+{y0}", "+repage", "txt:-"],
                      capture_output=True, text=True, check=True).stdout
pixels = {}
for line in text.splitlines()[1:]:
    where, rest = line.split(":", 1)
    x, y = (int(v) for v in where.split(","))
    pixels[(x, y)] = rest.split()[1][1:7]

def coloured(c):
    r, g, b = (int(c[i:i + 2], 16) for i in (0, 2, 4))
    return max(r, g, b) - min(r, g, b) > 80

# Each bar: a run of one strong colour; its length against the white slot above it.
bars, last = [], None
for x in range(95):
    column = [pixels[(x, y)] for y in range(850)]
    ink = [y for y in range(850) if coloured(column[y])]
    if not ink:
        last = None
        continue
    colour = column[ink[-1]]
    if colour == last:
        continue
    last = colour
    bottom = ink[-1]
    top = bottom
    while top > 0 and column[top - 1] == colour:
        top -= 1
    slot = top
    while slot > 0 and column[slot - 1] == "FFFFFF":
        slot -= 1
    bars.append((bottom - top + 1) / (bottom - slot + 1))
if len(bars) != 2:
    sys.exit(f"the Bars show {len(bars)} bars, not the template's two sensors")
values = sorted(low + f * (high - low) for f in bars)
step = (high - low) / 800
best = min(rows, key=lambda r: max(abs(a - b) for a, b in zip(values, sorted(r))))
if max(abs(a - b) for a, b in zip(values, sorted(best))) > 2 * step:
    sys.exit(f"the Bars show {values}, no row of the recording")
print(" ".join(f"{v:.2f}" for v in values))
PY
}

path_task_test_live_values() {
    open_sensing_template
    grab "$work/before.png"
    [ "$(coloured_pixels "$work/before.png" "$bars_bar")" -lt 500 ] || fail "the Bars show bars before Test"
    menu l e
    wait_for 10 "bars in the Bars bar" eval 'grab "$work/live.png"; [ "$(coloured_pixels "$work/live.png" "$bars_bar")" -gt 500 ]'
    window_exists "$message_box" && fail "Test brought a message"
    shot testing
    grab "$work/first.png"
    [ "$(changed_pixels "$work/before.png" "$work/first.png" "$digits_bar")" -gt 0 ] || fail "the Digits show no readings"
    [ "$(changed_pixels "$work/before.png" "$work/first.png" "$panel_readouts")" -gt 0 ] ||
        fail "the control panel shows no readings"
    local first second=
    first=$(live_values "$work/first.png") || fail "$first"
    wait_for 10 "the readings to go on with the recording" eval \
        'grab "$work/second.png"; second=$(live_values "$work/second.png") || fail "$second"; [ "$second" != "$first" ]'
    shot later
    log "the Bars show $first, then $second"
    [ "$(coloured_pixels "$work/before.png" "$graph_plot")" = "$(coloured_pixels "$work/second.png" "$graph_plot")" ] ||
        fail "Test drew in the Graph"
    menu l t
    wait_for 10 "the test to stop" eval 'grab "$work/stopped.png"; [ "$(coloured_pixels "$work/stopped.png" "$bars_bar")" -lt 500 ]'
    shot stopped
    end_program
}
