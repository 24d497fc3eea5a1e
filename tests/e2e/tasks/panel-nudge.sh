# The control panel's nudge arrows step the data cursor item by item, as the keyboard's arrows
# do: on "Charging a capacitor" with Analysis > Readings, a click in the Graph places the
# cursor and three presses of the panel's right arrow move it on; a click on the same spot
# places it again and three presses of the arrow key move it on. Both end on the same item of
# the sample, with the same read-outs in the control panel and the Digits bar; one press of
# the panel's left arrow then steps one item back. Each state is saved and read back.

# The panel's nudge arrows, above its channel rows.
panel_nudge_left=(13 91)
panel_nudge_right=(97 91)
# Where the cursor is placed in the Graph.
nudge_place=(400 500)

# Saves the document as <name> and writes its cursor ("<mode> <shown> <item>") to
# $work/<name>.cursor.
save_cursor() {
    save_as "$1"
    local saved="$user_docs/$1.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/$1.txt"
    # The reader's line is "cursor <mode> <item> <anchor item> <shown>".
    awk '$1 == "cursor" { print $2, $5, $3 }' "$work/$1.txt" > "$work/$1.cursor"
    [ -s "$work/$1.cursor" ] || fail "$1 holds no cursor"
}

# press_nudge <x> <y> <count>: presses a panel arrow that many times.
press_nudge() {
    local n
    for n in $(seq "$3"); do
        click "$1" "$2"
        sleep 0.3
    done
}

# The read-outs at the cursor: the control panel's rows and the Digits bar.
nudge_readouts=(110x240+0+110 1150x70+125+925)

# Grabs the screen and writes the read-out regions to $work/<name>-<n>.png.
grab_readouts() {
    grab "$work/screen.png"
    local n=0 region
    for region in "${nudge_readouts[@]}"; do
        convert "$work/screen.png" -crop "$region" +repage "$work/$1-$n.png"
        n=$((n + 1))
    done
}

path_task_panel_nudge() {
    open_sample "Charging a capacitor"
    read_document "$sample_file" "$work/sample.txt"
    menu a r
    click "${nudge_place[@]}"
    settle
    shot placed
    press_nudge "${panel_nudge_right[@]}" 3
    settle
    shot three-right
    grab_readouts panel
    save_cursor "Nudge right"

    # The keyboard's arrows from the same spot, as the reference.
    click "${nudge_place[@]}"
    settle
    key Right Right Right
    settle
    shot keys
    grab_readouts keys
    save_cursor "Nudge keys"
    local n
    for n in 0 1; do
        [ "$(changed_pixels "$work/panel-$n.png" "$work/keys-$n.png" "${nudge_readouts[$n]%%+*}+0+0")" = 0 ] ||
            fail "the read-outs after three presses of the panel's arrow differ from those after three arrow keys"
    done

    press_nudge "${panel_nudge_left[@]}" 1
    settle
    shot one-left
    save_cursor "Nudge left"

    python3 "$here/tasks/panel-nudge.py" "$work/sample.txt" "$work/Nudge right.cursor" \
        "$work/Nudge keys.cursor" "$work/Nudge left.cursor" > "$work/check.txt" || fail "$(cat "$work/check.txt")"
    end_program
}
