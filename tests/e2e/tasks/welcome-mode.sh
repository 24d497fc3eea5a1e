# The status bar's Mode pane follows the document the welcome wizard makes: over the Model
# template (the pane reads "Modelling"), Help > Welcome..., "Collecting data" and "Logging data
# from sensors" make a new sensing document, and the pane reads "Sensing" while that page
# shows and after the wizard is closed. The pane is compared, pixel for pixel, with the pane
# of the Sensing template opened first.

# The Mode pane at the right end of the status bar.
status_mode_pane=92x16+1162+1005

grab_mode_pane() {
    grab "$work/screen.png"
    convert "$work/screen.png" -crop "$status_mode_pane" +repage "$work/$1.png"
}

same_mode_pane() {
    grab_mode_pane now
    [ "$(changed_pixels "$work/$1.png" "$work/now.png" "${status_mode_pane%%+*}+0+0")" = 0 ]
}

path_task_welcome_mode() {
    open_sensing_template
    grab_mode_pane sensing
    plain_region "$work/sensing.png" "${status_mode_pane%%+*}+0+0" && fail "the Mode pane shows nothing"

    focus "$main_title"
    key ctrl+o
    wait_for 10 "the chooser" window_exists "$chooser_title"
    show_new_tab
    double_click $(chooser_cell "$template_model")
    wait_for 20 "the model template" eval '! window_exists "$chooser_title"'
    settle
    shot modelling
    grab_mode_pane modelling
    same_mode_pane sensing && fail "the Mode pane of the model template reads as the Sensing template's"

    menu h w
    wait_for 10 "the welcome page" window_exists "$welcome_page"
    settle
    local x y
    read -r x y < <(page_origin "$welcome_page")
    click $((x + welcome_collecting_button[0])) $((y + welcome_collecting_button[1]))
    wait_for 10 "the collecting page" window_exists "$collecting_page"
    settle
    read -r x y < <(page_origin "$collecting_page")
    click $((x + welcome_logging_button[0])) $((y + welcome_logging_button[1]))
    wait_for 15 "the logging page's sensors on their channels' colours" sensor_boxes_coloured 150
    settle
    shot logging-page
    same_mode_pane sensing || fail "the Mode pane does not read Sensing while the logging page shows"
    focus "$collecting_page"
    key Escape
    wait_for 10 "the wizard to end" window_gone "$collecting_page"
    settle
    shot closed
    same_mode_pane sensing || fail "the Mode pane does not read Sensing after the wizard made a sensing document"
    end_program
}
