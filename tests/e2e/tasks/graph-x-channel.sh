# Plotting one channel against another: on "Charging a capacitor" (Voltage on the left axis,
# Current on the right, against Time), a right click on the x axis's numbers and Voltage from
# its channel menu. The saved document then plots Voltage across with Current on the left
# axis, and gives no axis to the sample's empty Data column; on screen Current's points are
# drawn and the times, off the axes now, draw nothing (figures.py places each channel's
# saved values on its own scale and looks for ink there).
path_task_graph_x_channel() {
    open_sample "Charging a capacitor"
    read_analysis "$sample_file" "$work/sample.txt"
    grep -q '^graph 0 [0-9] 0 t|V|C$' "$work/sample.txt" ||
        fail "the sample does not plot V and C against t: $(grep '^graph' "$work/sample.txt")"
    grab "$work/bare.png"
    local at px py
    at=$(figures pixel "$work/bare.png" "$work/sample.txt" 15 0) || fail "the Graph's axes: $at"
    read -r px py <<< "$at"
    # The numbers stand just below the x axis, which crosses the left axis at its zero.
    xdotool mousemove --sync "$px" $((py + 14)) click 3
    wait_for 5 "the x axis's channel menu" menu_open
    settle
    shot menu
    # Item, Time, Voltage, Current, Data.
    key Down Down Down Return
    wait_for 5 "the menu to close" eval '! menu_open'
    settle
    shot voltage-across
    grab "$work/chosen.png"

    save_as "Voltage across"
    local saved="$user_docs/Voltage across.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/saved.txt"
    local graph axis_format right
    graph=$(awk '$1 == "graph" { print $5 }' "$work/saved.txt")
    axis_format=$(awk '$1 == "graph" { print $3 }' "$work/saved.txt")
    [ "${graph%|*}" = "V|C" ] || fail "Voltage across and Current on the left axis, not $graph"
    right=${graph##*|}
    if [ "$axis_format" = 2 ] || [ "$axis_format" = 4 ]; then
        awk -F'|' -v s="channel $right" '$1 == s { exit $5 ~ /[0-9]/ ? 0 : 1 }' "$work/saved.txt" ||
            fail "the right axis shows $right, which holds no value"
    fi
    local current times
    current=$(figures trace "$work/saved.txt" "$work/chosen.png" C) || fail "Current's points: $current"
    times=$(figures trace "$work/saved.txt" "$work/chosen.png" t) || fail "the times' points: $times"
    log "share of points drawn: Current $current, Time $times"
    python3 -c "import sys; sys.exit(0 if float('$current') > 0.8 else 1)" ||
        fail "Current is not drawn against Voltage (a share of $current of its points)"
    python3 -c "import sys; sys.exit(0 if float('$times') < 0.2 else 1)" ||
        fail "a line of the times is drawn (a share of $times of their points), with no axis of theirs"
    end_program
}
