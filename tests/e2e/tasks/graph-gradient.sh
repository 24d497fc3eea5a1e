# The gradient of a curve at a time, found with the mouse: on "Cooling of hot water",
# Analysis > Gradient, then a click at 10 minutes, well below the curve. The Graph draws the
# tangent there: every pixel the tool drew beside its cursor line lies on the line through
# the curve's point at the cursor's item with the slope of the saved values over the four
# items either side (worked out by figures.py), and the saved read-out is that slope.
path_task_graph_gradient() {
    open_sample "Cooling of hot water"
    read_analysis "$sample_file" "$work/sample.txt"
    grab "$work/bare.png"
    local at px py
    at=$(figures pixel "$work/bare.png" "$work/sample.txt" 10 20) || fail "the Graph's axes: $at"
    read -r px py <<< "$at"

    menu a g
    settle
    xdotool mousemove --sync "$px" "$py"
    xdotool mousemove --sync $((px + 1)) "$py"
    xdotool mousemove --sync "$px" "$py" click 1
    settle
    shot tangent
    grab "$work/tangent.png"

    save_as "Gradient task"
    local saved="$user_docs/Gradient task.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/saved.txt"
    figures tangent "$work/saved.txt" "$work/bare.png" "$work/tangent.png" > "$work/figure.txt" ||
        fail "the tangent: $(tail -n +2 "$work/figure.txt" | head -n 3)"
    log "$(head -n 1 "$work/figure.txt")"
    end_program
}
