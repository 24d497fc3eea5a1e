#!/usr/bin/env bash
# Builds the benchmarks (build/, optimised with debug information) and runs every one of
# them, pinned to one core when taskset is there, so that their figures can be compared.
# Extra arguments go to each benchmark program (e.g. --benchmark_filter=Million).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUPEX_BENCHMARKS=ON >/dev/null
mapfile -t programs < <(for f in bench/*.cpp; do basename "$f" .cpp; done)
cmake --build "$build" -j 3 --target "${programs[@]}"
pin=()
if command -v taskset >/dev/null 2>&1; then
    pin=(taskset -c 0)
fi
for p in "${programs[@]}"; do
    echo "=== $p"
    "${pin[@]}" "$build/bin/$p" "$@"
done
