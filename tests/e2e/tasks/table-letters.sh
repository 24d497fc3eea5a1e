# Letters where a number belongs in the Table are refused and the value stays: on "Acid-base
# titration", View > Table, Edit > New Column adds a number column, 12.5 typed into its first
# cell and Enter keep it. Then "abc" typed into that cell takes no letter at all (the cell's
# editor shows what it showed), and Enter moves on with the value as it was; Ctrl+V with
# nothing to paste leaves it too. The saved document holds 12.5 in the first row and nothing
# in the others, and every reading of the sample as it was.

# The first cell of the new column, and a box around it and the cell below that holds the
# editor of either.
letters_cell=(346 132)
letters_cells=110x60+300+118

path_task_table_letters() {
    open_sample "Acid-base titration"
    grab "$work/graph-only.png"
    menu v a
    wait_for 10 "the Table window" eval '[ "$(grab "$work/table.png"; changed_pixels "$work/graph-only.png" "$work/table.png" "$table_window")" -gt 20000 ]'
    settle
    add_number_column
    click "${letters_cell[@]}"
    settle
    type_text "12.5"
    key Return
    settle
    key Escape
    settle
    shot stored

    # Typed letters: not one enters the cell's editor.
    click "${letters_cell[@]}"
    settle
    grab "$work/editing.png"
    type_text "abc"
    settle
    shot typed
    grab "$work/typed.png"
    [ "$(changed_pixels "$work/editing.png" "$work/typed.png" "$letters_cells")" -le 8 ] ||
        fail "typed letters changed the cell's editor"
    key Return
    settle
    window_exists "$message_box" && fail "Enter brought a message: $(message_text)"
    key Escape
    settle
    shot entered

    # Ctrl+V with nothing on the clipboard (a fresh display's) leaves the cell's editor as
    # it was, so that Enter cannot store a blank in the value's place.
    click "${letters_cell[@]}"
    settle
    grab "$work/editing.png"
    key ctrl+v
    settle
    shot pasted
    grab "$work/pasted.png"
    [ "$(changed_pixels "$work/editing.png" "$work/pasted.png" "$letters_cells")" -le 8 ] ||
        fail "Ctrl+V with nothing to paste changed the cell's editor"
    key Return
    settle
    key Escape
    settle

    save_as "Table letters"
    local saved="$user_docs/Table letters.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/edited.txt"
    read_document "$sample_file" "$work/sample.txt"
    python3 - "$work/edited.txt" > "$work/check.txt" 2>&1 <<'PY' || fail "$(head -c 400 "$work/check.txt")"
import sys
for line in open(sys.argv[1], encoding="utf-8"):
    if line.startswith("channel A|"):
        values = line.rstrip("\n").split("|", 4)[4].split()
        break
else:
    sys.exit("the saved document has no column A")
if values[0] != "12.5":
    sys.exit(f"the first row holds {values[0]}, not the 12.5 typed before the letters")
if any(v != "-" for v in values[1:]):
    sys.exit(f"rows other than the first hold values: {[v for v in values[1:] if v != '-'][:5]}")
PY
    diff <(grep -v -e '^channel A|' -e '^box 10|' "$work/sample.txt") \
        <(grep -v -e '^channel A|' -e '^box 10|' "$work/edited.txt") > "$work/diff.txt" ||
        fail "the letters changed more than the typed cell: $(head -c 300 "$work/diff.txt")"
    end_program
}
