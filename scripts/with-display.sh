#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: the server picks a free display number
# itself (-displayfd), so several runs at once (ctest -j, a screenshot beside the tests) never
# take the same one, as `xvfb-run -a` can when two start together. The server ends with the
# command, whose exit status is passed on.
#   with-display.sh [WIDTHxHEIGHT] -- command args...
set -euo pipefail
size=1280x1024
if [ "${1:-}" != -- ]; then size=$1; shift; fi
[ "${1:-}" = -- ] && shift
fifo=$(mktemp -u)
mkfifo "$fifo"
trap 'rm -f "$fifo"; [ -n "${server:-}" ] && kill "$server" 2>/dev/null; wait 2>/dev/null || true' EXIT
# Local connections only: the display lives as long as the command and serves nobody else.
# No reset when the last client leaves: a path that quits the program and starts it again
# would otherwise meet the server in the middle of its reset and be refused.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
server=$!
read -r -t 30 number <"$fifo" || { echo "with-display: the virtual display did not start" >&2; exit 1; }
export DISPLAY=":$number"
set +e
"$@"
status=$?
set -e
exit $status
