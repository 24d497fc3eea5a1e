# Task: ask for help on a desktop without a browser. F1 hands the help page to the desktop's
# opener (xdg-open), which finds no program for it and ends in failure; the program says so
# in a message box naming the page's file, so that it can be opened by hand. The box comes
# from the opener's end, not from a missing opener: xdg-open is there and says it failed.

path_task_help_without_browser() {
    command -v xdg-open >/dev/null || fail "xdg-open is missing (scripts/install-deps.sh installs it)"
    local page
    page="$(cd "$(dirname "$program")/../share/uPEXa/Help" && pwd)/index.html"
    [ -f "$page" ] || fail "the help contents page is not installed: $page"
    # The task's own proof that this desktop has no browser: the opener fails on the page.
    if BROWSER= xdg-open "$page" >/dev/null 2>&1; then
        fail "this desktop opened the page: the task needs one without a browser"
    fi
    open_sensing_template
    focus "$main_title"
    key F1
    wait_for 20 "the message that the help page could not be opened" window_exists "$message_box"
    settle
    shot help-not-opened
    focus "$message_box"
    key Return
    wait_for 10 "the message to close" window_gone "$message_box"
    end_program
}
