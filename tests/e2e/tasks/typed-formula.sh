# A formula typed on the keyboard: on "Cooling of hot water", Analysis > New Formula..., OK
# on the new column's name, then "T2-T1" typed into the formula editor (the symbols as the
# list shows them) and OK. The column holds its values at once: saved straight after OK,
# without opening anything else, it is Temperature probe2 minus Temperature probe1 of the
# example driver's recording in every row. A second column typed as "T1-x" is refused at the
# "x" with a message (no channel or constant is called so), and with the "x" taken back it
# becomes "T1-T2", the recording's other difference.

# The maximise box of the sample's Table as it opens at the left of the Graph (fitted to its
# two columns): filling the window area, the Table shows the new columns whole.
typed_formula_table_maximise=(411 74)

# New Formula: the new column's name taken as offered, then the formula editor.
open_formula_editor() {
    menu a n
    wait_dialog "New column"
    focus '^New column$'
    key Return
    wait_for 10 "the variable editor on the new column" window_exists '^Variable - (formula|description|links)$'
    settle
    focus '^Variable - (formula|description|links)$'
}

path_task_typed_formula() {
    open_sample "Cooling of hot water"
    menu v a
    settle
    click "${typed_formula_table_maximise[@]}"
    settle
    open_formula_editor
    type_text "T2-T1"
    settle
    shot typed
    window_exists "$message_box" && fail "typing T2-T1 brought a message"
    key Return
    wait_for 10 "the variable editor to close" window_gone '^Variable - (formula|description|links)$'
    settle
    shot column-after-ok
    save_as "Typed formula"
    local saved="$user_docs/Typed formula.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/first.txt"

    open_formula_editor
    type_text "T1-x"
    wait_for 10 "the message about x" window_exists "$message_box"
    shot refused
    focus "$message_box"
    key Return
    wait_for 10 "the message to go" window_gone "$message_box"
    focus '^Variable - (formula|description|links)$'
    type_text "T2"
    settle
    shot second-typed
    key Return
    wait_for 10 "the variable editor to close" window_gone '^Variable - (formula|description|links)$'
    settle
    shot second-column
    save_as "Typed formulas"
    saved="$user_docs/Typed formulas.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/second.txt"

    python3 - "$work/first.txt" "$work/second.txt" "$recording" > "$work/check.txt" 2>&1 <<'EOF' || fail "$(head -c 400 "$work/check.txt")"
import sys

def channels(path):
    out = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("channel "):
            symbol, name, units, decimals, values = line[len("channel "):].rstrip("\n").split("|", 4)
            out[symbol] = [None if v == "-" else float(v) for v in values.split()]
    return out

first, second = channels(sys.argv[1]), channels(sys.argv[2])
rows = [[float(x) for x in line.split(",")] for line in open(sys.argv[3]) if line.strip()]

def check(values, wanted, what):
    if len(values) != len(rows):
        sys.exit(f"{what}: {len(values)} values for {len(rows)} rows of the recording")
    for item, (value, row) in enumerate(zip(values, rows)):
        if value is None or abs(value - wanted(row)) > 1e-6:
            sys.exit(f"{what}: item {item} holds {value}, the recording gives {wanted(row)}")

made = [s for s in first if s not in ("n", "t", "T1", "T2")]
if len(made) != 1:
    sys.exit(f"the first formula made {made}, not one channel")
check(first[made[0]], lambda r: r[1] - r[0], f"T2 - T1 ({made[0]}) saved right after OK")
more = [s for s in second if s not in first]
if len(more) != 1:
    sys.exit(f"the second formula made {more}, not one channel")
check(second[more[0]], lambda r: r[0] - r[1], f"T1 - T2 ({more[0]})")
EOF
    end_program
}
