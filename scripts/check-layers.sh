#!/usr/bin/env bash
# Fails when a file outside the platform includes a toolkit header or the platform's
# private toolkit headers: everything above the platform sees plain C++ headers only.
# The platform's own tests and the benchmarks, which compare against the toolkit, may.
set -euo pipefail
cd "$(dirname "$0")/.."
hits=$(git grep -n -E '^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*|platform/qt/[^>"]*)[>"]' \
    -- '*.h' '*.hpp' '*.cpp' ':!platform/' ':!tests/platform/' ':!bench/' || true)
if [ -n "$hits" ]; then
    echo "check-layers: toolkit headers included outside the platform:"
    echo "$hits"
    exit 1
fi
