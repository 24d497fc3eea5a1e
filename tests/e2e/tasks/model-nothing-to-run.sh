# Start on a new document with nothing to calculate does not run: the first screen's new
# document, put in Modelling mode, holds no model. Logging > Start says why it does not run,
# once, and leaves the document as it was: the control panel keeps its Start button, and a
# saved copy holds no value.
path_task_model_nothing_to_run() {
    open_blank_document
    menu l o
    settle
    message_shown && fail "Modelling mode said: $(message_text)"
    shot modelling
    grab "$work/idle.png"
    menu l s
    wait_for 10 "the message that the model has nothing to calculate" message_shown
    shot told
    local text
    text=$(message_text)
    log "the message: $text"
    [ "$text" = "The model has nothing to calculate, so it was not started. Add a variable, a formula or a rule to it (View > Model), then start it again." ] ||
        fail "Start did not say why the model does not run: $text"
    answer_message Return
    settle
    message_shown && fail "another message came: $(message_text)"
    grab "$work/after.png"
    [ "$(changed_pixels "$work/idle.png" "$work/after.png" "$start_button")" = 0 ] ||
        fail "the control panel's Start button changed: a run began"
    shot after
    save_as "Nothing to run"
    local saved="$user_docs/Nothing to run.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/saved.txt"
    # The new document's empty rows stay empty: no channel but the item numbers holds a value.
    python3 - "$work/saved.txt" > "$work/check.txt" 2>&1 <<'PY' || fail "$(head -c 400 "$work/check.txt")"
import sys

mode, filled = None, []
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("mode "):
        mode = int(line.split()[1])
    elif line.startswith("channel "):
        symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
        if symbol != "n" and any(v != "-" for v in values.split()):
            filled.append(symbol)
if mode not in (2, 3):
    sys.exit(f"the document was saved in mode {mode}, not Modelling")
if filled:
    sys.exit(f"Start left values in {filled}")
PY
    end_program
}
