# A new rule is part of the document even while it says nothing: the Model template with its
# Model window is saved, then a click on the create bar's rule button puts an empty rule's
# box in the window, and closing the program asks whether to save the change. Yes keeps it:
# the saved document holds one rule more than before.
path_task_rule_box_kept() {
    open_model_template
    save_as "Rule box"
    local saved="$user_docs/Rule box.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    wait_for 10 "the title to name the saved file" title_matches '^Vexlora Analysis - Rule box\.jsm$'
    read_document "$saved" "$work/before.txt"
    settle
    grab "$work/model.png"
    click "${model_new_rule[@]}"
    wait_for 10 "the rule's box" eval '[ "$(grab "$work/created.png"; changed_pixels "$work/model.png" "$work/created.png" "$model_view")" -gt 300 ]'
    settle
    shot rule-box
    window_exists "$message_box" && fail "making the rule brought a message: $(message_text)"
    local written
    written=$(stat -c %Y "$saved")
    close_program_answering alt+y
    wait_program_end
    read_document "$saved" "$work/after.txt"
    local before after
    before=$(grep -c '^rule ' "$work/before.txt")
    after=$(grep -c '^rule ' "$work/after.txt")
    [ "$after" -eq $((before + 1)) ] ||
        fail "the saved document holds $after rules, $before before the new one (saved at $written, now $(stat -c %Y "$saved"))"
}
