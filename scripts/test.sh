#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the tests; then builds the libraries
# again with clang, AddressSanitizer and UndefinedBehaviorSanitizer, runs the core and
# platform tests there under the German locale (the one run that keeps the environment's),
# and runs every fuzz target of that build once over its seeds and reproducers.
# CI is set here, so a test whose outside checking program is missing fails rather than
# skips. Exits non-zero on any failure.
#
# Each stage prints its wall time and the CPU time of what it ran when it ends, and the
# whole run ends with a table of them (also when a stage failed).
#   UPEX_BUILD_TYPE   the build type of both builds (RelWithDebInfo; CI takes Lean, the
#                     same optimisation without debug information)
#   UPEX_JOBS         parallel jobs (the number of cores)
#   UPEX_BUILD_DIR, UPEX_FUZZ_DIR   the two build folders (build, build-fuzz)
#   UPEX_SKIP_SANITIZERS=1, UPEX_SKIP_FUZZ=1   leave out the sanitizer run, the fuzz run
#   UPEX_BENCHMARKS=OFF   leave the benchmarks unbuilt (CI: scripts/bench.sh builds them)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

export CI=${CI:-1}
jobs=${UPEX_JOBS:-$(nproc)}
build=${UPEX_BUILD_DIR:-$root/build}
export UPEX_BUILD_TYPE=${UPEX_BUILD_TYPE:-RelWithDebInfo}

# The CPU seconds (user + system) used so far by the commands this shell waited for, into
# $cpu_now. `times` runs in this shell: in a command substitution the counts would start again.
timesfile=$(mktemp)
cpu_now=0
count_cpu() {
    times >"$timesfile"
    cpu_now=$(awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
        printf "%.0f", total
    }' "$timesfile")
}
stage_table=()
stage_running=""
report() {
    local status=$?
    if [ -n "$stage_running" ]; then
        stage_table+=("$(printf '%-18s %7s %9s  %s' "$stage_running" "-" "-" "failed")")
    fi
    if [ ${#stage_table[@]} -gt 0 ]; then
        echo "test.sh: stage times on $jobs jobs, $UPEX_BUILD_TYPE ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
        printf '  %-18s %7s %9s\n' stage "wall s" "CPU s"
        printf '  %s\n' "${stage_table[@]}"
    fi
    rm -f "$timesfile"
    return $status
}
trap report EXIT
# stage NAME COMMAND...: runs the command as one timed stage.
stage() {
    local name=$1
    shift
    local wall_start=$SECONDS cpu_start wall cpu
    count_cpu
    cpu_start=$cpu_now
    stage_running=$name
    "$@"
    stage_running=""
    wall=$((SECONDS - wall_start))
    count_cpu
    cpu=$((cpu_now - cpu_start))
    echo "test.sh: stage $name took $wall s ($cpu s CPU)"
    stage_table+=("$(printf '%-18s %7s %9s' "$name" "$wall" "$cpu")")
}

checks() {
    bash scripts/check-format.sh
    bash scripts/check-layers.sh
}

stage install bash scripts/install-deps.sh
stage checks checks
stage configure cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$UPEX_BUILD_TYPE" \
    -DUPEX_BENCHMARKS="${UPEX_BENCHMARKS:-ON}" >/dev/null
# Two sources of one target with a file-local name alike break the unity build once they
# share a batch, and the batches of this build and the sanitizer build differ: checked for
# every pair here, before either build meets it.
stage "unity names" python3 scripts/check-unity-names.py "$build"
stage build cmake --build "$build" -j "$jobs"
stage tests ctest --test-dir "$build" --output-on-failure -j "$jobs"

# One clang build serves the sanitizer run and the fuzz targets: every library is built
# with AddressSanitizer and UndefinedBehaviorSanitizer (and fuzzing coverage), which costs
# one build where two separate ones cost twice.
fuzzbuild=${UPEX_FUZZ_DIR:-$root/build-fuzz}
export UPEX_FUZZ_DIR=$fuzzbuild
# The libraries below the windows and their tests run under the sanitizers, and the dialogs,
# whose identification worker shares the driver libraries with the main thread.
sanitized_tests=(core_tests platform_tests driver_records_tests engine_document_tests engine_driver_tests engine_analysis_tests engine_language_tests engine_acquisition_tests driver_base_tests krevane_tests dialogs_tests)

sanitizer_build() {
    cmake -S . -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE="$UPEX_BUILD_TYPE" -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DUPEX_FUZZ=ON -DUPEX_BENCHMARKS=OFF >/dev/null
    cmake --build "$fuzzbuild" -j "$jobs" --target "${sanitized_tests[@]}" fuzz_targets
}

sanitizer_tests() {
    local regex seen
    regex=$(IFS='|'; echo "^(${sanitized_tests[*]})\$")
    # This run is also the one under a user's locale: German writes numbers with a decimal
    # comma, and the test main keeps the environment's locale instead of forcing "C".
    LC_ALL=de_DE.UTF-8 UPEX_TEST_KEEP_LOCALE=1 ctest --test-dir "$fuzzbuild" --output-on-failure -j "$jobs" -R "$regex"
    seen=$(grep -ho 'Tests run in the locale "[^"]*"' "$fuzzbuild/Testing/Temporary/LastTest.log" | sort -u)
    echo "test.sh: sanitizer run: ${seen:-no locale reported}"
    [ "$seen" = 'Tests run in the locale "de_DE.UTF-8"' ] || { echo "test.sh: not run under de_DE.UTF-8" >&2; return 1; }
}

if [ "${UPEX_SKIP_SANITIZERS:-0}" != 1 ]; then
    stage "sanitizer build" sanitizer_build
    stage "sanitizer tests" sanitizer_tests
fi

if [ "${UPEX_SKIP_FUZZ:-0}" != 1 ]; then
    # Every fuzz target once over its seeds and the saved reproducers: a regression run, no
    # new fuzzing (scripts/fuzz.sh TARGET SECONDS runs a campaign).
    stage "fuzz run" bash scripts/fuzz.sh --regress
fi
echo "test.sh: all passed"
