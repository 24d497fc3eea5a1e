#!/usr/bin/env bash
# Runs chosen e2e paths again and again on a busy machine, as CI meets it: each run of a path
# (its virtual display, the program and every tool the path calls) is pinned with taskset to
# one slot of cores, together with busy loops pinned to the same cores, so that the path gets
# only a share of them. Several slots run side by side, each taking the next run from one
# queue. Prints a table of each path's runs and passes, with the reasons of its failures.
#   stress-e2e.sh [-n RUNS] [-c CORES] [-k CORES_PER_RUN] [-b BUSY_LOOPS] [-d BUILD_DIR] PATH... | all
#   -n  runs of each path (5)
#   -c  the cores to use, as taskset lists them ("5-7", "5,7"; the last core by default)
#   -k  cores of one slot (1): -c 4-7 -k 2 runs two paths at a time, each on two cores
#   -b  busy loops on each slot's cores (1)
#   -d  the build folder whose e2e tests run (build); the script builds nothing: build the
#       program, e2e-read-document and the drivers first (cmake --build build)
#   PATH  a path's name as e2e.sh knows it (virtual-logging, task-zone-save) or its ctest
#         name (e2e_virtual-logging); "all" takes every e2e test of the build
# Each run keeps its output and pictures in BUILD_DIR/stress-e2e/<path>-<run>/. Exits 0 only
# when every run passed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
cores=$(($(nproc) - 1))
per_run=1
busy=1
build=build
usage() {
    sed -n '/^#   stress-e2e.sh/,/^# Each run/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
while getopts n:c:k:b:d:h opt; do
    case $opt in
    n) runs=$OPTARG ;;
    c) cores=$OPTARG ;;
    k) per_run=$OPTARG ;;
    b) busy=$OPTARG ;;
    d) build=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || usage
build=$(cd "$build" && pwd)

# The cores as a list of numbers, cut into slots of per_run cores.
core_list=()
IFS=, read -ra parts <<<"$cores"
for part in "${parts[@]}"; do
    if [[ $part == *-* ]]; then
        for ((c = ${part%-*}; c <= ${part#*-}; c++)); do core_list+=("$c"); done
    else
        core_list+=("$part")
    fi
done
slots=()
for ((i = 0; i + per_run <= ${#core_list[@]}; i += per_run)); do
    slots+=("$(IFS=,; echo "${core_list[*]:i:per_run}")")
done
[ ${#slots[@]} -gt 0 ] || { echo "stress-e2e: fewer cores ($cores) than one slot takes ($per_run)" >&2; exit 2; }

out=$build/stress-e2e
rm -rf "$out"
mkdir -p "$out"

# Each e2e test's command and time limit, as ctest would run it: "name<TAB>timeout<TAB>command"
# with the command's words separated by the unit separator.
ctest --test-dir "$build" --show-only=json-v1 -L e2e >"$out/tests.json"
python3 - "$out/tests.json" >"$out/tests.tsv" <<'EOF'
import json, sys
for test in json.load(open(sys.argv[1]))["tests"]:
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    print(test["name"], props.get("TIMEOUT", 1500), "\x1f".join(test["command"]), sep="\t")
EOF
[ -s "$out/tests.tsv" ] || { echo "stress-e2e: $build has no e2e tests: build it first" >&2; exit 2; }

chosen=()
if [ "$*" = all ]; then
    mapfile -t chosen < <(cut -f1 "$out/tests.tsv")
else
    for name in "$@"; do
        name=e2e_${name#e2e_}
        grep -q "^$name	" "$out/tests.tsv" || { echo "stress-e2e: no e2e test $name in $build" >&2; exit 2; }
        chosen+=("$name")
    done
fi

# The queue: one line a run, taken under a lock by whichever slot is free.
queue=$out/queue
: >"$queue"
for ((r = 1; r <= runs; r++)); do
    for name in "${chosen[@]}"; do echo "$name $r" >>"$queue"; done
done
: >"$out/taken"

busy_pids=()
worker_pids=()
cleanup() {
    trap - EXIT INT TERM
    local pid
    # A run under way is ended through its timeout, which passes the signal to the path's
    # whole process group (the display, the program and the tools).
    for pid in $(cat "$out"/slot-*.run 2>/dev/null); do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${worker_pids[@]}" "${busy_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

next_run() {
    local line
    {
        flock 9
        line=$(sed -n "$(($(wc -l <"$out/taken") + 1))p" "$queue")
        [ -z "$line" ] || echo "$line" >>"$out/taken"
        echo "$line"
    } 9>"$out/lock"
}

# One slot: takes runs from the queue until it is empty, each pinned to the slot's cores.
worker() {
    local slot=$1 cpus=$2 name run limit command dir status reason
    local -a words
    trap 'exit 1' TERM
    while :; do
        read -r name run <<<"$(next_run)"
        [ -n "${name:-}" ] || break
        limit=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' "$out/tests.tsv")
        command=$(awk -F'\t' -v n="$name" '$1 == n { print $3 }' "$out/tests.tsv")
        IFS=$'\x1f' read -ra words <<<"$command"
        dir=$out/${name#e2e_}-$run
        mkdir -p "$dir"
        # The last word is the screenshot folder: each run keeps its own pictures.
        words[${#words[@]} - 1]=$dir
        local start=$SECONDS
        taskset -c "$cpus" timeout -k 10 "$limit" "${words[@]}" >"$dir/output.log" 2>&1 &
        echo $! >"$out/slot-$slot.run"
        status=0
        wait $! || status=$?
        rm -f "$out/slot-$slot.run"
        case $status in
        0) reason= ;;
        124 | 137) reason="timed out after $limit s" ;;
        77) reason="skipped (a tool is missing)" ;;
        *) reason=$(sed -n 's/^e2e\[[^]]*\]: FAILED: //p' "$dir/output.log" | tail -n 1)
           reason=${reason:-exit status $status} ;;
        esac
        printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$run" "$status" "$((SECONDS - start))" "$reason" >>"$out/results"
        printf 'stress-e2e: %-32s run %s on core %s: %s (%s s)\n' "$name" "$run" "$cpus" \
            "${reason:-passed}" "$((SECONDS - start))"
    done
}

started=$SECONDS
echo "stress-e2e: ${#chosen[@]} path(s) x $runs run(s) on ${#slots[@]} slot(s) ($(IFS=' '; echo "${slots[*]}")), $busy busy loop(s) each"
for ((s = 0; s < ${#slots[@]}; s++)); do
    for ((b = 0; b < busy; b++)); do
        taskset -c "${slots[s]}" sh -c 'while :; do :; done' &
        busy_pids+=($!)
    done
    worker "$s" "${slots[s]}" &
    worker_pids+=($!)
done
for pid in "${worker_pids[@]}"; do wait "$pid" || true; done
worker_pids=()

# The table: every path in the order chosen, its runs, its passes, and its failures' reasons
# each with how often it came.
echo
printf '%-36s %4s %6s  %s\n' path runs passes failures
failed=0
for name in "${chosen[@]}"; do
    total=$(awk -F'\t' -v n="$name" '$1 == n' "$out/results" | wc -l)
    passes=$(awk -F'\t' -v n="$name" '$1 == n && $3 == 0' "$out/results" | wc -l)
    reasons=$(awk -F'\t' -v n="$name" '$1 == n && $3 != 0 { print $5 }' "$out/results" | sort | uniq -c |
        awk '{ count = $1; $1 = ""; printf "%s%dx%s", (NR > 1 ? "; " : ""), count, $0 }')
    [ "$passes" = "$total" ] && [ "$total" = "$runs" ] || failed=1
    printf '%-36s %4s %6s  %s\n' "${name#e2e_}" "$total" "$passes" "$reasons"
done
echo
echo "stress-e2e: took $((SECONDS - started)) s; the runs' output and pictures are in $out"
exit $failed
