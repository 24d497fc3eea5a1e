# The system's request to end the program (SIGTERM, a session that logs out) is never lost
# to a message that only tells something: the program ends, asking nothing, while the message
# that a hung driver was given up is up; when the request came during the wait that led to
# that message; and, installed without any driver, while the message that the interface's
# driver is not installed is up. Nobody answers a message on the way.

# Sends the request and waits for the program to end by itself, with status 0.
ends_when_asked_with_message_up() {
    kill -TERM "$program_pid" 2>/dev/null
    local deadline=$((SECONDS + 20))
    while program_running && [ $SECONDS -le $deadline ]; do
        sleep 0.1
    done
    if program_running; then
        shot "still-running-$1"
        fail "the program still ran 20 s after it was asked to end ($1), showing: $(message_text)"
    fi
    wait "$program_pid"
    local status=$?
    program_pid=
    [ $status = 0 ] || fail "the program ended with status $status ($1)"
}

# start_hanging <hang> [<variable>=<value>...]: the installed program with the scripted driver
# hanging so, started as a user starts it.
start_hanging() {
    local hang=$1
    shift
    install_with_scripted_driver
    env UPEX_SCRIPTED_DRIVER_HANG="$hang" "$@" QT_QPA_PLATFORM=xcb "$program" > "$work/program.log" 2>&1 &
    program_pid=$!
}

path_task_terminate_with_notice() {
    # The driver hangs in its first link poll; after a second the program says so.
    start_hanging 115
    wait_for 40 "the message that the driver was given up" message_shown
    [ "$(message_text)" = "$(given_up_text "1 second")" ] || fail "not the message wanted: $(message_text)"
    shot given-up
    ends_when_asked_with_message_up "the given-up driver's message"

    # The driver hangs in its handshake at the start: the request comes while the program
    # waits for it, before any message.
    rm -f "$work/hanging"
    start_hanging 103 UPEX_SCRIPTED_DRIVER_HANG_MARK="$work/hanging"
    wait_for 40 "the driver to hang in its handshake" file_exists_at "$work/hanging"
    message_shown && fail "a message came before the wait ended: $(message_text)"
    ends_when_asked_with_message_up "during the wait for the driver"

    # No driver installed at all, and a fresh profile asking for the example interface.
    install_with_scripted_driver
    rm -rf "$work/installed/share/uPEXa/Drivers/"* "$XDG_CONFIG_HOME/Tallowmere"
    QT_QPA_PLATFORM=xcb "$program" > "$work/program.log" 2>&1 &
    program_pid=$!
    wait_for 40 "the message that the driver is missing" message_shown
    [ "$(message_text)" = "The driver for 'None' is not installed." ] ||
        fail "not the message wanted: $(message_text)"
    shot driver-missing
    ends_when_asked_with_message_up "the missing driver's message"
}

file_exists_at() {
    [ -e "$1" ]
}
