#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the tests; then builds the libraries
# again with clang, AddressSanitizer and UndefinedBehaviorSanitizer, runs the core and
# platform tests there under the German locale (the one run that keeps the environment's),
# and runs every fuzz target of that build once over its seeds and reproducers.
# CI is set here, so a test whose outside checking program is missing fails rather than
# skips. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
export CI=${CI:-1}

jobs=${UPEX_JOBS:-$(nproc)}
build=${UPEX_BUILD_DIR:-$root/build}

bash scripts/check-format.sh
bash scripts/check-layers.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# One clang build serves the sanitizer run and the fuzz targets: every library is built
# with AddressSanitizer and UndefinedBehaviorSanitizer (and fuzzing coverage), which costs
# one build where two separate ones cost twice.
fuzzbuild=${UPEX_FUZZ_DIR:-$root/build-fuzz}
export UPEX_FUZZ_DIR=$fuzzbuild
if [ "${UPEX_SKIP_SANITIZERS:-0}" != 1 ]; then
    # The libraries below the windows and their tests run under the sanitizers, and the
    # dialogs, whose identification worker shares the driver libraries with the main thread.
    sanitized_tests=(core_tests platform_tests driver_records_tests engine_document_tests engine_driver_tests engine_analysis_tests engine_language_tests engine_acquisition_tests driver_base_tests krevane_tests dialogs_tests)
    cmake -S . -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DUPEX_FUZZ=ON -DUPEX_BENCHMARKS=OFF >/dev/null
    cmake --build "$fuzzbuild" -j "$jobs" --target "${sanitized_tests[@]}" fuzz_targets
    regex=$(IFS='|'; echo "^(${sanitized_tests[*]})\$")
    # This run is also the one under a user's locale: German writes numbers with a decimal
    # comma, and the test main keeps the environment's locale instead of forcing "C".
    LC_ALL=de_DE.UTF-8 UPEX_TEST_KEEP_LOCALE=1 ctest --test-dir "$fuzzbuild" --output-on-failure -j "$jobs" -R "$regex"
    seen=$(grep -ho 'Tests run in the locale "[^"]*"' "$fuzzbuild/Testing/Temporary/LastTest.log" | sort -u)
    echo "test.sh: sanitizer run: ${seen:-no locale reported}"
    [ "$seen" = 'Tests run in the locale "de_DE.UTF-8"' ] || { echo "test.sh: not run under de_DE.UTF-8" >&2; exit 1; }
fi

if [ "${UPEX_SKIP_FUZZ:-0}" != 1 ]; then
    # Every fuzz target once over its seeds and the saved reproducers: a regression run, no
    # new fuzzing (scripts/fuzz.sh TARGET SECONDS runs a campaign).
    start=$SECONDS
    bash scripts/fuzz.sh --regress
    echo "test.sh: fuzz regression run took $((SECONDS - start)) s"
fi
echo "test.sh: all passed"
