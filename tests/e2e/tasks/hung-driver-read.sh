# A driver that stops answering during a recording does not hold the program: installed with
# the scripted driver and its interface chosen, a new document in Sensing mode starts a
# recording, and the driver hangs for good in its first timed read. Within seconds the
# program says which driver it gave up and that the link is lost, goes on answering (a menu
# opens and closes), no longer offers Start, and ends when the system asks, without a
# question: the run recorded nothing to save.
path_task_hung_driver_read() {
    install_with_scripted_driver
    UPEX_SCRIPTED_DRIVER_HANG=118 start_program
    wait_chooser
    scripted_sensing_document
    menu l s
    wait_for 20 "the message that the driver was given up" message_shown
    shot given-up-118
    local text
    text=$(message_text)
    log "the message: $text"
    [ "$text" = "$(given_up_text "1 second")" ] || fail "the message does not name the driver given up: $text"
    answer_message Return
    wait_for 10 "the message that the link is lost" message_shown
    text=$(message_text)
    log "then: $text"
    [ "$text" = "The link to the interface has been lost." ] || fail "a lost link was not told: $text"
    answer_message Return
    settle
    message_shown && fail "another message came after the driver was given up: $(message_text)"

    focus "$main_title"
    key alt+l
    wait_for 5 "the Logging menu" menu_open
    settle
    shot answering-118
    key Escape
    wait_for 5 "the Logging menu to close" eval '! menu_open'
    # The interface is no longer there: Start is not offered (its key leaves the menu open)
    # and says nothing.
    menu l s
    settle
    shot start-not-offered
    menu_open || fail "Start was offered with the driver given up"
    message_shown && fail "Start with the driver given up said: $(message_text)"
    key Escape
    wait_for 5 "the Logging menu to close" eval '! menu_open'

    kill -TERM "$program_pid" 2>/dev/null
    wait_for 20 "the program to end" eval '! program_running || window_exists "$message_box"'
    program_running && fail "the program asked before it ended: $(message_text)"
    wait "$program_pid"
    local status=$?
    program_pid=
    [ $status = 0 ] || fail "the program ended with status $status"
}
