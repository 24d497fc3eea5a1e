#!/usr/bin/env bash
# Starts the built program on a virtual display with a fresh profile, waits (bounded) for its
# main window, checks that the screen shows something, asks it to close as the system does
# and checks that it ended cleanly and wrote its start-up profile.
#   program-start.sh <program> [document]
# With UPEX_SHOT_TO set the picture of the screen is kept there. UPEX_START_DISMISS=1 closes
# the first dialog (the chooser) before the picture, which then shows the new document in the
# main window; UPEX_START_ACTIONS then acts as a user, one action a second: "key:<xdotool key
# name>" presses a key, "click:<x>,<y>" clicks at that point of the screen, "rclick:<x>,<y>"
# clicks there with the right button, "dclick:<x>,<y>" double-clicks there and "move:<x>,<y>"
# rests the pointer there. UPEX_START_PROFILE is written as the profile before the start
# (printf escapes, such as \n, are taken).
# Exits 77 (skipped) when the virtual display is missing outside CI.
set -euo pipefail
program=$1
document=${2:-}
for tool in Xvfb xwininfo xdotool import identify; do
    if ! command -v "$tool" >/dev/null; then
        echo "program-start: $tool is missing"
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
if [ -n "${UPEX_START_PROFILE:-}" ]; then
    mkdir -p "$XDG_CONFIG_HOME/Tallowmere"
    printf '%b' "$UPEX_START_PROFILE" > "$XDG_CONFIG_HOME/Tallowmere/uPEXa.ini"
fi
export UPEX_START_DISMISS=${UPEX_START_DISMISS:-0} UPEX_START_ACTIONS=${UPEX_START_ACTIONS:-}
export UPEX_START_PROGRAM=$program UPEX_START_DOCUMENT=$document UPEX_START_SHOT=$home/screen.png

bash "$(dirname "$0")/../../scripts/with-display.sh" 1280x1024 -- bash -c '
    set -u
    if [ -n "$UPEX_START_DOCUMENT" ]; then
        QT_QPA_PLATFORM=xcb "$UPEX_START_PROGRAM" "$UPEX_START_DOCUMENT" &
    else
        QT_QPA_PLATFORM=xcb "$UPEX_START_PROGRAM" &
    fi
    pid=$!
    shown=0
    for _ in $(seq 1 300); do
        if xwininfo -root -tree 2>/dev/null | grep -q "Vexlora Analysis"; then shown=1; break; fi
        kill -0 $pid 2>/dev/null || break
        sleep 0.2
    done
    if [ $shown = 0 ]; then
        echo "program-start: no main window within a minute"
        kill -KILL $pid 2>/dev/null
        exit 1
    fi
    # Give the first paint of every window a moment before the picture is taken.
    sleep 2
    if [ "$UPEX_START_DISMISS" = 1 ]; then
        xdotool key Escape
        sleep 2
    fi
    for action in $UPEX_START_ACTIONS; do
        case $action in
        key:*) xdotool key "${action#key:}" ;;
        click:*) xdotool mousemove $(echo "${action#click:}" | tr , " ") click 1 ;;
        move:*) xdotool mousemove $(echo "${action#move:}" | tr , " ") ;;
        rclick:*) xdotool mousemove $(echo "${action#rclick:}" | tr , " ") click 3 ;;
        dclick:*) xdotool mousemove $(echo "${action#dclick:}" | tr , " ") click --repeat 2 --delay 80 1 ;;
        esac
        sleep 1
    done
    import -window root "$UPEX_START_SHOT"
    # Asked to close, the program cancels the open dialog (the chooser) and closes its main
    # window; a document the actions changed brings the question whether to keep it: the
    # answer is No. Asking again while the question stands changes nothing.
    for _ in $(seq 1 100); do
        kill -0 $pid 2>/dev/null || break
        kill -TERM $pid 2>/dev/null
        sleep 0.3
        xdotool key alt+n 2>/dev/null
    done
    if kill -0 $pid 2>/dev/null; then
        echo "program-start: still running half a minute after being asked to close"
        kill -KILL $pid
        exit 1
    fi
    wait $pid
    status=$?
    if [ $status != 0 ]; then echo "program-start: exit status $status"; exit 1; fi
'

colours=$(identify -format '%k' "$UPEX_START_SHOT")
if [ "$colours" -lt 8 ]; then
    echo "program-start: the screen is blank ($colours colours)"
    exit 1
fi
profile=$XDG_CONFIG_HOME/Tallowmere/uPEXa.ini
for section in Interface Startup Document; do
    if ! grep -q "^\[$section\]" "$profile" 2>/dev/null; then
        echo "program-start: the profile lacks [$section]"
        cat "$profile" 2>/dev/null || true
        exit 1
    fi
done
if [ -n "${UPEX_SHOT_TO:-}" ]; then cp "$UPEX_START_SHOT" "$UPEX_SHOT_TO"; fi
echo "program-start: started, showed $colours colours, closed cleanly"
