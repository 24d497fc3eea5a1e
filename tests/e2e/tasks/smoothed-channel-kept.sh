# A smoothed channel outlives the edits that come after it: on "Cooling of hot water",
# Analysis > Smooth..., Plot and Store make a new channel of the smoothed Temperature probe1;
# Analysis > New Formula... adds a second channel (the formula "2"), and OK in that channel's
# properties (a double click on its Table heading) recalculates the document. The smoothed
# channel's values in the file saved then are those saved right after Store, every one of
# them; they follow Temperature probe1 to within a degree (a smoothing, not zeros), and the
# formula column holds 2 in every row.

# The Smooth window's Store button, from the window's top left corner.
smooth_store=(185 54)
# The maximise box of the Table as it opens at the left of the Graph with the sample's two
# columns and the smoothed one; filling the window area, the Table shows the new formula's
# column fifth, its heading at the point below.
table_maximise=(455 74)
table_formula_heading=(478 72)

path_task_smoothed_channel_kept() {
    open_sample "Cooling of hot water"
    menu a m
    wait_dialog "Smooth"
    settle
    focus '^Smooth$'
    key Return
    settle
    click_in_window '^Smooth$' "${smooth_store[@]}"
    settle
    shot stored
    save_as "Smoothed"
    local stored="$user_docs/Smoothed.jsm"
    wait_for 10 "$stored" file_exists "$stored"
    read_document "$stored" "$work/stored.txt"
    focus '^Smooth$'
    key Escape
    wait_for 10 "the Smooth window to close" window_gone '^Smooth$'

    menu v a
    settle
    menu a n
    wait_dialog "New column"
    focus '^New column$'
    key Return
    wait_for 10 "the variable editor on the new column" window_exists '^Variable - (formula|description|links)$'
    settle
    focus '^Variable - (formula|description|links)$'
    key 2
    key Return
    wait_for 10 "the variable editor to close" window_gone '^Variable - (formula|description|links)$'
    settle
    click "${table_maximise[@]}"
    settle
    double_click "${table_formula_heading[@]}"
    wait_for 10 "the new channel's properties" window_exists '^(Channel|Variable) - properties$'
    settle
    shot properties
    focus '^(Channel|Variable) - properties$'
    key Return
    wait_for 10 "the properties to close" window_gone '^(Channel|Variable) - properties$'
    settle
    shot after-properties
    save_as "Smoothed and formula"
    local saved="$user_docs/Smoothed and formula.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/saved.txt"

    python3 - "$work/stored.txt" "$work/saved.txt" > "$work/check.txt" 2>&1 <<'EOF' || fail "$(head -c 400 "$work/check.txt")"
import sys

def channels(path):
    out = {}
    for line in open(path, encoding="utf-8"):
        if line.startswith("channel "):
            symbol, name, units, decimals, values = line[len("channel "):].rstrip("\n").split("|", 4)
            out[symbol] = (name, [None if v == "-" else float(v) for v in values.split()])
    return out

stored, saved = channels(sys.argv[1]), channels(sys.argv[2])
source = stored["T1"][1]
# The channel Store made: the one the first file holds that the sample does not.
made = [s for s in stored if s not in ("n", "t", "T1", "T2")]
if len(made) != 1:
    sys.exit(f"Store made {made}, not one channel")
smoothed = made[0]
before = stored[smoothed][1]
if len(before) != len(source) or any(v is None or abs(v - t) > 1.0 for v, t in zip(before, source)):
    sys.exit(f"the stored channel {smoothed} is no smoothing of T1: {before[:5]} for {source[:5]}")
after = saved[smoothed][1]
for item, (b, a) in enumerate(zip(before, after)):
    if a != b:
        sys.exit(f"item {item} of the smoothed channel {smoothed} was {b} after Store and is {a} now")
if len(after) != len(before):
    sys.exit(f"the smoothed channel holds {len(after)} values, not {len(before)}")
formula = [s for s in saved if s not in stored]
if len(formula) != 1:
    sys.exit(f"the formula made {formula}, not one channel")
values = saved[formula[0]][1]
if len(values) != len(source) or any(v != 2 for v in values):
    sys.exit(f"the formula column {formula[0]} is not 2 in every row: {values[:5]}")
EOF
    end_program
}
