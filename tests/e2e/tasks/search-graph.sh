# Edit > Search on "Charging a capacitor": a search for 4.9902 leaves in the Table the rows
# whose numbers show it, and the Graph draws those rows and no other. The rows are worked out
# by figures.py from the saved document's values as the Table writes them (each channel with
# its own decimals); the Graph's points of Voltage and Current on those rows, placed on their
# own scales, must show ink in the picture, and no point of another row may.
path_task_search_graph() {
    open_sample "Charging a capacitor"
    menu e e
    wait_dialog "Search"
    settle
    focus '^Search$'
    type_text "4.9902"
    shot search
    key Return
    wait_for 10 "the Search dialog to close" window_gone '^Search$'
    settle
    shot found
    grab "$work/found.png"

    save_as "Found"
    local saved="$user_docs/Found.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_analysis "$saved" "$work/saved.txt"
    grep -q '^graph 0 [0-9] 0 t|V|C$' "$work/saved.txt" ||
        fail "the Graph does not plot V and C against t: $(grep '^graph' "$work/saved.txt")"
    local rows
    rows=$(figures rows "$work/saved.txt" "$work/found.png" 4.9902) ||
        fail "the Graph after the search: $(tr '\n' ';' <<< "$rows" | head -c 600)"
    log "rows found and drawn: $rows"
    [ "$(wc -w <<< "$rows")" = 6 ] || fail "the search finds the rows $rows, not six"
    end_program
}
