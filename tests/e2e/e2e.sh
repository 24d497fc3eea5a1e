#!/usr/bin/env bash
# A user's path through the running program, end to end:
#   e2e.sh <path> <program> <document reader> <screenshot folder>
# It starts the built program on a virtual display of 1280 x 1024 with a fresh home and XDG
# folders and acts only as a user can: keys, typing and mouse clicks through xdotool on the
# program's real windows. It judges only what a user gets: window titles, the pixels of the
# screen, and the files the program wrote (a saved document is read back by the program's
# own document code in a process of its own, e2e-read-document). Every wait polls and gives
# up after a bound; the program is ended by its process id. The pictures of the path go to
# the screenshot folder as <path>-<step>.png.
#
# The paths are the functions path_<name> below. A path that cannot go on because a dialog
# of the program is missing fails with "missing dialog: <name>". Such paths are listed in
# tests/e2e/expected-failures with the dialog they wait for: there the run passes only when
# the path stops at exactly that dialog, and fails as soon as the path passes, so that the
# list is kept true. Exits 77 (skipped) when the virtual display is missing outside CI.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
path_name=$1
program=$2
reader=$3
shots=$4

# --- run on a virtual display of our own ------------------------------------------------------

if [ -z "${UPEX_E2E_DISPLAY:-}" ]; then
    for tool in Xvfb xdotool xwininfo import convert compare; do
        if ! command -v "$tool" >/dev/null; then
            echo "e2e: $tool is missing"
            [ -n "${CI:-}" ] && exit 1
            exit 77
        fi
    done
    # The server picks its own display number, so paths run side by side never share one.
    exec bash "$(dirname "$0")/../../scripts/with-display.sh" 1280x1024 -- \
        env UPEX_E2E_DISPLAY=1 bash "$0" "$@"
fi

work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
mkdir -p "$shots"
rm -f "$shots/$path_name"-*.png
# The user's documents folder the program makes on a fresh profile.
user_docs="$HOME/Documents/uPEX Marblet files"

program_pid=
step=0

log() { echo "e2e[$path_name]: $*"; }

# Ends the path: "missing dialog: <name>" for a dialog that is not there, anything else for
# a fault. The outcome file tells the runner below which it was.
fail() {
    log "FAILED: $*"
    echo "$*" > "$work/outcome"
    # What the program said on its way out tells a failure on a distant machine apart.
    if [ -s "$work/program.log" ]; then
        tail -n 20 "$work/program.log" | sed 's/^/  program: /' >&2 || true
    fi
    shot failure
    exit 1
}

missing_dialog() {
    fail "missing dialog: $1${2:+ ($2)}"
}

# --- the program -------------------------------------------------------------------------------

start_program() {
    QT_QPA_PLATFORM=xcb "$program" "$@" > "$work/program.log" 2>&1 &
    program_pid=$!
    wait_for 60 "the main window" main_window_shown
}

program_running() {
    [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null
}

# Asks the program to close as the system does and waits for it to end; a question it asks
# then is a fault unless the caller expects it.
end_program() {
    program_running || return 0
    kill -TERM "$program_pid" 2>/dev/null
    local deadline=$((SECONDS + 20))
    while program_running && [ $SECONDS -le $deadline ]; do
        if window_exists "$message_box"; then
            shot "question-at-exit"
            fail "the program asked a question when it was closed"
        fi
        sleep 0.1
    done
    program_running && fail "the program did not end within 20 s of being asked to close"
    wait "$program_pid"
    local status=$?
    program_pid=
    [ $status = 0 ] || fail "the program ended with status $status"
}

# Asks the program to close and answers its save question with a key ("alt+n" for No,
# "alt+y" for Yes, "Escape" for Cancel); the program must ask.
close_program_answering() {
    kill -TERM "$program_pid" 2>/dev/null
    wait_for 20 "the save question" window_exists "$message_box"
    shot save-question
    focus "$message_box"
    key "$1"
}

stop_program() {
    if program_running; then
        kill -KILL "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    if [ -s "$work/program.log" ] && [ ! -f "$work/passed" ]; then
        log "the program's own output:"
        tail -n 20 "$work/program.log"
    fi
}

# --- waiting -----------------------------------------------------------------------------------

# wait_for <seconds> <what> <command...>: polls the command every tenth of a second until it
# succeeds, and fails the path once the seconds have passed.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    while [ $SECONDS -le $deadline ]; do
        "$@" && return 0
        if ! program_running; then
            # It may have ended while the condition was being looked at: one more look.
            "$@" && return 0
            fail "the program ended while waiting for $what"
        fi
        sleep 0.1
    done
    fail "waited $limit s in vain for $what"
}

# wait_for_quietly <seconds> <command...>: the same, answering whether it came.
wait_for_quietly() {
    local deadline=$((SECONDS + $1))
    shift
    while [ $SECONDS -le $deadline ]; do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# --- windows -----------------------------------------------------------------------------------

# The main window's title is the program's name and the document's: "Vexlora Analysis - x".
main_title='^Vexlora Analysis - '
chooser_title='^Vexlora Analysis - Open$'
# A message box is captioned with the program's name alone.
message_box='^Vexlora Analysis$'

# A message box is told from the main window by its role, not by its caption alone: the main
# window wears the bare caption too while a document is closed and the next one opens, and on
# a busy machine a poll meets that moment.
window_id() {
    if [ "$1" = "$message_box" ]; then
        message_box_id
        return 0
    fi
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

window_exists() {
    [ -n "$(window_id "$1")" ]
}

window_gone() {
    ! window_exists "$1"
}

# An open menu is a window of the program named with the program's bare name; xdotool's
# search does not see such pop-up windows, xwininfo does.
menu_open() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '/"uPEXa": \("uPEXa" "uPEXa"\)/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
    done
    return 1
}

main_window_shown() {
    window_exists "$main_title"
}

# The title of the program's main window.
main_window_title() {
    local id
    id=$(xdotool search --name "$main_title" 2>/dev/null | head -n 1)
    [ -n "$id" ] && xdotool getwindowname "$id"
}

title_matches() {
    main_window_title | grep -Eq "$1"
}

focus() {
    # A search that meets a window going away mid-way finds nothing: asked again for a while.
    local id tries=0
    id=$(window_id "$1")
    while [ -z "$id" ] && [ $tries -lt 25 ]; do
        sleep 0.2
        tries=$((tries + 1))
        id=$(window_id "$1")
    done
    [ -n "$id" ] || fail "no window \"$1\" to type into"
    xdotool windowfocus --sync "$id"
}

# --- acting as a user --------------------------------------------------------------------------

key() {
    xdotool key --delay 40 "$@"
}

type_text() {
    xdotool type --delay 20 "$1"
}

click() {
    xdotool mousemove --sync "$1" "$2" click 1
}

double_click() {
    xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1
}

# click_in_window <title> <x> <y>: a click at the point of the window titled so, counted from
# its top left corner (the tool windows open where the mouse is, so only this stays put).
click_in_window() {
    local geometry x y
    geometry=$(xdotool getwindowgeometry "$(window_id "$1")")
    x=$(echo "$geometry" | awk '/Position/ { split($2, p, ","); print p[1] }')
    y=$(echo "$geometry" | awk '/Position/ { split($2, p, ","); print p[2] }')
    [ -n "$x" ] && [ -n "$y" ] || fail "no window \"$1\" to click in"
    click $((x + $2)) $((y + $3))
}

# menu <menu letter> <item keys...>: opens a menu of the main window by its access key and
# presses the item's keys ("Return" after a letter that two items share).
menu() {
    local letter=$1
    shift
    focus "$main_title"
    key "alt+$letter"
    wait_for 5 "the menu alt+$letter" menu_open
    key "$@"
}

# --- pictures ----------------------------------------------------------------------------------

# shot <name>: the whole screen, kept for a person to look at.
shot() {
    step=$((step + 1))
    local file
    file=$(printf '%s/%s-%02d-%s.png' "$shots" "$path_name" "$step" "$1")
    import -window root "$file" 2>/dev/null
    last_shot=$file
}

# grab <file>: the screen now, for measuring.
grab() {
    import -window root "$1" 2>/dev/null
}

# Pixels of a region (WxH+X+Y) whose colour is strong (saturation above 40 %): traces,
# bars and coloured figures, where the program's frames, grids and text are grey.
coloured_pixels() {
    convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate +channel -threshold 40% \
        -format '%[fx:round(mean*w*h)]' info:
}

# Pixels of a region that are not white (the thumbnails' pale pictures included).
inked_pixels() {
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold 97% -negate -format '%[fx:round(mean*w*h)]' \
        info:
}

# Whether a region is of one colour: nothing is drawn there. A region of exactly one colour
# has no standard deviation at all (not a number), so its extremes are compared too.
plain_region() {
    [ "$(convert "$1" -crop "$2" +repage -colorspace Gray \
        -format '%[fx:standard_deviation < 0.005 || maxima == minima]' info:)" = 1 ]
}

# Pixels of a region that differ between two pictures.
changed_pixels() {
    compare -metric AE -fuzz 3% "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1
}

# Waits until the screen stops changing (two pictures a fifth of a second apart agree, but
# for a text caret's blink: a caret is at most a few dozen pixels), so that a picture shows
# what the program settled on. The limit is generous: on a machine of two cores that also runs
# other tests, the chooser's pictures and the desktop's cache tools at the first idle pass can
# keep the screen busy for well over ten seconds after a start, and a screen that never
# settles fails all the same.
settle() {
    local limit=${1:-30}
    local deadline=$((SECONDS + limit))
    grab "$work/settle-a.png"
    while [ $SECONDS -le $deadline ]; do
        sleep 0.2
        grab "$work/settle-b.png"
        if [ "$(changed_pixels "$work/settle-a.png" "$work/settle-b.png" 1280x1024+0+0)" -le 64 ]; then
            return 0
        fi
        mv "$work/settle-b.png" "$work/settle-a.png"
    done
    fail "the screen did not settle within $limit s"
}

# --- the chooser -------------------------------------------------------------------------------
#
# The chooser fills the screen. Its tabs start at the top left ("My Documents", then "New",
# then the sample folders); its grid shows three cells a row, each 293 pixels wide and 200
# high, sorted by name. The places below are those of the program's fonts on 1280 x 1024.
chooser_tab_user=(60 23)
chooser_tab_new=(142 23)
chooser_grid=1090x900+25+40

# The centre of cell <n> of the grid.
chooser_cell() {
    local n=$1
    echo $((167 + (n % 3) * 293)) $((130 + (n / 3) * 200))
}

# The region of cell <n>'s picture.
chooser_cell_region() {
    local n=$1
    echo "200x160+$((67 + (n % 3) * 293))+$((50 + (n / 3) * 200))"
}

# The New folder's documents in the grid's order.
template_model=0
template_scope=1
template_sensing=2
template_snapshot=3
template_timing=4
template_count=5

# At start the about box shows over the chooser for a few seconds.
wait_chooser() {
    wait_for 30 "the chooser" window_exists "$chooser_title"
    wait_for 10 "the about box over the chooser to go" window_gone '^About Vexlora Analysis$'
}

# show_chooser_tab <x> <y> <cell> <what>: clicks the chooser's tab at x,y until its cell
# <cell> shows a picture. A click that comes while the chooser is still settling (just shown,
# or its about box just gone) is lost on a busy machine; clicking the tab shown is harmless.
show_chooser_tab() {
    local tab_x=$1 tab_y=$2 tab_cell=$3
    wait_for 30 "$4" eval 'click "$tab_x" "$tab_y"; wait_for_quietly 3 cell_has_picture "$tab_cell"'
}

# Shows the chooser's New tab and waits for its pictures.
show_new_tab() {
    show_chooser_tab "${chooser_tab_new[@]}" $((template_count - 1)) "the New templates' pictures"
    settle
}

cell_has_picture() {
    grab "$work/cell.png"
    [ "$(inked_pixels "$work/cell.png" "$(chooser_cell_region "$1")")" -gt 1500 ]
}

# Opens template <n> of the New tab with a double click and waits for it to become the
# open document: a new, untitled document named as File New names one.
open_template() {
    double_click $(chooser_cell "$1")
    wait_for 20 "the template to open" window_gone "$chooser_title"
    wait_for 20 "an untitled document" title_matches '^Vexlora Analysis - uMerova[0-9]+$'
}

# A fresh start with the Model template of the New tab open and its Model window shown (View >
# Model), its boxes drawn in $model_view; the window as it stood then is in $work/before.png
# and $work/model.png.
open_model_template() {
    start_program
    wait_chooser
    show_new_tab
    open_template "$template_model"
    settle
    grab "$work/before.png"
    menu v m
    wait_for 10 "the Model window" eval '[ "$(grab "$work/model.png"; changed_pixels "$work/before.png" "$work/model.png" "$model_view")" -gt 5000 ]'
    settle
}

# --- the sensing template ----------------------------------------------------------------------
#
# The Sensing template tiles its Graph window over the main window; the Digits bar runs
# along the bottom, the Bars bar down the right, and the control panel's read-outs stand on
# the left.
graph_plot=900x600+200+130
digits_bar=1150x70+125+925
bars_bar=95x780+1180+90
panel_readouts=75x55+30+118

# A fresh start with the Sensing template of the New tab open, ready to record.
open_sensing_template() {
    start_program
    wait_chooser
    show_new_tab
    open_template "$template_sensing"
    settle
}

trace_drawn() {
    grab "$work/trace.png"
    [ "$(coloured_pixels "$work/trace.png" "$graph_plot")" -gt 300 ]
}

# The read-outs differ from those of the picture given: the values are live.
readouts_changed() {
    grab "$work/readouts.png"
    [ "$(changed_pixels "$1" "$work/readouts.png" "$digits_bar")" -gt 0 ] &&
        [ "$(changed_pixels "$1" "$work/readouts.png" "$panel_readouts")" -gt 0 ]
}

# Nothing in the Graph and the Digits moves for half a second.
recording_still() {
    grab "$work/still-a.png"
    sleep 0.5
    grab "$work/still-b.png"
    [ "$(changed_pixels "$work/still-a.png" "$work/still-b.png" "$graph_plot")" = 0 ] &&
        [ "$(changed_pixels "$work/still-a.png" "$work/still-b.png" "$digits_bar")" = 0 ]
}

# Logging > Start on the open Sensing template: the example interface's readings arrive.
start_recording() {
    grab "$work/before.png"
    [ "$(coloured_pixels "$work/before.png" "$graph_plot")" = 0 ] || fail "the Graph shows a trace before Start"
    menu l s
    wait_for 15 "a trace in the Graph window after Start" trace_drawn
}

# Logging > Stop, and the recording stands still.
stop_recording() {
    menu l t
    # A run that has ended by itself (the template's ten seconds are up on a slow machine) has
    # Stop greyed, and the key leaves the Logging menu open over the windows.
    if ! wait_for_quietly 3 eval '! menu_open'; then
        key Escape
        wait_for 5 "the Logging menu to close" eval '! menu_open'
    fi
    # The Start button's green arrow coming back is the program's own word that the run is
    # over; a pause in what the windows draw is no sign of it on a busy machine, where the
    # last readings may still be on their way after two still pictures.
    wait_for 15 "the Start button after Stop" eval '[ "$(grab "$work/stopped-button.png"; changed_pixels "$work/before.png" "$work/stopped-button.png" "$start_button")" = 0 ]'
    wait_for 10 "the recording to stop" recording_still
}

# --- a hostile driver --------------------------------------------------------------------------

# The program installed with the tests' scripted driver in its Drivers folder beside the example
# driver, the profile choosing the scripted interface (87). The driver hangs in the command that
# UPEX_SCRIPTED_DRIVER_HANG names ("<command>" for good, "<command>:<ms>" for that long at
# every call). Each call installs afresh from the built program.
install_with_scripted_driver() {
    local built prefix
    built_program=${built_program:-$program}
    built=$(cd "$(dirname "$built_program")/.." && pwd)
    prefix=$work/installed
    rm -rf "$prefix"
    mkdir -p "$prefix/bin" "$prefix/share"
    cp "$built_program" "$prefix/bin/"
    ln -s "$built/lib" "$prefix/lib"
    cp -r "$built/share/uPEXa" "$prefix/share/uPEXa"
    cp -r "$built/share/uPEXa-tests/Drivers/ScriptedDriver" "$prefix/share/uPEXa/Drivers/ScriptedDriver"
    program=$prefix/bin/$(basename "$built_program")
    rm -rf "$XDG_CONFIG_HOME/Tallowmere"
    mkdir -p "$XDG_CONFIG_HOME/Tallowmere"
    printf '[Interface]\nID=87\nName=Scripted\n' > "$XDG_CONFIG_HOME/Tallowmere/uPEXa.ini"
}

# The message box on the screen, if one is: a window captioned with the program's name whose
# role (what the box says) is set; the main window wears that caption for a moment at start.
message_box_id() {
    local id
    for id in $(xdotool search --onlyvisible --name "$message_box" 2>/dev/null); do
        if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q '= "..'; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

message_shown() {
    message_box_id >/dev/null
}

# The text of the message box on the screen.
message_text() {
    local id
    id=$(message_box_id) || return 1
    xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/^WM_WINDOW_ROLE([A-Z_]*) = "\(.*\)"$/\1/p'
}

# Answers the message box on the screen with a key and waits for it to go.
answer_message() {
    local id
    id=$(message_box_id) || fail "no message to answer"
    xdotool windowfocus --sync "$id"
    key "$1"
    wait_for 10 "the message to go" eval "! xwininfo -id $id 2>/dev/null | grep -q IsViewable"
}

# The whole text of the message that gives up the scripted driver after <wait> ("1 second").
given_up_text() {
    echo "The interface driver 'ScriptedDriver.so' did not answer within $1, so the program no longer uses it. Choose an interface with Logging > Interface, or start the program again to try this one."
}

# start_given_up <hang> <wait> [<error>]: starts the installed program with its driver hanging
# so, and waits for the message that names the driver given up after <wait>; answers it, and
# the interface error of the command that was given up when one is told (<error>), and waits
# for the chooser to stand alone. Nothing else is said on the way.
start_given_up() {
    local hang=$1 wait=$2 error=${3:-} text
    install_with_scripted_driver
    UPEX_SCRIPTED_DRIVER_HANG=$hang QT_QPA_PLATFORM=xcb "$program" > "$work/program.log" 2>&1 &
    program_pid=$!
    wait_for 40 "the message that the driver was given up" message_shown
    shot "given-up-${hang/:/-ms-}"
    text=$(message_text)
    log "the message: $text"
    [ "$text" = "$(given_up_text "$wait")" ] || fail "the message does not name the driver given up after $wait: $text"
    answer_message Return
    if [ -n "$error" ]; then
        wait_for 10 "the interface error \"$error\"" message_shown
        text=$(message_text)
        log "then: $text"
        [ "$text" = "$error" ] || fail "\"$error\" was not told but: $text"
        answer_message Return
    fi
    chooser_alone "after the driver was given up"
}

# Waits for the chooser to stand alone at the start, failing on any message on the way
# (<when> says when it came).
chooser_alone() {
    wait_for 40 "the chooser" eval 'message_shown || window_exists "$chooser_title"'
    message_shown && fail "another message came $1: $(message_text)"
    wait_for 10 "the about box over the chooser to go" eval 'message_shown || window_gone "^About Vexlora Analysis\$"'
    message_shown && fail "another message came $1: $(message_text)"
    return 0
}

# From the chooser of a start with the scripted driver: the blank document behind it, in
# Sensing mode on the scripted interface, which says nothing.
scripted_sensing_document() {
    focus "$chooser_title"
    key Escape
    wait_for 10 "the chooser to close" window_gone "$chooser_title"
    menu l i Return
    settle
    message_shown && fail "Sensing mode on the scripted interface said: $(message_text)"
    return 0
}

# The program answers its user once a driver was given up: the chooser closes on a new
# document, a menu opens and closes, and no message comes again.
still_answering() {
    focus "$chooser_title"
    key Escape
    wait_for 10 "the chooser to close" window_gone "$chooser_title"
    wait_for 10 "an untitled document" title_matches '^Vexlora Analysis - uMerova[0-9]+$'
    focus "$main_title"
    key alt+l
    wait_for 5 "the Logging menu" menu_open
    settle
    shot "answering-$1"
    key Escape
    wait_for 5 "the Logging menu to close" eval '! menu_open'
    message_shown && fail "a message came after the driver was given up: $(message_text)"
    return 0
}

# File > Exit ends the program within a bounded time, asking nothing.
exit_from_menu() {
    menu f x
    wait_for 20 "the program to end after File > Exit" eval '! program_running'
    wait "$program_pid"
    local status=$?
    program_pid=
    [ $status = 0 ] || fail "the program ended with status $status"
}

# --- files -----------------------------------------------------------------------------------

# What the example interface plays on a fresh profile: its first example, "Cooling of hot
# water", from the recording beside the driver.
recording="$(dirname "$program")/../share/uPEXa/Drivers/Krevane/NULDEX/Data/Cooling.csv"
values() {
    python3 "$here/values.py" "$@"
}

file_exists() {
    [ -s "$1" ]
}

# read_document <file> <dump>: the program's own reader's account of a saved document.
read_document() {
    QT_QPA_PLATFORM=offscreen "$reader" "$1" > "$2" 2> "$work/reader.log" ||
        fail "the program's reader could not open $(basename "$1"): $(tail -n 3 "$work/reader.log")"
}

# read_analysis <file> <dump>: the same with what the Graph and its analysis tools were left
# showing (read by figures.py).
read_analysis() {
    QT_QPA_PLATFORM=offscreen "$reader" "$1" analysis > "$2" 2> "$work/reader.log" ||
        fail "the program's reader could not open $(basename "$1"): $(tail -n 3 "$work/reader.log")"
}

figures() {
    python3 "$here/figures.py" "$@"
}

# The number of items a dump holds.
dump_items() {
    awk '$1 == "items" { print $2 }' "$1"
}

# File > Save As to the name typed, into the folder the dialog starts in. The program's own
# Save as dialog (format and extent) comes first once it is built: its default, the
# program's own format, is taken.
save_as() {
    menu f a
    wait_for 10 "a Save As dialog" window_exists '^Save [Aa]s$'
    if [ "$(xdotool getwindowname "$(window_id '^Save [Aa]s$')")" = "Save as" ]; then
        shot save-options
        focus '^Save as$'
        key Return
        wait_for 10 "the file dialog after the Save as dialog" window_exists '^Save As$'
    fi
    shot save-dialog
    focus '^Save As$'
    key ctrl+a
    type_text "$1"
    key Return
    wait_for 30 "the file dialog to close" window_gone '^Save As$'
}

# The Model window's boxes a dump holds, one line each: kind and rectangle.
dump_boxes() {
    grep '^box ' "$1"
}

# --- the paths ---------------------------------------------------------------------------------

# 1. First start: the chooser's New tab lists the shipped templates, with their pictures,
#    and one of them opens as a new untitled document that closes without a question.
path_first_start() {
    start_program
    wait_chooser
    settle
    shot chooser
    grab "$work/first.png"
    [ "$(inked_pixels "$work/first.png" "$chooser_grid")" -lt 500 ] ||
        fail "a fresh profile's My Documents tab is not empty"
    # No tab after the sample folders that hold documents: the tab strip ends after the last
    # of them.
    plain_region "$work/first.png" 200x18+350+12 || fail "the chooser shows tabs for sample folders that hold nothing"

    show_new_tab
    shot new-tab
    grab "$work/new.png"
    local n
    for n in $(seq 0 $((template_count - 1))); do
        [ "$(inked_pixels "$work/new.png" "$(chooser_cell_region "$n")")" -gt 1500 ] ||
            fail "the New tab's cell $n shows no picture"
    done
    plain_region "$work/new.png" "$(chooser_cell_region "$template_count")" ||
        fail "the New tab shows more than the $template_count templates"

    open_template "$template_sensing"
    settle
    shot sensing-template
    # Nothing was changed: the program ends without asking to save.
    end_program
}

# 2. New sensing recording: the Sensing template, Start: the Graph draws the example
#    interface's readings within a few seconds, the control panel, Digits and Bars show live
#    values; Stop ends the recording and the data stay.
path_sensing_recording() {
    open_sensing_template
    shot before-start
    grab "$work/before.png"
    [ "$(coloured_pixels "$work/before.png" "$graph_plot")" = 0 ] || fail "the Graph shows a trace before Start"
    menu l s
    # The template records for ten seconds and the Digits and Bars empty when it ends: the
    # trace, the Digits and the Bars are looked at in one picture, so that a slow machine's
    # waits do not add up past the run's end.
    wait_for 15 "a trace, values in the Digits bar and bars in the Bars bar after Start" eval 'grab "$work/live.png"; [ "$(coloured_pixels "$work/live.png" "$graph_plot")" -gt 300 ] && [ "$(inked_pixels "$work/live.png" "$digits_bar")" -gt 500 ] && [ "$(coloured_pixels "$work/live.png" "$bars_bar")" -gt 500 ]'
    step=$((step + 1))
    cp "$work/live.png" "$(printf '%s/%s-%02d-%s.png' "$shots" "$path_name" "$step" recording)"
    [ "$(changed_pixels "$work/before.png" "$work/live.png" "$panel_readouts")" -gt 0 ] ||
        fail "the control panel shows no readings"
    wait_for 5 "the Digits and the control panel to follow the readings" readouts_changed "$work/live.png"
    stop_recording
    shot stopped
    grab "$work/stopped.png"
    [ "$(coloured_pixels "$work/stopped.png" "$graph_plot")" -gt 300 ] || fail "the trace went with Stop"
    # The recording is the user's: closing asks, and No leaves without saving.
    close_program_answering alt+n
    wait_for 20 "the program to end" eval '! program_running'
    program_pid=
}

# 2b. The same from File > New: the blank document behind the chooser, Logging > Sensing,
#    Start: the readings arrive in the control panel, Digits and Bars without a question.
path_new_sensing() {
    start_program
    wait_chooser
    focus "$chooser_title"
    key Escape
    wait_for 10 "the chooser to close" window_gone "$chooser_title"
    menu l i Return
    settle
    shot sensing-mode
    grab "$work/before.png"
    menu l s
    wait_for 15 "readings in the Digits bar" eval 'grab "$work/live.png"; [ "$(coloured_pixels "$work/live.png" "$digits_bar")" -gt 300 ]'
    window_exists "$message_box" && fail "Start on a fresh document asked a question"
    wait_for 5 "bars in the Bars bar" eval 'grab "$work/bars.png"; [ "$(coloured_pixels "$work/bars.png" "$bars_bar")" -gt 500 ]'
    wait_for 5 "the Digits and the control panel to follow the readings" readouts_changed "$work/live.png"
    shot recording
    stop_recording
    close_program_answering alt+n
    wait_for 20 "the program to end" eval '! program_running'
    program_pid=
}

# 3. Save and reopen: Save As puts the recording into the user's documents folder under the
#    name typed, with the program's extension; the document is closed and opened again from
#    File > Open's My Documents tab; what it holds is unchanged (both files read back by the
#    program's reader in a process of its own agree), and nothing is asked at the end.
path_save_reopen() {
    open_sensing_template
    start_recording
    stop_recording
    save_as "Cooling run"
    local saved="$user_docs/Cooling run.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    wait_for 10 "the title to name the saved file" title_matches '^Vexlora Analysis - Cooling run\.jsm$'
    settle
    shot saved
    read_document "$saved" "$work/saved.txt"
    [ "$(dump_items "$work/saved.txt")" -gt 10 ] || fail "the saved document holds too few items"
    # What was recorded is what the example interface played, through its sensors.
    values recording "$work/saved.txt" "$recording" 0.0001 > "$work/values.txt" ||
        fail "the saved readings are not the example recording's: $(head -n 2 "$work/values.txt")"

    # Closed: a new document replaces the saved one without a question.
    focus "$main_title"
    key ctrl+n
    wait_for 10 "a new document" title_matches '^Vexlora Analysis - uMerova[0-9]+$'
    window_exists "$message_box" && fail "a saved document asked to be saved"

    # Opened again from File > Open, the chooser's My Documents tab.
    focus "$main_title"
    key ctrl+o
    wait_for 10 "the chooser" window_exists "$chooser_title"
    show_chooser_tab "${chooser_tab_user[@]}" 0 "the saved document's picture"
    settle
    shot my-documents
    double_click $(chooser_cell 0)
    wait_for 20 "the saved document to open" title_matches '^Vexlora Analysis - Cooling run\.jsm$'
    settle
    shot reopened
    grab "$work/reopened.png"
    [ "$(coloured_pixels "$work/reopened.png" "$graph_plot")" -gt 300 ] || fail "the reopened Graph shows no trace"

    # What the program holds after reopening, saved as a copy, is what it saved.
    save_as "Cooling run again"
    local again="$user_docs/Cooling run again.jsm"
    wait_for 10 "$again" file_exists "$again"
    read_document "$again" "$work/again.txt"
    diff -q "$work/saved.txt" "$work/again.txt" >/dev/null ||
        fail "the reopened document differs from the saved one: $(diff "$work/saved.txt" "$work/again.txt" | head -c 300)"
    end_program
}

# 4. Export: File > Save As offers the formats of the program's Save as dialog; as CSV, the
#    file lands in the user's documents folder with its extension, and its values are what
#    the example interface played, to the precision the file was written with.
path_export() {
    open_sensing_template
    start_recording
    stop_recording
    menu f a
    wait_for 10 "a Save As dialog" window_exists '^Save [Aa]s$'
    if [ "$(xdotool getwindowname "$(window_id '^Save [Aa]s$')")" != "Save as" ]; then
        shot file-dialog-at-once
        missing_dialog "Save as" "File > Save As went straight to the file dialog, which offers no CSV"
    fi
    shot save-options
    # The dialog's CSV choice, then its Save... button. A marked letter clicks its button
    # only after the button has shown itself pressed: wait for that before Enter.
    focus '^Save as$'
    key alt+c
    settle
    key Return
    wait_for 10 "the file dialog for the CSV file" window_exists '^Save As$'
    shot csv-file-dialog
    focus '^Save As$'
    key ctrl+a
    type_text "Cooling export"
    key Return
    local exported="$user_docs/Cooling export.csv"
    wait_for 10 "$exported" file_exists "$exported"
    values csv "$exported" "$recording" > "$work/values.txt" ||
        fail "the exported values are not the example recording's: $(head -n 2 "$work/values.txt")"
    close_program_answering alt+n
    wait_for 20 "the program to end" eval '! program_running'
    program_pid=
}

# 5. Virtual logging of a shipped sample: Logging > Virtual Logging..., the chooser's first
#    sample, the duration dialog's default; the Graph grows while the replay runs and the
#    document ends with the sample's items.
# A trace in the Graph that holds less than three quarters of the one given: the replay has
# begun drawing what it cleared.
# The status bar's progress of a replay, shown while it runs.
replay_progress=240x14+860+1006
progress_shown() {
    grab "$work/progress.png"
    ! plain_region "$work/progress.png" "$replay_progress"
}

partial_trace() {
    grab "$work/trace.png"
    local count
    count=$(coloured_pixels "$work/trace.png" "$graph_plot")
    [ "$count" -gt 300 ] && [ "$count" -lt $(($1 * 3 / 4)) ]
}

path_virtual_logging() {
    start_program
    wait_chooser
    focus "$chooser_title"
    key Escape
    wait_for 10 "the chooser to close" window_gone "$chooser_title"
    menu l v
    wait_for 10 "the chooser of a file to replay" window_exists '^Select a data file'
    wait_for 15 "the samples' pictures" cell_has_picture 0
    settle
    shot choose-sample
    double_click $(chooser_cell 0)
    wait_dialog "Virtual logging from a file" 20
    shot duration
    # Behind the dialog the Graph shows the whole sample as opened; the replay starts again
    # from its first item.
    grab "$work/opened.png"
    local opened early
    opened=$(coloured_pixels "$work/opened.png" "$graph_plot")
    grab "$work/idle-progress.png"
    focus '^Virtual logging from a file$'
    # Twenty seconds rather than the five offered: long enough that a busy machine still sees
    # the trace part drawn, however slowly it takes its pictures.
    key Down Down Return
    wait_for 20 "the replay to begin" partial_trace "$opened"
    shot replaying
    early=$(coloured_pixels "$work/trace.png" "$graph_plot")
    wait_for 20 "the replay's progress in the status bar" progress_shown
    wait_for 90 "the replay to end" eval '! progress_shown'
    settle
    shot replayed
    grab "$work/late.png"
    [ "$(coloured_pixels "$work/late.png" "$graph_plot")" -gt "$early" ] || fail "the Graph did not grow during the replay"
    save_as "Replayed"
    local saved="$user_docs/Replayed.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/replayed.txt"
    read_document "$(dirname "$program")/../share/uPEXa/Samples/Data/Acid-base titration.jsm" "$work/sample.txt"
    [ "$(dump_items "$work/replayed.txt")" = "$(dump_items "$work/sample.txt")" ] ||
        fail "the replay ended with $(dump_items "$work/replayed.txt") items, the sample holds $(dump_items "$work/sample.txt")"
    end_program
}

# 6. Timing and modelling: the light-gate timing template starts against the example
#    interface (which plays no gate events) and stops cleanly; the model template runs its
#    one variable against the clock, and the saved file holds its formula's values.
# The control panel's Start button: its green arrow goes while a run is on. The region ends
# before the button beside it, which the panel shows next to Start once the interface allows
# a test, at a moment of its own.
start_button=47x18+2+336
path_timing_modelling() {
    start_program
    wait_chooser
    show_new_tab
    open_template "$template_timing"
    settle
    shot timing-template
    grab "$work/idle.png"
    menu l s
    wait_for 15 "the timing run to start" eval '[ "$(grab "$work/run.png"; changed_pixels "$work/idle.png" "$work/run.png" "$start_button")" -gt 0 ]'
    shot timing-running
    window_exists "$message_box" && fail "starting the timing run brought a message"
    menu l t
    wait_for 15 "the timing run to stop" eval '[ "$(grab "$work/stop.png"; changed_pixels "$work/idle.png" "$work/stop.png" "$start_button")" = 0 ]'
    window_exists "$message_box" && fail "stopping the timing run brought a message"
    shot timing-stopped

    # The model, from File > Open's New tab; the timing document goes unsaved.
    focus "$main_title"
    key ctrl+o
    wait_for 10 "the chooser" window_exists "$chooser_title"
    show_new_tab
    double_click $(chooser_cell "$template_model")
    if wait_for_quietly 5 window_exists "$message_box"; then
        focus "$message_box"
        key alt+n
    fi
    wait_for 20 "the model template" title_matches '^Vexlora Analysis - uMerova[0-9]+$'
    settle
    shot model-template
    grab "$work/model-idle.png"
    menu l s
    wait_for 10 "the model to draw" eval 'grab "$work/model.png"; [ "$(coloured_pixels "$work/model.png" 600x240+515+100)" -gt 100 ]'
    # The run has ended when the control panel's start button is back: a pause in what the
    # windows draw is no sign of it, since low values draw nowhere in a given region.
    wait_for 60 "the model run to end" eval '[ "$(grab "$work/m1.png"; changed_pixels "$work/model-idle.png" "$work/m1.png" "$start_button")" = 0 ]'
    settle
    shot model-run
    save_as "Model run"
    local saved="$user_docs/Model run.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/model.txt"
    [ "$(dump_items "$work/model.txt")" = 101 ] || fail "the model run holds $(dump_items "$work/model.txt") items, not 101"
    values formula "$work/model.txt" y "5*sin(t)" > "$work/values.txt" ||
        fail "the model's values are not its formula's: $(head -n 2 "$work/values.txt")"
    end_program
}

# 7. Quit with unsaved data: File > Exit asks; Cancel keeps the program and the data, No
#    quits without writing anything; in a second run, Yes saves under the name typed and
#    quits. The question comes once each time.
path_quit_unsaved() {
    open_sensing_template
    start_recording
    stop_recording
    grab "$work/recorded.png"
    menu f x
    wait_for 10 "the save question" window_exists "$message_box"
    shot question
    focus "$message_box"
    key Escape
    wait_for 10 "the question to go" window_gone "$message_box"
    settle
    shot cancelled
    program_running || fail "Cancel ended the program"
    grab "$work/kept.png"
    [ "$(changed_pixels "$work/recorded.png" "$work/kept.png" "$graph_plot")" = 0 ] || fail "Cancel lost the recording"
    menu f x
    wait_for 10 "the save question" window_exists "$message_box"
    focus "$message_box"
    key alt+n
    wait_for 20 "the program to end after No" eval '! program_running'
    program_pid=
    [ -z "$(ls -A "$user_docs")" ] || fail "No wrote a file: $(ls "$user_docs")"

    # Again, and Yes: the untitled recording asks for a name, is saved, and the program ends.
    open_sensing_template
    start_recording
    stop_recording
    menu f x
    wait_for 10 "the save question" window_exists "$message_box"
    focus "$message_box"
    key alt+y
    wait_for 10 "the file dialog" window_exists '^Save As$'
    shot name-for-yes
    focus '^Save As$'
    key ctrl+a
    type_text "Kept run"
    key Return
    wait_for 20 "the program to end after Yes" eval '! program_running'
    program_pid=
    local kept="$user_docs/Kept run.jsm"
    file_exists "$kept" || fail "Yes did not save $kept"
    read_document "$kept" "$work/kept.txt"
    [ "$(dump_items "$work/kept.txt")" -gt 0 ] || fail "the saved recording is empty"
}

# The main tool bar's buttons (pictures 30 x 27 from the left of the bar), and the close
# boxes of the Sensing template's Graph window and of the document's own frame, which shows
# minimised at the bottom left once no data window is left.
button_new=(20 38)
button_open=(52 38)
button_key=(330 38)
graph_close_box=(1158 74)
document_close_box=(297 883)

# The region of the button at x, y.
button_region() {
    echo "24x22+$(($1 - 12))+$(($2 - 11))"
}

# A button that can be pressed shows its coloured picture; a greyed one is grey.
button_live() {
    [ "$(coloured_pixels "$1" "$(button_region "$2" "$3")")" -gt 20 ]
}

graph_closed() {
    grab "$work/closed.png"
    plain_region "$work/closed.png" "$graph_plot"
}

# The main window's own title, found by the id it had with a document.
title_of() {
    xdotool getwindowname "$1" 2>/dev/null
}

# 8. The tool bar answers as the menu does: New, Open and Key are live while a document is
#    open; Key shows the key to the channels, Open the chooser (Escape leaves everything as
#    it was), New a new untitled document in place of the untouched one.
path_toolbar_buttons() {
    open_sensing_template
    shot bar
    grab "$work/bar.png"
    button_live "$work/bar.png" "${button_new[@]}" || fail "the New button is grey"
    button_live "$work/bar.png" "${button_open[@]}" || fail "the Open button is grey"
    button_live "$work/bar.png" "${button_key[@]}" || fail "the Key button is grey"

    click "${button_key[@]}"
    wait_for 10 "the key to the channels" window_exists '^Key$'
    settle
    shot key

    local before
    before=$(main_window_title)
    click "${button_open[@]}"
    wait_for 10 "the chooser from the Open button" window_exists "$chooser_title"
    settle
    shot open
    focus "$chooser_title"
    key Escape
    wait_for 10 "the chooser to go" window_gone "$chooser_title"
    [ "$(main_window_title)" = "$before" ] || fail "cancelling Open changed the document"

    click "${button_new[@]}"
    wait_for 10 "a new document from the New button" eval \
        '[ "$(main_window_title)" != "$before" ] && title_matches "^Vexlora Analysis - uMerova[0-9]+$"'
    window_exists "$message_box" && fail "the untouched document asked to be saved"
    settle
    shot new
    end_program
}

# 9. Close boxes: the Graph window's close box closes it and the document stays, shown by its
#    own minimised frame; that frame's close box closes the untouched document without a
#    question, and the main window names no document. New from the tool bar starts again.
path_close_boxes() {
    open_sensing_template
    local main
    main=$(window_id "$main_title")
    local title
    title=$(title_of "$main")
    click "${graph_close_box[@]}"
    wait_for 10 "the Graph window to close" graph_closed
    settle
    shot graph-closed
    [ "$(title_of "$main")" = "$title" ] || fail "closing the Graph window closed the document"

    click "${document_close_box[@]}"
    wait_for 10 "the document to close" eval '[ "$(title_of "$main")" = "Vexlora Analysis" ]'
    settle
    shot document-closed
    # The main window now bears the name a message box bears: a question would be a second one.
    [ "$(xdotool search --onlyvisible --name '^Vexlora Analysis$' 2>/dev/null | wc -l)" = 1 ] ||
        fail "closing the untouched document asked a question"

    click "${button_new[@]}"
    wait_for 10 "a new document from the New button" title_matches '^Vexlora Analysis - uMerova[0-9]+$'
    settle
    shot new
    end_program
}

# Closes the program; a question whether to keep the document is answered No.
end_program_discarding() {
    kill -TERM "$program_pid" 2>/dev/null
    wait_for_quietly 10 eval 'window_exists "$message_box" || ! program_running'
    if program_running && window_exists "$message_box"; then
        focus "$message_box"
        key alt+n
    fi
    wait_program_end
}

# Waits for the program to end on its own (a close already under way) with status 0.
wait_program_end() {
    wait_for 20 "the program to end" eval '! program_running'
    wait "$program_pid"
    local status=$?
    program_pid=
    [ $status = 0 ] || fail "the program ended with status $status"
}

# A fresh start with the blank document behind the chooser.
open_blank_document() {
    start_program
    wait_chooser
    focus "$chooser_title"
    key Escape
    wait_for 10 "the chooser to close" window_gone "$chooser_title"
    settle
}

# The scope's full-frame display: the acquisition panel down the left with its Ready lamp,
# the panel's Spectrum box and its close button, the wave and spectrum panel on the right,
# and the place of the document windows it covers.
scope_ready_lamp=12x12+101+484
scope_spectrum_box=(14 960)
scope_close_button=(64 625)
scope_wave_panel=150x380+1120+480
scope_spectrum_pane=900x350+180+500
document_windows=380x500+130+150
# The document windows' title bars, the active one in colour.
document_title_bars=1000x16+120+67

scope_lamp_lit() {
    grab "$work/lamp.png"
    [ "$(coloured_pixels "$work/lamp.png" "$scope_ready_lamp")" -gt 20 ]
}

# 10. Scope: in Sensing, Logging > Scope takes the main window over with the scope's panel
#     (ready, its lamp lit) and the sweep's axes in place of the document windows; the
#     panel's Spectrum box adds the spectrum pane and the wave and spectrum panel; the
#     panel's close button stops the scope and gives the document windows back as they were.
#     The example interface has no scope, so no trace is drawn.
path_scope() {
    open_blank_document
    menu l i Return
    settle
    grab "$work/windows.png"
    scope_lamp_lit && fail "the scope's lamp shows before Logging > Scope"
    menu l c
    wait_for 10 "the scope's panel, ready" scope_lamp_lit
    settle
    shot scope
    grab "$work/scope.png"
    [ "$(coloured_pixels "$work/windows.png" "$document_title_bars")" -gt 200 ] ||
        fail "no document window is active before Logging > Scope"
    [ "$(coloured_pixels "$work/scope.png" "$document_title_bars")" = 0 ] ||
        fail "the scope display did not take the document windows' place"

    click "${scope_spectrum_box[@]}"
    wait_for 10 "the wave and spectrum panel" eval \
        'grab "$work/spectrum.png"; [ "$(changed_pixels "$work/scope.png" "$work/spectrum.png" "$scope_wave_panel")" -gt 1000 ]'
    settle
    shot spectrum
    grab "$work/spectrum.png"
    [ "$(changed_pixels "$work/scope.png" "$work/spectrum.png" "$scope_spectrum_pane")" -gt 2000 ] ||
        fail "the spectrum pane did not appear"

    click "${scope_close_button[@]}"
    wait_for 10 "the scope to stop" eval '! scope_lamp_lit'
    settle
    shot stopped
    grab "$work/back.png"
    [ "$(coloured_pixels "$work/back.png" "$document_title_bars")" -gt 200 ] ||
        fail "the document windows did not come back with one of them active"
    [ "$(changed_pixels "$work/windows.png" "$work/back.png" "$document_windows")" -lt 2000 ] ||
        fail "the document windows did not come back as they were"
    end_program_discarding
}

# 11. The Scope window: while a print preview holds the main window, Logging > Scope does not
#     take the main window over; the scope opens in a Scope window of its own, its panel at
#     the window's left, which stands among the document windows once the preview closes.
# The print preview's Close button, on its tool bar at the top of the screen; the Scope
# window as it opens over the Table, its close box and its panel's Ready lamp.
preview_close_button=(445 14)
scope_window=620x450+160+106
scope_window_close_box=(779 115)
scope_window_lamp=12x12+261+132

path_scope_window() {
    open_blank_document
    menu l i Return
    settle
    grab "$work/windows.png"
    menu f v
    wait_for 10 "the print choice" window_exists '^Print Preview$'
    settle
    key Return
    settle
    shot preview
    menu l c
    settle
    shot scope-under-preview
    scope_lamp_lit && fail "the scope took the main window over from the print preview"
    click "${preview_close_button[@]}"
    wait_for 10 "the print preview to close" window_gone '^Print Preview$'
    settle
    shot scope-window
    grab "$work/scope-window.png"
    scope_lamp_lit && fail "the scope took the main window over once the preview closed"
    [ "$(changed_pixels "$work/windows.png" "$work/scope-window.png" "$document_windows")" -gt 20000 ] ||
        fail "no Scope window came among the document windows"
    [ "$(coloured_pixels "$work/scope-window.png" "$scope_window_lamp")" -gt 20 ] ||
        fail "the Scope window's panel does not show the scope ready"
    # Its close box stops the scope (the window tests hold that) and leaves the window where
    # it is.
    click "${scope_window_close_box[@]}"
    settle
    shot scope-window-stopped
    grab "$work/stopped.png"
    [ "$(changed_pixels "$work/scope-window.png" "$work/stopped.png" "$scope_window")" -lt 5000 ] ||
        fail "the Scope window went when its close box was clicked"
    end_program_discarding
}

# The Notes window stands at the left of the document windows; with it open the tool bar
# offers the notes' buttons (page back and forward appear once there are two pages).
notes_text=250x300+125+92
notes_add_one_page=(331 38)
notes_previous=(298 38)
notes_next=(331 38)

notes_inked() {
    grab "$work/notes.png"
    [ "$(inked_pixels "$work/notes.png" "$notes_text")" -gt "$1" ]
}

notes_blank() {
    grab "$work/notes.png"
    [ "$(inked_pixels "$work/notes.png" "$notes_text")" -lt 20 ]
}

# 12. Notes: View > Notes opens the Notes window beside the others; text typed there stays
#     with its page; the tool bar's Add page button shows a fresh page, the page buttons
#     turn between the two, and the saved document holds both pages with their text.
path_notes() {
    open_blank_document
    menu v n
    settle
    type_text "Lab notes of the run"
    wait_for 10 "the typed text in the Notes window" notes_inked 100
    settle
    shot first-page
    grab "$work/first.png"
    click "${notes_add_one_page[@]}"
    wait_for 10 "a fresh page" notes_blank
    type_text "Second page"
    wait_for 10 "the second page's text" notes_inked 50
    settle
    shot second-page
    grab "$work/second.png"
    click "${notes_previous[@]}"
    wait_for 10 "the first page again" eval \
        'grab "$work/again.png"; [ "$(changed_pixels "$work/first.png" "$work/again.png" "$notes_text")" -lt 50 ]'
    click "${notes_next[@]}"
    wait_for 10 "the second page again" eval \
        'grab "$work/again.png"; [ "$(changed_pixels "$work/second.png" "$work/again.png" "$notes_text")" -lt 50 ]'
    shot turned
    save_as "Notes run"
    local saved="$user_docs/Notes run.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/notes.txt"
    grep -q '^notes 2 0$' "$work/notes.txt" || fail "the saved notes are not two unlocked pages: $(grep '^notes' "$work/notes.txt")"
    grep -q '^page 0|.*Lab notes of the run' "$work/notes.txt" || fail "the first page lost its text"
    grep -q '^page 1|.*Second page' "$work/notes.txt" || fail "the second page lost its text"
    end_program
}

# Edit > New Column with the dialog's defaults: a number column to type into ("Data"), the
# Table's last.
add_number_column() {
    # "l" marks "Delete Last Item" too: it only highlights New Column, Enter chooses it.
    menu e l Return
    wait_dialog "New column"
    focus '^New column$'
    key Return
    wait_for 10 "the dialog to close" window_gone '^New column$'
    settle
}

# 13. The Table of a recording: a shipped sample opened as a user opens its file, View > Table
#    lists its readings beside the Graph; Edit > New Column adds a column to type into
#    ("Data"), a value typed into its first cell and Enter store it, the editor moves on to
#    the next row, and the saved document holds that value with every reading of the sample
#    unchanged.
# The Table opens at the left of the Graph, fitted to its columns; the new Data column is the
# last, its first row's cell at the point below, by the Table's right edge; the pH column's
# heading is the first after Time.
table_window=290x740+125+140
# Text that a few of the sample's rows hold.
table_search_text=1.0322
table_data_cell=(346 132)
table_heading=(197 96)
table_headings=300x30+120+88
path_table() {
    local sample
    sample="$(dirname "$program")/../share/uPEXa/Samples/Data/Acid-base titration.jsm"
    start_program "$sample"
    wait_for 20 "the sample to open" title_matches 'Acid-base titration'
    settle
    shot sample
    grab "$work/graph-only.png"
    menu v a
    wait_for 10 "the Table window" eval '[ "$(grab "$work/table.png"; changed_pixels "$work/graph-only.png" "$work/table.png" "$table_window")" -gt 20000 ]'
    settle
    shot table
    grab "$work/table.png"
    [ "$(inked_pixels "$work/table.png" "$table_window")" -gt 20000 ] || fail "the Table shows no readings"

    add_number_column
    shot new-column
    # The Table keeps its width: the new column shows at its right edge.
    click "${table_data_cell[@]}"
    sleep 0.5
    type_text "12.5"
    shot typing
    key Return
    settle
    shot stored
    key Escape
    save_as "Table edit"
    local saved="$user_docs/Table edit.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/edited.txt"
    read_document "$sample" "$work/sample.txt"
    local first
    first=$(awk -F'|' '$1 == "channel A" { split($5, v, " "); print v[1] }' "$work/edited.txt")
    [ "$first" = 12.5 ] || fail "the Data column's first value is \"$first\", not the 12.5 typed"
    # Beside the new column (and its box in the Model window) nothing changed.
    diff <(grep -v -e '^channel A|' -e '^box 10|' "$work/sample.txt") \
        <(grep -v -e '^channel A|' -e '^box 10|' "$work/edited.txt") > "$work/diff.txt" ||
        fail "the edit changed more than the typed cell: $(head -c 300 "$work/diff.txt")"
    end_program
}

# 14. The Chart of a recording: a shipped sample opened as a user opens its file, View > Chart
#    opens beside the Graph on pH, one bar an item (the first channel the recording holds); its channel menu (a right click in the Chart) charts
#    the Temperature probe instead; the menu's last item ("Horizontal") turns the chart into a
#    list of rows, each with its value's text and a bar.
# The Chart opens at the left of the Graph, in the place below.
chart_window=380x800+121+89
# The title of the Graph's left axis in the sample as it opens: a click there opens its channel menu.
graph_axis_title=(126 481)
# The heading of the pH column in the sample's Table: a right click there opens its menu.
table_channel_heading=(197 96)
path_chart() {
    local sample
    sample="$(dirname "$program")/../share/uPEXa/Samples/Data/Acid-base titration.jsm"
    start_program "$sample"
    wait_for 20 "the sample to open" title_matches 'Acid-base titration'
    settle
    shot sample
    grab "$work/graph-only.png"
    menu v h
    wait_for 10 "the Chart window" eval '[ "$(grab "$work/chart.png"; changed_pixels "$work/graph-only.png" "$work/chart.png" "$chart_window")" -gt 20000 ]'
    settle
    shot chart
    grab "$work/chart.png"
    [ "$(coloured_pixels "$work/chart.png" "$chart_window")" -gt 5000 ] ||
        fail "the Chart does not open on the bars of pH"
    # The channel menu opens below and to the right of the click: the channels first (Item,
    # Time, pH, Temperature probe), then the chart's options, "Horizontal" last.
    local x y w h
    read -r w h x y <<< "${chart_window//[x+]/ }"
    local cx=$((x + w / 2)) cy=$((y + h / 2))
    xdotool mousemove --sync "$cx" "$cy" click 3
    sleep 0.5
    shot menu
    click $((cx + 40)) $((cy + 76))
    wait_for 10 "the bars of the Temperature probe" eval '[ "$(grab "$work/bars.png"; changed_pixels "$work/chart.png" "$work/bars.png" "$chart_window")" -gt 5000 ] &&
        [ "$(coloured_pixels "$work/bars.png" "$chart_window")" -gt 5000 ]'
    settle
    shot bars
    grab "$work/bars.png"
    xdotool mousemove --sync "$cx" "$cy" click 3
    sleep 0.5
    shot menu-again
    click $((cx + 40)) $((cy + 188))
    wait_for 10 "the horizontal chart" eval '[ "$(grab "$work/rows.png"; changed_pixels "$work/bars.png" "$work/rows.png" "$chart_window")" -gt 5000 ]'
    settle
    shot horizontal
    grab "$work/rows.png"
    [ "$(coloured_pixels "$work/rows.png" "$chart_window")" -gt 2000 ] || fail "the rows show no bars"
    [ "$(inked_pixels "$work/rows.png" "$chart_window")" -gt 8000 ] || fail "the rows show no value texts"
    end_program_discarding
}

# Closing the program while a window's context menu is open: the menu ends with nothing
#    chosen and the program closes as asked, cleanly, for the Chart's channel menu, the
#    Graph's axis menu and the Table's column menu.
path_context_menu_close() {
    local sample where x y w h
    sample="$(dirname "$program")/../share/uPEXa/Samples/Data/Acid-base titration.jsm"
    for where in chart graph table; do
        start_program "$sample"
        wait_for 20 "the sample to open" title_matches 'Acid-base titration'
        settle
        shot "$where-sample"
        if [ $where = chart ]; then
            grab "$work/graph-only.png"
            menu v h
            wait_for 10 "the Chart window" eval '[ "$(grab "$work/chart.png"; changed_pixels "$work/graph-only.png" "$work/chart.png" "$chart_window")" -gt 20000 ]'
            settle
            read -r w h x y <<< "${chart_window//[x+]/ }"
            x=$((x + w / 2)) y=$((y + h / 2))
        elif [ $where = table ]; then
            menu v a
            wait_for 10 "the Table window" eval '[ "$(grab "$work/table.png"; inked_pixels "$work/table.png" "$table_window")" -gt 20000 ]'
            settle
            x=${table_channel_heading[0]} y=${table_channel_heading[1]}
        else
            x=${graph_axis_title[0]} y=${graph_axis_title[1]}
        fi
        xdotool mousemove --sync "$x" "$y" click 3
        wait_for 15 "the $where's context menu" menu_open
        shot "$where-menu"
        end_program_discarding
    done
}

# Timing set-up: on the light-gate timing template, Logging > Timing Set-up > Units and
#    Precision... shows its table and Cancel leaves the document as it was; Parameters...
#    confirms the defaults with OK, which the document keeps: closing it then asks to save.
path_timing_setup() {
    start_program
    wait_chooser
    show_new_tab
    open_template "$template_timing"
    settle
    menu l g u
    wait_for 10 "the Units and precision dialog" window_exists '^Units and precision$'
    settle
    shot timing-units
    focus '^Units and precision$'
    key Escape
    wait_for 5 "the Units and precision dialog to close" window_gone '^Units and precision$'
    window_exists "$message_box" && fail "cancelling the units brought a message"
    menu l g p
    wait_for 10 "the Parameters dialog" window_exists '^Parameters$'
    settle
    shot timing-parameters
    focus '^Parameters$'
    key Return
    wait_for 5 "the Parameters dialog to close on OK" window_gone '^Parameters$'
    window_exists "$message_box" && fail "the default parameters were refused"
    shot timing-confirmed
    close_program_answering alt+n
    wait_for 20 "the program to end" eval '! program_running'
    program_pid=
}

# Welcome: Help > Welcome... over a sensing document shows the welcome page with its header
#    and the example interface connected; a click on "Collecting data" leads to its page, and
#    "Logging data from sensors" to the logging page of a new sensing document, whose Sensors
#    box shows each input's sensor on its channel's colour. Back returns page by page to the
#    welcome page, and Close ends the wizard.
welcome_page='^Vexlora Analysis - Welcome$'
collecting_page='^Vexlora Analysis - Collecting data$'
# Places on a page, from its top left corner: the header picture, the "Collecting data"
# button, the Interface box's state line with its green mark, the collecting page's "Logging
# data from sensors" button and the row of input boxes in the Sensors box.
welcome_header=480x44+20+14
welcome_collecting_button=(170 143)
welcome_interface_mark=24x24+530+157
welcome_logging_button=(170 88)
welcome_sensor_boxes=100x26+402+208

# page_origin <title>: the page's top left corner on the screen, as "x y".
page_origin() {
    local id
    id=$(window_id "$1")
    [ -n "$id" ] || fail "no window \"$1\""
    eval "$(xdotool getwindowgeometry --shell "$id")"
    echo "$X $Y"
}

# region_at <WxH+x+y> <x0> <y0>: the region moved by the page's corner.
region_at() {
    local size=${1%%+*} rest=${1#*+}
    echo "$size+$((${rest%%+*} + $2))+$((${rest#*+} + $3))"
}

# The coloured pixels in the row of input boxes of the page now open under the collecting
# page's title; nothing when no such page is open (one page goes before the next comes).
sensor_boxes_colour() {
    local id X Y
    id=$(window_id "$collecting_page")
    [ -n "$id" ] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    [ -n "${X:-}" ] || return 1
    grab "$work/page.png"
    coloured_pixels "$work/page.png" "$(region_at "$welcome_sensor_boxes" "$X" "$Y")"
}

sensor_boxes_coloured() {
    local n
    n=$(sensor_boxes_colour) && [ "$n" -gt "$1" ]
}

sensor_boxes_plain() {
    local n
    n=$(sensor_boxes_colour) && [ "$n" -le "$1" ]
}

path_welcome() {
    open_sensing_template
    menu h w
    wait_for 10 "the welcome page" window_exists "$welcome_page"
    settle
    shot welcome
    local x y
    read -r x y < <(page_origin "$welcome_page")
    grab "$work/welcome.png"
    [ "$(coloured_pixels "$work/welcome.png" "$(region_at "$welcome_header" "$x" "$y")")" -gt 5000 ] ||
        fail "the welcome page shows no header picture"
    [ "$(coloured_pixels "$work/welcome.png" "$(region_at "$welcome_interface_mark" "$x" "$y")")" -gt 40 ] ||
        fail "the Interface box does not show the example interface connected"

    click $((x + welcome_collecting_button[0])) $((y + welcome_collecting_button[1]))
    wait_for 10 "the collecting page" window_exists "$collecting_page"
    wait_for 5 "the welcome page to go" window_gone "$welcome_page"
    settle
    shot collecting
    read -r x y < <(page_origin "$collecting_page")
    grab "$work/collecting.png"
    [ "$(changed_pixels "$work/welcome.png" "$work/collecting.png" "$(region_at "$welcome_header" "$x" "$y")")" -gt 500 ] ||
        fail "the collecting page shows the welcome page's header"
    [ "$(coloured_pixels "$work/collecting.png" "$(region_at "$welcome_sensor_boxes" "$x" "$y")")" -lt 20 ] ||
        fail "the collecting page's Sensors box shows sensors the example interface did not identify"

    # The logging page bears the collecting page's title: it is told by its Sensors box, where
    # the new document's sensors stand on their channels' colours.
    click $((x + welcome_logging_button[0])) $((y + welcome_logging_button[1]))
    wait_for 15 "the logging page's sensors on their channels' colours" sensor_boxes_coloured 150
    settle
    shot logging
    focus "$collecting_page"
    key alt+b
    wait_for 10 "the collecting page again" sensor_boxes_plain 20
    focus "$collecting_page"
    key alt+b
    wait_for 10 "the welcome page again" window_exists "$welcome_page"
    focus "$welcome_page"
    key Escape
    wait_for 10 "the wizard to end" window_gone "$welcome_page"
    window_exists "$collecting_page" && fail "Close led to another page"
    window_exists "$message_box" && fail "closing the wizard brought a message"
    shot closed
    end_program
}

# The model's layout is kept: the model template, saved, has a box for each of its model
# objects; opened again from File > Open's My Documents tab and saved as a copy, the copy
# holds the same boxes in the same places and order.
path_model_layout() {
    start_program
    wait_chooser
    show_new_tab
    open_template "$template_model"
    settle
    shot model-new
    save_as "Model layout"
    local saved="$user_docs/Model layout.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    wait_for 10 "the title to name the saved file" title_matches '^Vexlora Analysis - Model layout\.jsm$'
    read_document "$saved" "$work/layout.txt"
    local boxes
    boxes=$(dump_boxes "$work/layout.txt" | wc -l)
    [ "$boxes" -gt 0 ] || fail "the saved model holds no boxes"
    dump_boxes "$work/layout.txt" | awk -F'[| ]' '$3 < $5 && $4 < $6 { next } { exit 1 }' ||
        fail "a saved box is empty: $(dump_boxes "$work/layout.txt" | head -n 3)"

    focus "$main_title"
    key ctrl+o
    wait_for 10 "the chooser" window_exists "$chooser_title"
    show_chooser_tab "${chooser_tab_user[@]}" 0 "the saved model's picture"
    settle
    double_click $(chooser_cell 0)
    wait_for 20 "the saved model to open" title_matches '^Vexlora Analysis - Model layout\.jsm$'
    settle
    shot model-reopened
    save_as "Model layout again"
    local again="$user_docs/Model layout again.jsm"
    wait_for 10 "$again" file_exists "$again"
    read_document "$again" "$work/again.txt"
    [ "$(dump_boxes "$work/layout.txt")" = "$(dump_boxes "$work/again.txt")" ] ||
        fail "the reopened model's boxes differ: $(diff <(dump_boxes "$work/layout.txt") <(dump_boxes "$work/again.txt") | head -c 300)"
    end_program
}

# Model window: on the Model template, View > Model opens the Model window below the Graph
#    with the boxes of the template's variable and of time joined by a line; the create
#    bar's variable button (first of the run bar's buttons) adds a second variable's box.
#    The window is too narrow for the run bar's controls and tool bars in one row: the tool
#    bars stand in a second row, the create bar at its left.
model_view=720x195+120+358
model_new_variable=(146 330)
path_model_window() {
    open_model_template
    shot model-window
    grab "$work/model.png"
    local boxes
    boxes=$(coloured_pixels "$work/model.png" "$model_view")
    [ "$boxes" -gt 1000 ] || fail "the Model window shows no coloured boxes ($boxes pixels)"
    [ "$(inked_pixels "$work/model.png" "$model_view")" -gt 3000 ] || fail "the Model window shows no boxes"
    click "${model_new_variable[@]}"
    wait_for 10 "a second variable's box" eval '[ "$(grab "$work/created.png"; coloured_pixels "$work/created.png" "$model_view")" -gt $((boxes + 1000)) ]'
    settle
    shot new-variable
    end_program_discarding
}

# The rule editor: on the Model template with its Model window, the create bar's rule button
#    makes a rule, whose box a double click opens in the rule editor on its condition page.
#    The condition is built from the object list and the keypad's keys (the template's
#    variable y, ">" and 5); ">>" leads to the action page, where y picked first becomes the
#    variable the rule sets and 0 its value; "<<" goes back to the condition, which kept what
#    was built; "Sentence" shows the rule as one sentence on the description page, whose
#    "Formula" tab leads back to the condition, and OK there takes both halves. The saved
#    document holds the rule.
# The places of the page's controls from its top left corner.
model_new_rule=(245 330)
rule_variable_row=(54 110)
rule_right_arrows=(543 240)
rule_left_arrows=(496 240)
rule_ok=(423 302)
rule_sentence_button=(498 210)
rule_formula_tab=(135 25)
rule_sentence_text=540x30+20+45
rule_formula_text=440x30+70+15
rule_condition_page='^Rule - condition$'
rule_action_page='^Rule - action$'
rule_description_page='^Rule - description$'
path_rule_editor() {
    open_model_template
    grab "$work/model.png"
    click "${model_new_rule[@]}"
    wait_for 10 "the rule's box" eval '[ "$(grab "$work/created.png"; changed_pixels "$work/model.png" "$work/created.png" "$model_view")" -gt 300 ]'
    settle
    shot rule-box
    grab "$work/created.png"
    # The new box is where the Model window changed.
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
    grab "$work/empty.png"
    click $((x + rule_variable_row[0])) $((y + rule_variable_row[1]))
    key greater 5
    settle
    shot condition
    grab "$work/condition.png"
    [ "$(changed_pixels "$work/empty.png" "$work/condition.png" "$(region_at "$rule_formula_text" "$x" "$y")")" -gt 50 ] ||
        fail "the condition page shows no formula after a variable, > and 5"

    click $((x + rule_right_arrows[0])) $((y + rule_right_arrows[1]))
    wait_for 10 "the action page" window_exists "$rule_action_page"
    wait_for 5 "the condition page to go" window_gone "$rule_condition_page"
    settle
    read -r x y < <(page_origin "$rule_action_page")
    click $((x + rule_variable_row[0])) $((y + rule_variable_row[1]))
    key 0
    settle
    shot action
    click $((x + rule_left_arrows[0])) $((y + rule_left_arrows[1]))
    wait_for 10 "the condition page again" window_exists "$rule_condition_page"
    settle
    shot condition-again
    read -r x y < <(page_origin "$rule_condition_page")
    grab "$work/again.png"
    [ "$(changed_pixels "$work/condition.png" "$work/again.png" "$(region_at "$rule_formula_text" "$x" "$y")")" -lt 50 ] ||
        fail "the condition page lost its formula on the way back"
    click $((x + rule_sentence_button[0])) $((y + rule_sentence_button[1]))
    wait_for 10 "the description page" window_exists "$rule_description_page"
    wait_for 5 "the condition page to go" window_gone "$rule_condition_page"
    settle
    shot sentence
    read -r x y < <(page_origin "$rule_description_page")
    grab "$work/sentence.png"
    [ "$(convert "$work/sentence.png" -crop "$(region_at "$rule_sentence_text" "$x" "$y")" +repage \
        -colorspace Gray -threshold 50% -negate -format '%[fx:int(mean*w*h)]' info:)" -gt 100 ] ||
        fail "the description page shows no sentence"
    click $((x + rule_formula_tab[0])) $((y + rule_formula_tab[1]))
    wait_for 10 "the condition page from the Formula tab" window_exists "$rule_condition_page"
    settle
    read -r x y < <(page_origin "$rule_condition_page")
    click $((x + rule_ok[0])) $((y + rule_ok[1]))
    wait_for 10 "the rule editor to close" eval 'window_gone "$rule_condition_page" && window_gone "$rule_action_page"'
    settle
    shot edited
    grab "$work/edited.png"
    [ "$(changed_pixels "$work/created.png" "$work/edited.png" "$model_view")" -gt 100 ] ||
        fail "the rule's box did not change with the edit"
    save_as "Rule"
    local saved="$user_docs/Rule.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/rule.txt"
    grep -Eq '^rule If y (>|is greater than) 5,? +make y = 0 *$' "$work/rule.txt" ||
        fail "the saved rule reads otherwise: $(grep '^rule' "$work/rule.txt" | head -c 300)"
    end_program
}

# Opens one of the shipped samples of the Data folder by its name.
open_sample() {
    local sample
    sample="$(dirname "$program")/../share/uPEXa/Samples/Data/$1.jsm"
    sample_file=$sample
    start_program "$sample"
    wait_for 20 "the sample to open" title_matches "$1"
    # The title is set before the window is shown: on a busy machine the screen can settle
    # on nothing before the window appears.
    wait_for 20 "the main window to show" window_exists "$main_title"
    settle
}

# Waits for a window of the program's own titled so; a message in its place says that the
# dialog is missing.
# A message stays until it is answered, while a window can be out of sight for a moment as the
# one before it goes (the two looks below are two moments): only a message still up when the
# window is not says that the window is missing. [SECONDS] is the wait for either (10).
wait_dialog() {
    local title="^$1\$" seconds=${2:-10}
    wait_for "$seconds" "the \"$1\" window or a message" eval "window_exists '$title' || message_shown"
    window_exists "$title" && return 0
    message_shown && missing_dialog "$1" "a message came in its place: $(message_text)"
    wait_for 10 "the \"$1\" window" window_exists "$title"
}

# 15. Analysis > Settings...: the analysis settings open over a sample; "Defaults" and OK
#     close them again, and the program goes on working.
path_analysis_settings() {
    open_sample "Cooling of hot water"
    menu a e
    wait_dialog "Analysis settings"
    settle
    shot settings
    focus '^Analysis settings$'
    key alt+d
    key Return
    wait_for 10 "the settings to close" window_gone '^Analysis settings$'
    settle
    main_window_shown || fail "the main window went with the settings"
    end_program_discarding
}

# 16. Analysis > Trial Fit...: the trial fit window opens beside the Graph of a sample on a
#     channel the Graph shows; Enter presses its "Plot", which draws the fitted curve over
#     the Graph, and Escape closes the window with the curve left in place.
path_trial_fit() {
    open_sample "Cooling of hot water"
    # "&Formula..." shares the letter: the item is reached from the menu's foot.
    menu a Up Up Up Up Return
    wait_dialog "Trial fit"
    settle
    shot trial-fit
    grab "$work/before.png"
    focus '^Trial fit$'
    key Return
    settle
    shot plotted
    grab "$work/plotted.png"
    [ "$(changed_pixels "$work/before.png" "$work/plotted.png" 1280x1024+0+0)" -gt 100 ] ||
        fail "Plot drew no curve over the Graph"
    key Escape
    wait_for 10 "the trial fit to close" window_gone '^Trial fit$'
    settle
    shot closed
    main_window_shown || fail "the main window went with the trial fit"
    end_program_discarding
}

# 17. Channel editor: a double click on a channel's column heading in the Table opens the
#     channel's properties; a new name typed there and OK rename the channel, and the saved
#     document holds it under that name.
path_channel_edit() {
    local sample
    sample="$(dirname "$program")/../share/uPEXa/Samples/Data/Acid-base titration.jsm"
    start_program "$sample"
    wait_for 20 "the sample to open" title_matches 'Acid-base titration'
    settle
    grab "$work/graph-only.png"
    menu v a
    wait_for 10 "the Table window" eval '[ "$(grab "$work/table.png"; changed_pixels "$work/graph-only.png" "$work/table.png" "$table_window")" -gt 20000 ]'
    settle
    shot table
    double_click "${table_heading[@]}"
    wait_for 10 "the channel's properties" window_exists '^(Channel|Variable) - properties$'
    settle
    shot properties
    focus '^(Channel|Variable) - properties$'
    key ctrl+a
    type_text "Acidity"
    key Return
    wait_for 10 "the properties to close" window_gone '^(Channel|Variable) - properties$'
    settle
    shot renamed
    grab "$work/renamed.png"
    [ "$(changed_pixels "$work/table.png" "$work/renamed.png" "$table_headings")" -gt 20 ] ||
        fail "the Table's heading did not change with the name"
    save_as "Renamed channel"
    local saved="$user_docs/Renamed channel.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/renamed.txt"
    [ "$(awk -F'|' '$1 == "channel p" { print $2 }' "$work/renamed.txt")" = Acidity ] ||
        fail "the saved document holds no channel named Acidity: $(cut -d'|' -f1-2 "$work/renamed.txt" | head -c 300)"
    read_document "$sample" "$work/sample.txt"
    diff <(cut -d'|' -f1,3- "$work/sample.txt") <(cut -d'|' -f1,3- "$work/renamed.txt") > "$work/diff.txt" ||
        fail "the rename changed more than the name: $(head -c 300 "$work/diff.txt")"
    end_program
}

# 18. Edit > Channels...: the list of a sample's channels; End selects its last channel (the
#     sample's Temperature probe, T), "Up" moves it one row up, which the list shows, and
#     "Edit..." renames it in the channel editor; Escape closes the list. The saved document
#     holds the renamed channel and nothing else changed but the name.
# Where the list's rows stand, the dialog centred over the main window.
channels_rows=440x120+365+410
path_channels_list() {
    open_sample "Acid-base titration"
    menu e h
    wait_dialog "Data channels"
    settle
    shot channels
    focus '^Data channels$'
    key End
    settle
    grab "$work/last-selected.png"
    key alt+u
    settle
    shot moved-up
    grab "$work/moved-up.png"
    [ "$(changed_pixels "$work/last-selected.png" "$work/moved-up.png" "$channels_rows")" -gt 200 ] ||
        fail "\"Up\" changed nothing in the list"
    key alt+e
    wait_for 10 "the channel's properties" window_exists '^(Channel|Variable) - properties$'
    settle
    focus '^(Channel|Variable) - properties$'
    key ctrl+a
    type_text "Moved"
    key Return
    wait_for 10 "the properties to close" window_gone '^(Channel|Variable) - properties$'
    settle
    shot renamed
    focus '^Data channels$'
    key Escape
    wait_for 10 "the list to close" window_gone '^Data channels$'
    save_as "Channels list"
    local saved="$user_docs/Channels list.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/listed.txt"
    read_document "$sample_file" "$work/sample.txt"
    [ "$(awk -F'|' '$1 == "channel T" { print $2 }' "$work/listed.txt")" = Moved ] ||
        fail "the Temperature probe is not named Moved: $(cut -d'|' -f1-2 "$work/listed.txt" | head -c 300)"
    diff <(cut -d'|' -f1,3- "$work/sample.txt") <(cut -d'|' -f1,3- "$work/listed.txt") > "$work/diff.txt" ||
        fail "the list changed more than the name: $(head -c 300 "$work/diff.txt")"
    end_program
}

# 19. Edit > New Column: the "New column" dialog over a sample; "Text" names the column Text
#     and OK adds it to the document, which the saved file shows.
path_new_column() {
    open_sample "Acid-base titration"
    menu v a
    settle
    # "l" marks "Delete Last Item" too: it only highlights New Column, Enter chooses it.
    menu e l Return
    wait_dialog "New column"
    settle
    shot value
    focus '^New column$'
    key alt+t
    settle
    shot text
    key Return
    wait_for 10 "the dialog to close" window_gone '^New column$'
    settle
    shot added
    save_as "New column"
    local saved="$user_docs/New column.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/added.txt"
    read_document "$sample_file" "$work/sample.txt"
    local count_before count_after
    count_before=$(grep -c '^channel ' "$work/sample.txt")
    count_after=$(grep -c '^channel ' "$work/added.txt")
    [ "$count_after" -eq $((count_before + 1)) ] || fail "$count_before channels before, $count_after after"
    awk -F'|' '$1 ~ /^channel / && $2 ~ /^Text[0-9]*$/ { found = 1 } END { exit !found }' "$work/added.txt" ||
        fail "no column named Text: $(cut -d'|' -f1-2 "$work/added.txt" | head -c 300)"
    end_program
}


# 19b. Edit > Search... keeps only the Table's rows that hold the text typed; Edit > Rows >
#     Show All brings every row back, and Clear Selection takes the search's marks away: the
#     Table then shows exactly what it showed before the search.
path_table_rows() {
    open_sample "Acid-base titration"
    grab "$work/graph-only.png"
    menu v a
    wait_for 10 "the Table window" eval '[ "$(grab "$work/table.png"; changed_pixels "$work/graph-only.png" "$work/table.png" "$table_window")" -gt 20000 ]'
    settle
    shot table
    grab "$work/before.png"
    local before
    before=$(inked_pixels "$work/before.png" "$table_window")

    menu e e
    wait_dialog "Search"
    focus '^Search$'
    type_text "$table_search_text"
    key Return
    wait_for 10 "the Search dialog to close" window_gone '^Search$'
    settle
    shot found
    grab "$work/found.png"
    local found
    found=$(inked_pixels "$work/found.png" "$table_window")
    # The rows the search hid take their ink with them; what stays is the two found rows, the
    # headings and whatever of the workspace the region holds beside a narrow Table.
    [ $((before - found)) -gt $((before / 4)) ] || fail "the search left $found inked pixels of $before: rows still shown"

    menu e w a
    settle
    shot shown
    menu e w c
    settle
    shot cleared
    grab "$work/cleared.png"
    local changed
    changed=$(changed_pixels "$work/before.png" "$work/cleared.png" "$table_window")
    [ "$changed" -le 64 ] || fail "after Show All and Clear Selection $changed pixels differ from the Table before the search"
    end_program_discarding
}

# 20. Analysis > New Formula...: the "New column" dialog asks for the formula column's name;
#     OK goes on to the variable editor's formula page on the new column, where "2" typed
#     and OK make the formula. The saved document holds one channel more.
path_new_formula() {
    open_sample "Acid-base titration"
    menu a n
    wait_dialog "New column"
    settle
    shot new-column
    focus '^New column$'
    key Return
    wait_for 10 "the variable editor on the new column" window_exists '^Variable - (formula|description|links)$'
    settle
    shot variable-editor
    focus '^Variable - (formula|description|links)$'
    key 2
    settle
    shot typed
    key Return
    wait_for 10 "the variable editor to close" window_gone '^Variable - (formula|description|links)$'
    settle
    shot made
    save_as "New formula"
    local saved="$user_docs/New formula.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/made.txt"
    read_document "$sample_file" "$work/sample.txt"
    local count_before count_after
    count_before=$(grep -c '^channel ' "$work/sample.txt")
    count_after=$(grep -c '^channel ' "$work/made.txt")
    [ "$count_after" -eq $((count_before + 1)) ] || fail "$count_before channels before, $count_after after"
    end_program
}

# 21. Movies: the chooser's Movies tab opens the shipped movie document, whose Movie window
#     shows its backdrop and figures at rest beside the Graph; Analysis > Readings and a
#     click put the cursor on the Graph, and as the arrow keys move it through the data the
#     movie plays along: the picture in the Movie window changes.
# The Movies tab is the fifth; the movie document places the Graph on the left and the
# Movie window at its right, its view near the region below.
chooser_tab_movies=(311 23)
movie_view=380x230+725+95
movie_graph_point=(300 500)
path_movie() {
    start_program
    wait_chooser
    show_chooser_tab "${chooser_tab_movies[@]}" 0 "the movie document's picture"
    settle
    shot movies-tab
    double_click $(chooser_cell 0)
    wait_for 20 "the movie document to open" title_matches "Swinging pendulum"
    settle
    shot at-rest
    grab "$work/rest.png"
    plain_region "$work/rest.png" "$movie_view" && fail "the Movie window shows nothing"
    [ "$(coloured_pixels "$work/rest.png" "$movie_view")" -gt 500 ] || fail "the Movie window shows no figures"
    menu a r
    click "${movie_graph_point[@]}"
    # The movie plays along while the cursor moves, and stands with it.
    key Right Right Right Right Right Right Right Right Right Right
    wait_for 20 "the movie to play" eval \
        'key Right Right Right Right Right; grab "$work/playing.png"; [ "$(changed_pixels "$work/rest.png" "$work/playing.png" "$movie_view")" -gt 300 ]'
    shot playing
    title_matches "Swinging pendulum" || fail "the movie document is no longer the one shown"
    end_program_discarding
}


# 22. The channel menu beside the Graph: a right click on the Temperature row of the control
#     panel opens that channel's menu; its Edit... opens the channel's properties, where a new
#     name and OK rename the channel. The saved document holds the Temperature channel (T)
#     under the new name and nothing else changed.
# The control panel's rows at the left of the Graph: Item, Time, pH, Temperature (the sample
# holds its recording's channels only).
panel_temperature_row=(45 175)
path_channel_menu() {
    open_sample "Acid-base titration"
    shot sample
    xdotool mousemove --sync "${panel_temperature_row[@]}" click 3
    wait_for 5 "the channel menu" menu_open
    settle
    shot menu
    key e
    wait_for 10 "the channel's properties" window_exists '^(Channel|Variable) - properties$'
    settle
    shot properties
    focus '^(Channel|Variable) - properties$'
    key ctrl+a
    type_text "Warmth"
    key Return
    wait_for 10 "the properties to close" window_gone '^(Channel|Variable) - properties$'
    settle
    shot renamed
    save_as "Channel menu"
    local saved="$user_docs/Channel menu.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/renamed.txt"
    read_document "$sample_file" "$work/sample.txt"
    [ "$(awk -F'|' '$1 == "channel T" { print $2 }' "$work/renamed.txt")" = Warmth ] ||
        fail "the Temperature channel is not named Warmth: $(cut -d'|' -f1-2 "$work/renamed.txt" | head -c 300)"
    diff <(cut -d'|' -f1,3- "$work/sample.txt") <(cut -d'|' -f1,3- "$work/renamed.txt") > "$work/diff.txt" ||
        fail "the rename changed more than the name: $(head -c 300 "$work/diff.txt")"
    end_program
}

# The shipped sample model from the chooser's Models tab (the fourth): the document opens
#     with its Model window, whose boxes show in colour at the top left; Logging > Start runs
#     the model, the Digits bar's readouts follow its values, and the Table below the Model
#     window fills with the model's items until the run ends.
chooser_tab_models=(249 23)
model_sample_view=520x250+120+115
model_sample_table=520x450+120+420
# The Digits bar shows coloured readouts in two pictures a moment apart, and they differ: the
#    values follow a run (an emptied bar at the run's end does not count).
digits_follow_run() {
    grab "$work/digits-a.png"
    sleep 0.3
    grab "$work/digits-b.png"
    [ "$(coloured_pixels "$work/digits-a.png" "$digits_bar")" -gt 300 ] &&
        [ "$(coloured_pixels "$work/digits-b.png" "$digits_bar")" -gt 300 ] &&
        [ "$(changed_pixels "$work/digits-a.png" "$work/digits-b.png" "$digits_bar")" -gt 0 ]
}

path_model_sample() {
    start_program
    wait_chooser
    show_chooser_tab "${chooser_tab_models[@]}" 0 "the model document's picture"
    settle
    double_click $(chooser_cell 0)
    wait_for 20 "the model document to open" title_matches "Going round a circle"
    settle
    shot model-window
    grab "$work/model.png"
    [ "$(coloured_pixels "$work/model.png" "$model_sample_view")" -gt 1000 ] ||
        fail "the sample's Model window shows no coloured boxes"
    local empty
    empty=$(inked_pixels "$work/model.png" "$model_sample_table")
    menu l s
    wait_for 20 "the Digits bar to follow the run's values" digits_follow_run
    wait_for 20 "the Table to fill with the run" \
        eval '[ "$(grab "$work/run.png"; inked_pixels "$work/run.png" "$model_sample_table")" -gt $((empty + 3000)) ]'
    shot running
    settle
    shot run-ended
    end_program_discarding
}

# --- tasks -------------------------------------------------------------------------------------
#
# The task paths live one a file in tasks/: each does a user's whole task and compares what the
# program wrote with an answer worked out outside the program. A file tasks/<name>.sh defines
# path_task_<name> (dashes as underscores) with the helpers above.
for task_file in "$here"/tasks/*.sh; do
    [ -e "$task_file" ] || continue
    # shellcheck source=/dev/null
    source "$task_file"
done

# --- running one path --------------------------------------------------------------------------

trap 'rm -rf "$work"' EXIT

expected=$(awk -v p="$path_name" '$1 == p { $1 = ""; sub(/^ +/, ""); print }' "$here/expected-failures")
run=path_${path_name//-/_}
if ! declare -F "$run" >/dev/null; then
    log "no path \"$path_name\""
    exit 2
fi
log "start${expected:+ (expected to stop at the missing $expected dialog)}"
# The path runs in a shell of its own, which a failure leaves; the program goes with it.
(
    trap stop_program EXIT
    trap 'exit 1' TERM INT
    "$run" && touch "$work/passed"
)
outcome=$(cat "$work/outcome" 2>/dev/null)
if [ -f "$work/passed" ]; then
    if [ -n "$expected" ]; then
        log "now passes: remove it from tests/e2e/expected-failures"
        exit 1
    fi
    log "passed"
    exit 0
fi
if [ -n "$expected" ]; then
    case $outcome in
    "missing dialog: $expected" | "missing dialog: $expected ("*)
        log "stopped at the missing $expected dialog, as tests/e2e/expected-failures expects"
        exit 0
        ;;
    esac
    log "expected to stop at the missing $expected dialog"
fi
exit 1
