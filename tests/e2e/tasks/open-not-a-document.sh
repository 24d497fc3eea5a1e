# Opening a file that is no document keeps the open one. A sample saved under a name of the
# user's is the open document; File > Open, the chooser's Browse... button and the file dialog
# then take a picture renamed with the document's extension, and after it an empty file of
# that name. Each time the program says the file has an unexpected format, and nothing else:
# no question about saving, and the saved document stays open under its own name. Saved again,
# it holds what it held before (both read back by the program's reader agree).

# The chooser's Browse... button, beside its OK and Cancel buttons at the top right.
chooser_browse=(1222 84)

# File > Open of a file through the chooser's Browse... button and the file dialog.
open_through_browse() {
    focus "$main_title"
    key ctrl+o
    wait_for 10 "the chooser" window_exists "$chooser_title"
    settle
    click "${chooser_browse[@]}"
    wait_for 10 "the file dialog of File > Open" window_exists '^Open$'
    focus '^Open$'
    type_text "$1"
    key Return
    wait_for 30 "the file dialog to close" window_gone '^Open$'
}

# Opens the file and expects exactly the message that it has an unexpected format, with the
# saved document still the open one.
refused_keeping() {
    local file=$1 kept=$2 text
    open_through_browse "$file"
    wait_for 20 "the message about $(basename "$file")" message_shown
    shot "refused-$(basename "$file" .jsm)"
    text=$(message_text | sed 's/\\"/"/g')
    [ "$text" = "\"$file\" has an unexpected format." ] ||
        fail "opening $(basename "$file") said \"$text\", not that the file has an unexpected format"
    answer_message Return
    settle
    window_exists "$message_box" && fail "a second message followed: $(message_text)"
    title_matches "^Vexlora Analysis - $kept\$" ||
        fail "after $(basename "$file") the title is \"$(main_window_title)\", not the kept document's"
}

path_task_open_not_a_document() {
    open_sample "Cooling of hot water"
    save_as "Kept"
    local saved="$user_docs/Kept.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    wait_for 10 "the title to name the saved file" title_matches '^Vexlora Analysis - Kept\.jsm$'
    read_document "$saved" "$work/kept.txt"
    [ "$(dump_items "$work/kept.txt")" -gt 10 ] || fail "the kept document holds too few items"

    local picture="$user_docs/Picture.jsm" empty="$user_docs/Empty.jsm"
    convert -size 64x48 xc:orange "png:$picture" || fail "could not make the picture"
    : > "$empty"
    refused_keeping "$picture" 'Kept\.jsm'
    refused_keeping "$empty" 'Kept\.jsm'
    [ -s "$empty" ] && fail "the empty file was written to"

    save_as "Kept again"
    local again="$user_docs/Kept again.jsm"
    wait_for 10 "$again" file_exists "$again"
    read_document "$again" "$work/again.txt"
    diff -q "$work/kept.txt" "$work/again.txt" >/dev/null ||
        fail "the document kept open differs from the one saved: $(diff "$work/kept.txt" "$work/again.txt" | head -c 300)"
    end_program
}
