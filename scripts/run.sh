#!/usr/bin/env bash
# Installs what the program needs (quietly when all is there), builds it and starts it:
#   scripts/run.sh [document]
# The program runs on the display of the session it is started from; without one it says how
# to start it on a virtual display and ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${UPEX_BUILD_DIR:-$root/build}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display; start it on a virtual one: xvfb-run -a -s '-screen 0 1280x1024x24' scripts/run.sh [document]" >&2
    exit 2
fi

bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target uPEXa >/dev/null || {
    echo "run.sh: the build failed; run 'cmake --build $build --target uPEXa' to see why" >&2
    exit 1
}

# Layouts place the windows and bars at screen positions, which only the X11 platform
# honours; a user who chose another platform keeps it.
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -n "${DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=xcb
fi
exec "$build/bin/uPEXa" "$@"
