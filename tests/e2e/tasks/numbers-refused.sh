# Letters where a number belongs are refused aloud: on "Cooling of hot water", Analysis >
# Trial Fit..., "abc" typed for the coefficient a and Enter (Plot) bring "Please enter a
# number." and draw no curve over the Graph; with a = -1 and c = 80 typed instead, Extrapolate
# and Plot draw the line and Store keeps it as a channel, which the saved document holds as
# 80 - t at every item's time. Then Edit > Constants..., New...: "abc" for the new constant's
# value is refused the same way and the dialog stays open; 9.8 and OK keep it.

# Places in the Trial fit window, from its top left corner: the a and c boxes, the Extrapolate
# box, Store.
trial_a=(273 23)
trial_c=(273 81)
trial_extrapolate=(208 148)
trial_store=(248 185)
# A part of the Graph that the windows do not cover, where a fitted line of the cooling
# channel runs.
trial_graph_region=340x300+170+110

path_task_numbers_refused() {
    open_sample "Cooling of hot water"
    # "&Formula..." shares the letter: the item is reached from the menu's foot.
    menu a Up Up Up Up Return
    wait_dialog "Trial fit"
    settle
    grab "$work/before.png"
    click_in_window '^Trial fit$' "${trial_a[@]}"
    key ctrl+a
    type_text "abc"
    key Return
    wait_for 10 "the message about the letters" window_exists "$message_box"
    settle
    shot refused
    grab "$work/refused.png"
    [ "$(changed_pixels "$work/before.png" "$work/refused.png" "$trial_graph_region")" -lt 20 ] ||
        fail "a curve was drawn for the coefficient \"abc\""
    focus "$message_box"
    key Return
    wait_for 10 "the message to go" window_gone "$message_box"

    # The box of a keeps the letters for the user to mend. (xdotool's type takes a text that
    # begins with "-" for an option of its own: the sign is a key of its own.)
    focus '^Trial fit$'
    click_in_window '^Trial fit$' "${trial_a[@]}"
    key ctrl+a minus
    type_text "1"
    click_in_window '^Trial fit$' "${trial_c[@]}"
    key ctrl+a
    type_text "80"
    click_in_window '^Trial fit$' "${trial_extrapolate[@]}"
    key Return
    settle
    shot plotted
    window_exists "$message_box" && fail "a = -1 and c = 80 brought a message"
    click_in_window '^Trial fit$' "${trial_store[@]}"
    settle
    focus '^Trial fit$'
    key Escape
    wait_for 10 "the trial fit to close" window_gone '^Trial fit$'

    menu e n
    wait_dialog "Constants"
    focus '^Constants$'
    key alt+n
    wait_dialog "Edit constant"
    focus '^Edit constant$'
    key alt+v
    key ctrl+a
    type_text "abc"
    key Return
    wait_for 10 "the message about the letters" window_exists "$message_box"
    shot constant-refused
    focus "$message_box"
    key Return
    wait_for 10 "the message to go" window_gone "$message_box"
    window_exists '^Edit constant$' || fail "the constant's dialog closed on a value that is no number"
    focus '^Edit constant$'
    key ctrl+a
    type_text "9.8"
    key Return
    wait_for 10 "the constant's dialog to close" window_gone '^Edit constant$'
    focus '^Constants$'
    key Return
    wait_for 10 "the constants to close" window_gone '^Constants$'
    window_exists "$message_box" && fail "keeping the constant brought a message"

    save_as "Numbers"
    local saved="$user_docs/Numbers.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/numbers.txt"
    python3 - "$work/numbers.txt" > "$work/check.txt" 2>&1 <<'EOF' || fail "$(head -c 400 "$work/check.txt")"
import sys

channels, constants = {}, []
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("channel "):
        symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
        channels[symbol] = [None if v == "-" else float(v) for v in values.split()]
    elif line.startswith("constant "):
        constants.append(line[len("constant "):].split("|"))
made = [s for s in channels if s not in ("n", "t", "T1", "T2")]
if len(made) != 1:
    sys.exit(f"Store made {made}, not one channel")
times = channels["t"]
for item, (t, value) in enumerate(zip(times, channels[made[0]])):
    if value is None or abs(value - (80 - t)) > 1e-6:
        sys.exit(f"the stored line holds {value} at item {item} (t = {t}), not 80 - t = {80 - t}")
if len(channels[made[0]]) != len(times):
    sys.exit("the stored line does not cover every item")
if len(constants) != 1 or constants[0][2] != "9.8":
    sys.exit(f"the document holds the constants {constants}, not one of 9.8")
EOF
    end_program
}
