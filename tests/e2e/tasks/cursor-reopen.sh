# A document saved with an analysis tool on opens again with that tool: on "Cooling of hot
# water", Analysis > Gradient and a click in the Graph place the cursor; the document is
# saved and the program ended. Started again on the saved file, the program shows the same
# control panel as before saving, pixel for pixel: the tool's title above the channels' rows,
# each row a channel's symbol in its colour with its gradient, and the cursor's headings on
# the y and x rows. The cursor the reopened program holds, saved once more, is the one saved.

# The control panel: its heading, the channels' rows and the y and x reading rows.
reopen_panel=104x300+2+82
# Where the cursor is placed in the Graph.
reopen_place=(500 450)

path_task_cursor_reopen() {
    open_sample "Cooling of hot water"
    grab "$work/opened.png"
    menu a g
    settle
    click "${reopen_place[@]}"
    settle
    shot placed
    grab "$work/before.png"
    # The gradient's read-out stands in the panel in place of the channel list.
    [ "$(changed_pixels "$work/opened.png" "$work/before.png" "$reopen_panel")" -gt 100 ] ||
        fail "the control panel did not change to the gradient's read-out"
    save_as "Gradient kept"
    local saved="$user_docs/Gradient kept.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/saved.txt"
    end_program

    start_program "$saved"
    wait_for 20 "the saved document to open" title_matches 'Gradient kept'
    wait_for 20 "the main window to show" window_exists "$main_title"
    settle
    shot reopened
    grab "$work/after.png"
    local changed
    changed=$(changed_pixels "$work/before.png" "$work/after.png" "$reopen_panel")
    [ "$changed" = 0 ] || fail "the reopened control panel differs from the saved one in $changed pixels"

    save_as "Gradient again"
    local again="$user_docs/Gradient again.jsm"
    wait_for 10 "$again" file_exists "$again"
    read_analysis "$again" "$work/again.txt"
    local was now
    was=$(awk '$1 == "cursor"' "$work/saved.txt")
    now=$(awk '$1 == "cursor"' "$work/again.txt")
    [ -n "$was" ] || fail "the saved document holds no cursor"
    # The reader's line is "cursor <mode> <item> <anchor item> <shown>": the gradient, shown.
    read -r _ mode _ _ shown <<< "$was"
    [ "$mode" = 2 ] && [ "$shown" = 1 ] || fail "the saved cursor is not the gradient's shown: $was"
    [ "$was" = "$now" ] || fail "the reopened cursor ($now) is not the saved one ($was)"
    end_program
}
