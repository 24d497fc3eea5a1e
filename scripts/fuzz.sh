#!/usr/bin/env bash
# The fuzz targets of tests/fuzz, built in a configuration of their own with clang (every
# library instrumented for libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer):
#   scripts/fuzz.sh TARGET SECONDS       a campaign of that length over the target's seeds;
#                                        new inputs go to build-fuzz/fuzz/work/TARGET, a
#                                        crash to build-fuzz/fuzz/crashes/TARGET
#   scripts/fuzz.sh --regress [TARGET]   each target (or the one) once over its seeds and
#                                        its reproducers in tests/fuzz/reproducers (no fuzzing)
#   scripts/fuzz.sh --list               the targets
# The build type is UPEX_BUILD_TYPE's (RelWithDebInfo), as in scripts/test.sh, which shares
# the build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${UPEX_FUZZ_DIR:-$root/build-fuzz}
jobs=${UPEX_JOBS:-$(nproc)}
targets=(archive_fuzzer rtf_fuzzer metafile_fuzzer dib_fuzzer sid_fuzzer eval_fuzzer online_index_fuzzer document_fuzzer movie_fuzzer)

usage() {
    sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
[ $# -ge 1 ] || usage
if [ "$1" = --list ]; then
    printf '%s\n' "${targets[@]}"
    exit 0
fi

known() {
    local t
    for t in "${targets[@]}"; do [ "$t" = "$1" ] && return 0; done
    echo "fuzz.sh: no target $1 (scripts/fuzz.sh --list)" >&2
    exit 2
}

build_targets() {
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${UPEX_BUILD_TYPE:-RelWithDebInfo}" -DCMAKE_C_COMPILER=clang \
        -DCMAKE_CXX_COMPILER=clang++ -DUPEX_FUZZ=ON -DUPEX_BENCHMARKS=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target fuzz_targets
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/common/lsan.supp}
corpus=$build/fuzz/corpus
# What a read may cost is bounded by what its file holds, and an input is a few kilobytes
# (its seeds a few hundred): one allocation of 64 MB, or a process grown past 2 GB, is a
# small input that grows, and a finding like a crash.
memory=(-rss_limit_mb=2048 -malloc_limit_mb=64)

if [ "$1" = --regress ]; then
    selected=("${targets[@]}")
    if [ $# -ge 2 ]; then
        known "$2"
        selected=("$2")
    fi
    build_targets
    # Reproducers of faults not mended yet are listed in tests/fuzz/reproducers/open (one
    # "target/file: what" a line) and left out, loudly; the mend deletes its line.
    open_list=tests/fuzz/reproducers/open
    for t in "${selected[@]}"; do
        inputs=()
        while IFS= read -r -d '' f; do
            if [ -f "$open_list" ] && grep -q "^${f#tests/fuzz/reproducers/}:" "$open_list"; then
                echo "fuzz.sh: left out, open fault: $(grep "^${f#tests/fuzz/reproducers/}:" "$open_list")"
                continue
            fi
            inputs+=("$f")
        done < <(find "$corpus/$t" "tests/fuzz/reproducers/$t" -type f ! -name '.*' -print0 2>/dev/null)
        count=${#inputs[@]}
        # Each input run once; a crash, leak or sanitizer report fails the run, and so does
        # an input that runs past 10 s: none takes a fifth of a second under the sanitizers,
        # and the slow inputs the reproducers keep took tens of seconds.
        printf '%s\0' "${inputs[@]}" |
            xargs -0 "$build/bin/$t" "${memory[@]}" -timeout=10 >"$build/fuzz/$t.log" 2>&1 || {
            cat "$build/fuzz/$t.log"
            echo "fuzz.sh: $t failed on its seeds or reproducers" >&2
            exit 1
        }
        echo "fuzz.sh: $t ran its $count inputs"
    done
    exit 0
fi

[ $# -eq 2 ] || usage
known "$1"
[[ "$2" =~ ^[0-9]+$ ]] || usage
build_targets
work=$build/fuzz/work/$1
crashes=$build/fuzz/crashes/$1
mkdir -p "$work" "$crashes"
"$build/bin/$1" "$work" "$corpus/$1" -max_total_time="$2" "${memory[@]}" -timeout=30 \
    -artifact_prefix="$crashes/" -print_final_stats=1
