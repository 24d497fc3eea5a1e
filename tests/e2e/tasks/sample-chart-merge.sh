# The shipped titration sample is its recording and nothing else: opened, View > Chart charts
# pH first and the Temperature probe second (no empty or idle channel before them), and the
# saved document holds the recording's two columns. File > Merge of "Cooling of hot water"
# then brings in that sample's two temperature channels, item by item (the merge places
# readings by item, not by time), and no channel that document does not use: the saved
# result holds the titration's channels unchanged and the cooling recording's columns after
# them, with nothing beyond its 481 items.

sample_data_folder() {
    echo "$(dirname "$program")/../share/uPEXa/Samples/Data"
}

path_task_sample_chart_merge() {
    local drivers
    drivers="$(dirname "$recording")"
    open_sample "Acid-base titration"
    menu v h
    settle
    shot chart
    save_as "Titration"
    local saved="$user_docs/Titration.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/titration.txt"

    menu f m
    wait_for 10 "the file dialog of the merge" window_exists '^Open$'
    focus '^Open$'
    type_text "$(sample_data_folder)/Cooling of hot water.jsm"
    key Return
    wait_for 30 "the file dialog to close" window_gone '^Open$'
    settle
    shot merged
    window_exists "$message_box" && fail "the merge brought a message"
    save_as "Merged"
    saved="$user_docs/Merged.jsm"
    wait_for 10 "$saved" file_exists "$saved"
    read_document "$saved" "$work/merged.txt"

    python3 - "$work/titration.txt" "$work/merged.txt" "$drivers/Titration.csv" "$drivers/Cooling.csv" \
        > "$work/check.txt" 2>&1 <<'EOF' || fail "$(head -c 400 "$work/check.txt")"
import sys

def read(path):
    channels, chart = {}, None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("channel "):
            symbol, name, units, decimals, values = line[len("channel "):].split("|", 4)
            channels[symbol] = (name, [None if v == "-" else float(v) for v in values.split()])
        elif line.startswith("chart "):
            chart = line[len("chart "):].split("|")
    return channels, chart

def recording(path):
    return [[float(x) for x in line.split(",")] for line in open(path) if line.strip()]

def same(values, column, what):
    for item, value in enumerate(values):
        wanted = column[item] if item < len(column) else None
        if (value is None) != (wanted is None) or (wanted is not None and abs(value - wanted) > 1e-9):
            sys.exit(f"{what}: item {item} holds {value}, the recording gives {wanted}")

titration, chart = read(sys.argv[1])
acid = recording(sys.argv[3])
cooling = recording(sys.argv[4])
if list(titration) != ["n", "t", "p", "T"]:
    sys.exit(f"the sample holds the channels {list(titration)}, not n, t, p and T")
if chart != ["p", "T"]:
    sys.exit(f"the Chart charts {chart}, not pH and the Temperature probe")
same(titration["p"][1], [r[0] for r in acid], "pH")
same(titration["T"][1], [r[1] for r in acid], "the Temperature probe")

merged, _ = read(sys.argv[2])
if list(merged) != ["n", "t", "p", "T", "T1", "T2"]:
    sys.exit(f"the merge gave the channels {[(s, c[0]) for s, c in merged.items()]}")
if len(merged["p"][1]) != len(acid):
    sys.exit(f"the merged document holds {len(merged['p'][1])} items, the titration {len(acid)}")
same(merged["p"][1], [r[0] for r in acid], "pH after the merge")
same(merged["T"][1], [r[1] for r in acid], "the Temperature probe after the merge")
same(merged["T1"][1], [r[0] for r in cooling], "the merged Temperature probe1")
same(merged["T2"][1], [r[1] for r in cooling], "the merged Temperature probe2")
EOF
    end_program
}
