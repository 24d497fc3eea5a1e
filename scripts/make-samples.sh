#!/usr/bin/env bash
# Makes the sample documents of the chooser's "Data" folder again from the example driver's
# recordings (drivers/example/data) and writes them into resources/data/Samples/Data, and the
# documents of its "New" folder (the set-ups a user starts from) into resources/data/New:
#   scripts/make-samples.sh
# Run it after the recordings or the document file format changed, and commit the result.
# The documents' thumbnails are pictures of the main window, taken on a virtual display of
# 1280 x 1024 when Xvfb is there and offscreen otherwise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${UPEX_BUILD_DIR:-$root/build}

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j "$(nproc)" --target make-samples Krevane >/dev/null || {
    echo "make-samples.sh: the build failed; run 'cmake --build $build --target make-samples' to see why" >&2
    exit 1
}

tool=("$build/bin/make-samples" "$root/drivers/example/data" "$root/resources/data/Samples/Data"
    "$root/resources/data/New")
if command -v Xvfb >/dev/null; then
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=xcb \
        bash "$root/scripts/with-display.sh" 1280x1024 -- "${tool[@]}"
else
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    HOME=$home XDG_CONFIG_HOME=$home/.config QT_QPA_PLATFORM=offscreen "${tool[@]}"
fi
rm -f "$root/resources/data/Samples/Data/.keep"
