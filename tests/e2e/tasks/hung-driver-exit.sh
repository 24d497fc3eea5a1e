# A driver that hangs in its shut-down does not hold the end of the program: installed with
# the scripted driver and its interface chosen, the driver answers everything but the
# shut-down. The program starts without a word about it, and ends when asked (File > Exit,
# then SIGTERM) within the shut-down's limit; with nobody left to read a box, its output
# names the driver it gave up.
ended_naming_driver() {
    grep -qF "uPEXa: $(given_up_text "2 seconds")" "$work/program.log" ||
        fail "the program's output does not say that the driver was given up at the end"
}

path_task_hung_driver_exit() {
    install_with_scripted_driver
    UPEX_SCRIPTED_DRIVER_HANG=134 start_program
    wait_chooser
    message_shown && fail "a driver that answers was given up: $(message_text)"
    still_answering 134
    exit_from_menu
    ended_naming_driver

    UPEX_SCRIPTED_DRIVER_HANG=134 start_program
    wait_chooser
    still_answering 134-term
    end_program
    ended_naming_driver
}
