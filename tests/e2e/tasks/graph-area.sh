# The area under a curve between two times, found with the mouse: on "Cooling of hot water",
# Analysis > Area, then a drag along the Graph from 2.1 to 6.2 minutes. The Graph keeps its
# view (no zoom: the axis numbers stay, no line is left over them), and the saved document
# holds the area tool over the items nearest the two times, each channel reading the
# trapezoid area of its values over them, worked out by figures.py from the saved values.
path_task_graph_area() {
    open_sample "Cooling of hot water"
    read_analysis "$sample_file" "$work/sample.txt"
    grab "$work/bare.png"
    local from to
    from=$(figures pixel "$work/bare.png" "$work/sample.txt" 2.1 50) || fail "the Graph's axes: $from"
    to=$(figures pixel "$work/bare.png" "$work/sample.txt" 6.2 50) || fail "the Graph's axes: $to"
    local fx fy tx ty
    read -r fx fy <<< "$from"
    read -r tx ty <<< "$to"

    menu a a
    settle
    shot area-tool
    xdotool mousemove --sync "$fx" "$fy" mousedown 1
    local step
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --sync $((fx + (tx - fx) * step / 10)) "$fy"
    done
    xdotool mouseup 1
    settle
    shot dragged
    grab "$work/dragged.png"
    figures outside "$work/bare.png" "$work/dragged.png" > "$work/outside.txt" ||
        fail "the drag changed the Graph around its plot (a zoom, or lines over the axis numbers): $(tail -n 1 "$work/outside.txt")"

    save_as "Area task"
    local saved="$user_docs/Area task.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/saved.txt"
    figures area "$work/saved.txt" 2.1 6.2 > "$work/area.txt" ||
        fail "the area read-out: $(grep -v '^[A-Za-z0-9]*: area' "$work/area.txt" | head -n 3)"
    log "$(tr '\n' ';' < "$work/area.txt")"
    diff <(grep '^scale ' "$work/sample.txt") <(grep '^scale ' "$work/saved.txt") > "$work/scales.txt" ||
        fail "the drag changed the Graph's scales: $(head -c 300 "$work/scales.txt")"
    end_program
}
