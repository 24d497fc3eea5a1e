# Three snapshots: on the Snapshot template, Logging > Snapshot shows the example interface's
# readings; the control panel's store button, then Space twice, store three of them. Stopped
# and saved, the document holds three items, stored at 0 s and later times in order, and each
# item's two temperatures are a row of the recording the example driver plays ("Cooling of hot
# water"), to the sensors' conversion.

# The control panel's store button beside its stop button while the snapshots run.
snapshot_store_button=(70 342)
# The control panel's two buttons; the stop button's red square shows once the run's buttons
# have replaced the greyed start and store buttons.
snapshot_panel_buttons=90x22+5+334
# The Snapshot template's Table at the right of its Graph.
snapshot_table=380x700+770+100

# Waits for the Table to show one more row than the picture given.
table_changed() {
    grab "$work/table-now.png"
    [ "$(changed_pixels "$1" "$work/table-now.png" "$snapshot_table")" -gt 100 ]
}

path_task_snapshot_three() {
    start_program
    wait_chooser
    show_new_tab
    open_template "$template_snapshot"
    settle
    menu l n
    wait_for 10 "the readings in the Bars" eval 'grab "$work/live.png"; [ "$(coloured_pixels "$work/live.png" "$bars_bar")" -gt 500 ]'
    window_exists "$message_box" && fail "Snapshot brought a message"
    # The panel swaps its buttons on its own update after the readings show: a click before
    # that lands on the greyed store button and stores nothing.
    wait_for 10 "the control panel's stop and store buttons" eval 'grab "$work/panel.png"; [ "$(coloured_pixels "$work/panel.png" "$snapshot_panel_buttons")" -gt 50 ]'
    shot snapshots
    local n
    for n in 1 2 3; do
        grab "$work/table-before.png"
        if [ $n = 1 ]; then
            click "${snapshot_store_button[@]}"
        else
            focus "$main_title"
            key space
        fi
        wait_for 10 "the Table to show snapshot $n" table_changed "$work/table-before.png"
    done
    shot three-stored
    menu l t
    wait_for 10 "the snapshots to stop" eval 'grab "$work/stopped.png"; [ "$(coloured_pixels "$work/stopped.png" "$bars_bar")" -lt 500 ]'
    save_as "Snapshots"
    local saved="$user_docs/Snapshots.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/snapshots.txt"

    python3 - "$work/snapshots.txt" "$recording" > "$work/check.txt" 2>&1 <<'PY' || fail "$(head -c 400 "$work/check.txt")"
import sys

items, channels = 0, {}
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("items "):
        items = int(line.split()[1])
    elif line.startswith("channel "):
        symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
        channels[symbol] = [None if v == "-" else float(v) for v in values.split()]
rows = [[float(x) for x in l.split(",")] for l in open(sys.argv[2]) if l.strip()]
if items != 3:
    sys.exit(f"three stores left {items} items")
times = channels.get("t", [])[:3]
if len(times) != 3 or None in times or times[0] != 0 or not times[0] < times[1] < times[2]:
    sys.exit(f"the snapshots are stored at {times}, not at 0 and later times in order")
sensors = [s for s in channels if s not in ("n", "t")]
if len(sensors) != 2:
    sys.exit(f"the document holds the channels {list(channels)}, not the template's two sensors")
a, b = (channels[s][:3] for s in sensors)
# The sensors' conversion: ten million steps of the range and back.
close = lambda x, y: x is not None and abs(x - y) <= 1e-4
for order in ((0, 1), (1, 0)):
    if all(any(close(a[i], r[order[0]]) and close(b[i], r[order[1]]) for r in rows) for i in range(3)):
        break
else:
    sys.exit(f"the stored readings {list(zip(a, b))} are not rows of the recording")
print(list(zip(times, a, b)))
PY
    log "stored: $(cat "$work/check.txt")"
    end_program
}
