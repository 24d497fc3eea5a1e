#!/usr/bin/env bash
# Builds the benchmarks (build/, optimised with debug information), runs every one of them
# pinned to one core when taskset is there, so that project and peer share that core, and
# prints one table of the project/peer pairs (scripts/bench-table.py) with the machine's load.
# Each program writes its results to build/bench/<program>.json. Extra arguments go to each
# benchmark program (e.g. --benchmark_filter=Csv); BENCH_REPETITIONS (default 3) sets the
# repetitions whose medians the table shows, BENCH_CORE (default 0) the core.
# BENCH_WARM_HEAP=1 keeps freed memory in the process (no mmap, no trimming), so that
# project and peer reuse pages already touched: on a virtual machine where a fresh page
# costs more than the work done on it, that shows the work itself.
set -euo pipefail
if [ "${BENCH_WARM_HEAP:-0}" = 1 ]; then
    export GLIBC_TUNABLES=glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=68719476736
fi
cd "$(dirname "$0")/.."
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPEX_BENCHMARKS=ON >/dev/null
mapfile -t programs < <(for f in bench/*.cpp; do basename "$f" .cpp; done)
cmake --build "$build" -j 3 --target "${programs[@]}"
pin=()
if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c "${BENCH_CORE:-0}")
fi
mkdir -p "$build/bench"
results=()
for p in "${programs[@]}"; do
    echo "=== $p"
    out="$build/bench/$p.json"
    rm -f "$out"
    "${pin[@]}" "$build/bin/$p" --benchmark_repetitions="${BENCH_REPETITIONS:-3}" \
        --benchmark_report_aggregates_only=true \
        --benchmark_out="$out" --benchmark_out_format=json "$@"
    results+=("$out")
done
echo
python3 scripts/bench-table.py "${results[@]}"
