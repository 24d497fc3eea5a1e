# A driver that answers every question without end does not hold the program. Installed with
# the scripted driver and its interface chosen: a driver describing an interface type at
# every index and a new port at every index lets the program start within seconds, saying
# once that the driver failed; one that gives a full reading at every timed read, however
# fast it is asked, has a recording in Sensing mode end at once as a lost link. Each time the
# program goes on answering and ends when asked.
flood_driver_text="The driver of the interface failed."

path_task_flood_driver() {
    install_with_scripted_driver
    UPEX_SCRIPTED_DRIVER_FLOOD=104,105 QT_QPA_PLATFORM=xcb "$program" > "$work/program.log" 2>&1 &
    program_pid=$!
    wait_for 40 "the message that the driver failed" message_shown
    shot lists-without-end
    local text
    text=$(message_text)
    log "the message: $text"
    [ "$text" = "$flood_driver_text" ] || fail "the start did not say that the driver failed: $text"
    answer_message Return
    chooser_alone "at the start"
    still_answering lists
    exit_from_menu

    install_with_scripted_driver
    UPEX_SCRIPTED_DRIVER_FLOOD=118 start_program
    wait_chooser
    message_shown && fail "a driver whose reads flood was told of at the start: $(message_text)"
    scripted_sensing_document
    menu l s
    wait_for 20 "the message that the link is lost" message_shown
    shot reads-without-end
    text=$(message_text)
    log "the message: $text"
    [ "$text" = "The link to the interface has been lost." ] || fail "the flood of readings was not told as a lost link: $text"
    answer_message Return
    settle
    message_shown && fail "another message came after the lost link: $(message_text)"
    focus "$main_title"
    key alt+l
    wait_for 5 "the Logging menu" menu_open
    settle
    shot answering-reads
    key Escape
    wait_for 5 "the Logging menu to close" eval '! menu_open'
    end_program_discarding
}
