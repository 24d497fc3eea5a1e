# Task: print a recording's Graph to a PDF file. File > Print asks which window to print, then
# the toolkit's print dialog shows (the system's printers and "Print to File (PDF)"); the file
# name typed there receives one page holding the Graph: its traces in colour and its axis
# texts, read back by poppler's tools, which know nothing of the program.

# The print dialog after the window choice: a second window named "Print", not the first.
print_dialog_after() {
    local id
    id=$(window_id '^Print$')
    [ -n "$id" ] && [ "$id" != "$1" ]
}

path_task_print_graph() {
    open_sensing_template
    start_recording
    stop_recording
    settle
    local pdf="$work/printed graph.pdf"
    focus "$main_title"
    key ctrl+p
    wait_for 10 "the choice of the window to print" window_exists '^Print$'
    settle
    shot window-choice
    local choice
    choice=$(window_id '^Print$')
    focus '^Print$'
    key Return
    wait_for 15 "the print dialog" print_dialog_after "$choice"
    settle
    shot print-dialog
    # Its options: the page range and the copies.
    focus '^Print$'
    key alt+o
    settle
    shot print-dialog-options
    # The output file's field (its label's access key), the name typed, and Print.
    key alt+f
    key ctrl+a
    type_text "$pdf"
    settle
    shot file-typed
    key Return
    wait_for 15 "the print dialog to close" window_gone '^Print$'
    wait_for 20 "the PDF file" file_exists "$pdf"
    settle
    window_exists "$message_box" && { shot message; fail "printing said something went wrong"; }
    shot printed

    local info text
    info=$(pdfinfo "$pdf" 2>&1) || fail "pdfinfo cannot read the printed file: $info"
    echo "$info" | grep -Eq '^Pages: +1$' || fail "the Graph did not print on one page: $info"
    text=$(pdftotext "$pdf" - 2>&1) || fail "pdftotext cannot read the printed file"
    # The Graph's axes name the example's channels; the time axis is in seconds.
    local word
    for word in Temperature Time; do
        grep -q "$word" <<<"$text" || fail "the printed page lacks \"$word\": $(tr '\n' ' ' <<<"$text" | head -c 300)"
    done
    # The first page as a picture, kept beside the screenshots: the traces are in colour.
    pdftoppm -r 60 -png -singlefile -f 1 -l 1 "$pdf" "$shots/$path_name-pdf-page1" ||
        fail "pdftoppm cannot render the printed page"
    [ "$(coloured_pixels "$shots/$path_name-pdf-page1.png" "$(identify -format '%wx%h+0+0' "$shots/$path_name-pdf-page1.png")")" -gt 300 ] ||
        fail "the printed page shows no trace in colour"
    end_program_discarding
}
