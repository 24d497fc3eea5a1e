# A model of its own variable's steps: on the Model template, the variable Height (y) gets the
# start value 2 on its properties and the formula y + 9.8*0.1 on its formula page (each item
# adds g times the template's item period, 0.1 s, to the value before it; t is in it no
# longer). Logging > Start runs it to its end. The saved run holds the template's 101 items
# with their times, t_n = 0.1 n, and y_n = 2 + 0.98 n from its start value on: worked out here.

# The Height box in the Model window as View > Model opens it below the template's Graph.
model_height_box=(355 388)
# From the top left corner of the variable's properties: the Start value box.
model_start_value=(203 167)
# From the top left corner of the formula page: its Clear button.
model_formula_clear=(323 327)

path_task_model_own_variable() {
    open_model_template
    double_click "${model_height_box[@]}"
    wait_for 10 "the variable's properties" window_exists '^Variable - properties$'
    settle
    focus '^Variable - properties$'
    click_in_window '^Variable - properties$' "${model_start_value[@]}"
    key ctrl+a
    type_text "2"
    settle
    shot start-value
    key alt+o
    wait_for 10 "the formula page" window_exists '^Variable - formula$'
    settle
    focus '^Variable - formula$'
    click_in_window '^Variable - formula$' "${model_formula_clear[@]}"
    settle
    type_text "y+9.8*0.1"
    settle
    shot formula
    window_exists "$message_box" && fail "the formula brought a message"
    key Return
    wait_for 10 "the formula page to close" window_gone '^Variable - formula$'
    settle
    shot edited
    grab "$work/model-idle.png"
    menu l s
    wait_for 10 "the run to start" eval '[ "$(grab "$work/m0.png"; changed_pixels "$work/model-idle.png" "$work/m0.png" "$start_button")" -gt 0 ]'
    wait_for 60 "the model run to end" eval '[ "$(grab "$work/m1.png"; changed_pixels "$work/model-idle.png" "$work/m1.png" "$start_button")" = 0 ]'
    settle
    shot model-run
    save_as "Own variable"
    local saved="$user_docs/Own variable.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/model.txt"

    python3 - "$work/model.txt" > "$work/check.txt" 2>&1 <<'PY' || fail "$(head -c 400 "$work/check.txt")"
import sys

items, channels, unused = 0, {}, []
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("items "):
        items = int(line.split()[1])
    elif line.startswith("channel "):
        symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
        channels[symbol] = [None if v == "-" else float(v) for v in values.split()]
    elif line.startswith("unused "):
        unused.append(line[len("unused "):])
if items != 101:
    sys.exit(f"the run holds {items} items, not the template's 101")
if "t" not in channels or any(u.startswith("t|") for u in unused):
    sys.exit(f"the time channel is not in the saved run (unused: {unused})")
for n in range(101):
    t, y = channels["t"][n], channels["y"][n]
    if t is None or abs(t - 0.1 * n) > 1e-6:
        sys.exit(f"item {n} is at {t} s, not {0.1 * n:g} s")
    if y is None or abs(y - (2 + 0.98 * n)) > 0.005:
        sys.exit(f"item {n}: y = {y}, the steps from 2 give {2 + 0.98 * n:g}")
PY
    end_program
}
