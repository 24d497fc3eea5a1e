# Saving a zone: on "Cooling of hot water", Analysis > Zone and two clicks on the Graph mark
# a rectangle from 5 to 30 minutes across and from 20 to 60 degrees up the left axis (the
# zone of Time and of Temperature probe1); File > Save As with "Save zone/zoom area only".
# The saved document keeps a reading only where both the time and the reading's own channel
# lie inside their zones: Temperature probe1 only inside 5..30 minutes and inside its zone of
# degrees, Temperature probe2 (no zone of its own, well inside its axis) inside 5..30
# minutes. The readings are the example driver's recording, the times its items at 5 s; the
# zones are those the saved document holds.

# The Graph's plot as the sample opens: 0 to 40 minutes across from x 162 to 1128, 0 to 100
# degrees up from y 743 to 164. The corners of the zone, at 5 min and 60 degrees, and at 30
# min and 20 degrees.
zone_first_corner=(283 396)
zone_second_corner=(886 627)

path_task_zone_save() {
    open_sample "Cooling of hot water"
    menu a o
    settle
    click "${zone_first_corner[@]}"
    sleep 0.3
    xdotool mousemove --sync "${zone_second_corner[@]}"
    click "${zone_second_corner[@]}"
    settle
    shot zone
    menu f a
    wait_for 10 "the Save as dialog" window_exists '^Save as$'
    focus '^Save as$'
    key alt+z
    settle
    shot zone-only
    key Return
    wait_for 10 "the file dialog of the selection" window_exists '^Save Selection As$'
    focus '^Save Selection As$'
    key ctrl+a
    type_text "Zone"
    key Return
    local saved="$user_docs/Zone.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/zone.txt"

    python3 - "$work/zone.txt" "$recording" > "$work/check.txt" 2>&1 <<'EOF' || fail "$(head -c 400 "$work/check.txt")"
import sys

channels, zones = {}, {}
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("channel "):
        symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
        channels[symbol] = [None if v == "-" else float(v) for v in values.split()]
    elif line.startswith("zone "):
        symbol, limits = line[len("zone "):].split("|")
        zones[symbol] = [float(v) for v in limits.split()]
rows = [[float(x) for x in line.split(",")] for line in open(sys.argv[2]) if line.strip()]

# The zones the two clicks marked: time and the left axis's channel, not the right one's.
if sorted(zones) != ["T1", "t"]:
    sys.exit(f"the saved document holds the zones {zones}, not those of t and T1")
if not (4 <= zones["t"][0] <= 6 and 29 <= zones["t"][1] <= 31 and 19 <= zones["T1"][0] <= 21 and 59 <= zones["T1"][1] <= 61):
    sys.exit(f"the zones {zones} are not those marked")

inside = lambda v, z: z[0] <= v <= z[1]
kept = {"T1": 0, "T2": 0}
for item, row in enumerate(rows):
    t = item * 5 / 60
    for column, symbol in enumerate(["T1", "T2"]):
        value = row[column]
        own = inside(value, zones[symbol]) if symbol in zones else 0 <= value <= 100
        wanted = value if inside(t, zones["t"]) and own else None
        saved = channels[symbol][item]
        if (wanted is None) != (saved is None) or (wanted is not None and abs(saved - wanted) > 1e-9):
            sys.exit(f"{symbol} at item {item} (t = {t:.3f} min, {value}): saved {saved}, wanted {wanted}")
        kept[symbol] += wanted is not None
# Both kinds of item are there: T1 readings left out inside the time zone, and kept ones.
if not (0 < kept["T1"] < kept["T2"]):
    sys.exit(f"the zone keeps {kept} readings: no test of a channel's own zone")
EOF
    # The selection went to a file of its own: the document itself is still unsaved.
    end_program_discarding
}
