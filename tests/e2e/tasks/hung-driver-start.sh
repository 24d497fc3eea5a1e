# A driver that hangs while the program starts does not hold the start: installed with the
# scripted driver and its interface chosen, the driver hangs for good in its handshake, or
# in the open of its interface. After 5 s the program says which driver it gave up (and, for
# the open, that the link failed), and nothing more: it goes on to its chooser, answers its
# user and ends when asked (File > Exit, SIGTERM).
path_task_hung_driver_start() {
    start_given_up 103 "5 seconds"
    still_answering 103
    exit_from_menu

    start_given_up 106 "5 seconds" "Sorry! Could not link to the interface."
    still_answering 106
    end_program
}
