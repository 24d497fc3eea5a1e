#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the tests; then builds the
# toolkit-neutral layers with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs their tests again. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=${UPEX_JOBS:-$(nproc)}
build=${UPEX_BUILD_DIR:-$root/build}
asan=${UPEX_ASAN_DIR:-$root/build-asan}

bash scripts/check-format.sh
bash scripts/check-layers.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ "${UPEX_SKIP_SANITIZERS:-0}" != 1 ]; then
    # Only the libraries below the windows and their tests run under the sanitizers.
    sanitized_tests=(core_tests platform_tests)
    cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUPEX_SANITIZE=ON -DUPEX_BENCHMARKS=OFF >/dev/null
    cmake --build "$asan" -j "$jobs" --target "${sanitized_tests[@]}"
    regex=$(IFS='|'; echo "^(${sanitized_tests[*]})\$")
    ctest --test-dir "$asan" --output-on-failure -j "$jobs" -R "$regex"
fi
echo "test.sh: all passed"
