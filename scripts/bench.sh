#!/usr/bin/env bash
# Builds the benchmarks (build/, optimised with debug information), runs every one of them
# pinned to one core when taskset is there, so that project and peer share that core, and
# prints one table of the project/peer pairs (scripts/bench-table.py) with the machine's load.
# Project and peer run in the same process, their repetitions interleaved (Google
# Benchmark's random interleaving), so that a change in the machine's load falls on both;
# the table pairs the n-th repetition of each and shows the median of the pairs' ratios.
# Each program writes its results to build/bench/<program>.json. Extra arguments go to each
# benchmark program (e.g. --benchmark_filter=Csv); BENCH_REPETITIONS (default 5, at least 5)
# sets the repetitions, BENCH_MIN_TIME (default 0.1) the seconds each repetition runs at
# least (a benchmark that fixes its iterations keeps them), BENCH_CORE (default: the last core) the core or cores (a taskset
# list such as 0,1), BENCH_BUILD_DIR (default build) the build folder and BENCH_BUILD_TYPE
# (default RelWithDebInfo; Lean is the same optimisation without debug information) its type.
# BENCH_WARM_HEAP=1 keeps freed memory in the process (no mmap, no trimming), so that
# project and peer reuse pages already touched: on a virtual machine where a fresh page
# costs more than the work done on it, that shows the work itself.
set -euo pipefail
if [ "${BENCH_WARM_HEAP:-0}" = 1 ]; then
    export GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=68719476736
fi
cd "$(dirname "$0")/.."
build=${BENCH_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BENCH_BUILD_TYPE:-RelWithDebInfo}" -DUPEX_BENCHMARKS=ON >/dev/null
# The benchmarks the build declares: one whose library is missing (muparser, xcb) is left out.
mapfile -t programs < <(for f in bench/*.cpp; do
    p=$(basename "$f" .cpp)
    if grep -q "^build $p: phony" "$build/build.ninja"; then echo "$p"; fi
done)
cmake --build "$build" -j 3 --target "${programs[@]}"
repetitions=${BENCH_REPETITIONS:-5}
if [ "$repetitions" -lt 5 ]; then
    repetitions=5
fi
pin=()
if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c "${BENCH_CORE:-$(($(nproc) - 1))}")
fi
mkdir -p "$build/bench"
results=()
for p in "${programs[@]}"; do
    echo "=== $p ($(date +%T))"
    out="$build/bench/$p.json"
    rm -f "$out"
    # The start benchmark shows windows: on a virtual display of its own when there is none.
    display=()
    if [ "$p" = bench_start ] && [ -z "${DISPLAY:-}" ]; then
        display=(bash scripts/with-display.sh --)
    fi
    # ... and in a session with a message bus, as every desktop session has: without one, the
    # bus library of whichever program first asks for it (the toolkit's accessibility does)
    # searches the path for a launcher, which no desktop start does.
    if [ "$p" = bench_start ] && [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
        command -v dbus-run-session >/dev/null 2>&1; then
        display+=(dbus-run-session --)
    fi
    "${display[@]}" "${pin[@]}" "$build/bin/$p" --benchmark_repetitions="$repetitions" \
        --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true \
        --benchmark_min_time="${BENCH_MIN_TIME:-0.1}" \
        --benchmark_out="$out" --benchmark_out_format=json "$@"
    results+=("$out")
done
echo
python3 scripts/bench-table.py "${results[@]}"
