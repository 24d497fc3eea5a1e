# Saving a zone: on "Cooling of hot water", Analysis > Zone and a drag on the Graph from 5
# minutes and 60 degrees to 30 minutes and 20 degrees on the left axis mark the zone of Time
# and of Temperature probe1; a click inside the rectangle afterwards leaves it as drawn. The
# Graph shows the zone's band (drawn only while the zone is on, as Analysis > Zone's tick
# says) over the rectangle and nowhere else, and File > Save As with "Save zone/zoom area
# only" saves the zone drawn: the saved document holds the zones of the drag's corners (Time within an item of 5 and 30 minutes, the degrees within
# two pixels of 20 and 60, read back through the axes in the picture) and keeps a reading only
# where both the time and the reading's own channel lie inside their zones: Temperature
# probe1 only inside 5..30 minutes and inside its zone of degrees, Temperature probe2 (no
# zone of its own, well inside its axis) inside 5..30 minutes. The readings are the example
# driver's recording, the times its items at 5 s.
path_task_zone_save() {
    open_sample "Cooling of hot water"
    read_analysis "$sample_file" "$work/sample.txt"
    grab "$work/bare.png"
    local from to fx fy tx ty
    from=$(figures pixel "$work/bare.png" "$work/sample.txt" 5 60) || fail "the Graph's axes: $from"
    to=$(figures pixel "$work/bare.png" "$work/sample.txt" 30 20) || fail "the Graph's axes: $to"
    read -r fx fy <<< "$from"
    read -r tx ty <<< "$to"
    # A degree is this many pixels up the left axis.
    local per_degree
    per_degree=$(figures pixel "$work/bare.png" "$work/sample.txt" 5 61)
    per_degree=$((fy - ${per_degree#* }))

    menu a o
    settle
    xdotool mousemove --sync "$fx" "$fy" mousedown 1
    local step
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --sync $((fx + (tx - fx) * step / 10)) $((fy + (ty - fy) * step / 10))
    done
    xdotool mouseup 1
    settle
    shot zone
    # A click inside the rectangle drawn changes nothing of it.
    click $(((fx + tx) / 2)) $(((fy + ty) / 2))
    settle
    shot clicked
    grab "$work/zone.png"
    # The band, in the Graph's zone colour: over the rectangle (but for the traces crossing
    # it), and neither beside it in time nor above it.
    local grey="-fill black +opaque #C0C0C0 -fill white -opaque #C0C0C0"
    band_share() {
        # shellcheck disable=SC2086
        convert "$work/zone.png" -crop "$1" +repage $grey -colorspace Gray -format '%[fx:mean]' info:
    }
    local inside beside above
    inside=$(band_share $((tx - fx - 8))x$((ty - fy - 8))+$((fx + 4))+$((fy + 4)))
    beside=$(band_share 30x$((ty - fy - 8))+$((tx + 8))+$((fy + 4)))
    above=$(band_share $((tx - fx - 8))x20+$((fx + 4))+$((fy - 28)))
    log "zone colour: $inside of the rectangle, $beside beside it, $above above it"
    python3 -c "import sys; sys.exit(0 if $inside > 0.8 and $beside < 0.05 and $above < 0.05 else 1)" ||
        fail "the Graph does not show the zone drawn: $inside of the rectangle in its colour, $beside beside it, $above above it"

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

    python3 - "$work/zone.txt" "$recording" "$per_degree" > "$work/check.txt" 2>&1 <<'EOF' || fail "$(head -c 400 "$work/check.txt")"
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

# The zones the drag drew: time and the left axis's channel, not the right one's; the
# times on the items nearest the corners, the degrees within two pixels of theirs.
if sorted(zones) != ["T1", "t"]:
    sys.exit(f"the saved document holds the zones {zones}, not those of t and T1")
item = 5 / 60
degree = 1 / float(sys.argv[3])
if not (abs(zones["t"][0] - 5) <= item and abs(zones["t"][1] - 30) <= item and
        abs(zones["T1"][0] - 20) <= 2 * degree and abs(zones["T1"][1] - 60) <= 2 * degree):
    sys.exit(f"the zones {zones} are not those drawn (a degree is {float(sys.argv[3])} pixels)")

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
