# Stretching an axis by dragging its numbers: on "Cooling of hot water" the left axis's
# numbers are pressed at 50 degrees with Ctrl held and dragged 60 pixels down in twelve moves
# of 5 pixels. The value grabbed stays under the pointer: the saved document's shown range of
# the left axis's channel puts 50 on the row where the button came up (read by figures.py
# from the axes in the picture after the drag), and the right axis's channel keeps its range.
path_task_axis_stretch() {
    open_sample "Cooling of hot water"
    read_analysis "$sample_file" "$work/sample.txt"
    local x left right
    read -r x left right <<< "$(awk '$1 == "graph" { split($5, s, "|"); print s[1], s[2], s[3] }' "$work/sample.txt")"
    [ -n "$left" ] || fail "the sample's Graph has no left axis channel: $(grep '^graph' "$work/sample.txt")"
    local x_low
    x_low=$(awk -v s="$x" '$1 == "scale" && $2 == s { print $3 }' "$work/sample.txt")
    grab "$work/bare.png"
    local at ax ay
    at=$(figures pixel "$work/bare.png" "$work/sample.txt" "$x_low" 50) || fail "the Graph's axes: $at"
    read -r ax ay <<< "$at"
    # The numbers stand left of the axis line.
    local px=$((ax - 10))
    xdotool mousemove --sync "$px" "$ay" keydown ctrl mousedown 1
    local step
    for step in 1 2 3 4 5 6 7 8 9 10 11 12; do
        xdotool mousemove --sync "$px" $((ay + 5 * step))
    done
    xdotool mouseup 1 keyup ctrl
    settle
    shot stretched
    grab "$work/stretched.png"

    save_as "Stretched"
    local saved="$user_docs/Stretched.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/saved.txt"
    local now row
    now=$(figures pixel "$work/stretched.png" "$work/saved.txt" "$x_low" 50) || fail "the Graph's axes: $now"
    row=${now#* }
    log "50 pressed on row $ay, released on row $((ay + 60)); the stretched axis shows it on row $row ($(grep "^scale $left " "$work/saved.txt"))"
    [ $((row - ay - 60)) -le 2 ] && [ $((ay + 60 - row)) -le 2 ] ||
        fail "the value grabbed stands on row $row, not under the pointer on row $((ay + 60))"
    [ "$(grep "^scale $right " "$work/sample.txt")" = "$(grep "^scale $right " "$work/saved.txt")" ] ||
        fail "Ctrl stretches the left axis alone, yet $right changed: $(grep "^scale $right " "$work/saved.txt")"
    end_program
}
