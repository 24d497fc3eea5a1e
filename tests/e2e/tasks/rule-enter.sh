# Enter in the rule editor presses OK even when the control that had the focus has just been
# disabled: on the Model template's Model window a new rule opens in the rule editor, a click
# on the variable y in the object list puts y into the condition (after which the list, which
# had the focus, is disabled: an operator must follow), and Enter ends the editor with OK. The
# saved document holds the rule with the condition y and nothing typed by a keypad key.
path_task_rule_enter() {
    open_model_template
    grab "$work/model.png"
    click "${model_new_rule[@]}"
    wait_for 10 "the rule's box" eval '[ "$(grab "$work/created.png"; changed_pixels "$work/model.png" "$work/created.png" "$model_view")" -gt 300 ]'
    settle
    grab "$work/created.png"
    local w h bx by
    read -r w h bx by < <(convert "$work/model.png" "$work/created.png" -compose difference -composite \
        -crop "$model_view" +repage -colorspace Gray -threshold 5% -trim -format '%w %h %X %Y' info:)
    local view_x=${model_view#*+} view_y=${model_view##*+}
    view_x=${view_x%%+*}
    double_click $((view_x + bx + w / 2)) $((view_y + by + h / 2))
    wait_dialog "Rule - condition"
    settle
    local x y
    read -r x y < <(page_origin "$rule_condition_page")
    click $((x + rule_variable_row[0])) $((y + rule_variable_row[1]))
    settle
    shot variable-picked
    key Return
    wait_for 10 "Enter to end the rule editor" window_gone "$rule_condition_page"
    window_exists "$message_box" && fail "Enter brought a message"
    settle
    shot closed
    save_as "Rule by Enter"
    local saved="$user_docs/Rule by Enter.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/rule.txt"
    grep -Eq '^rule If y,? +make ' "$work/rule.txt" ||
        fail "the saved rule is not the condition y alone: $(grep '^rule' "$work/rule.txt" | head -c 300)"
    end_program
}
