# A driver that stops answering its link poll does not hold the program: installed with the
# scripted driver and its interface chosen, the driver opens, then hangs in the poll of the
# first tick, for good or for 2 s at every poll. Within seconds the program says which driver
# it gave up, goes on answering (the chooser, a menu) and ends when asked: by the system
# (SIGTERM) after a hang for good, by File > Exit after the slow polls.
path_task_hung_driver_poll() {
    start_given_up 115 "1 second"
    still_answering 115
    end_program

    start_given_up 115:2000 "1 second"
    still_answering 115-2000
    exit_from_menu
}
