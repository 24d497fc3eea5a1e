#!/usr/bin/env bash
# scripts/check-unity-names.py over two fixture sources of one target: it names exactly the
# file-local names that would break a unity batch holding both, and passes a target whose
# sources do not clash.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'pair %s\npair %s\nalone %s\n' "$here/unity-names/first.cpp.txt" "$here/unity-names/second.cpp.txt" \
    "$here/unity-names/first.cpp.txt" >"$work/upex-unity-sources.txt"
if python3 "$root/scripts/check-unity-names.py" "$work" >"$work/out"; then
    echo "FAIL: the clashing pair passed"
    exit 1
fi
grep '^  ' "$work/out" | sed 's/ in .*//' >"$work/found"
# Not expected: the overload Half, the alias Bytes given one meaning twice, the macro SAME
# defined alike, g_calls in two named namespaces, a declaration of Canvas (not a definition),
# the member Widget::Draw, and the text in a string literal.
cat >"$work/expected" <<'LIST'
  pair: function Counter()
  pair: function Twice(int)
  pair: variable kPi
  pair: type Point
  pair: alias Text = std :: string
  pair: alias Text = std :: wstring
  pair: macro LIMIT
LIST
if ! diff <(sort "$work/expected") <(sort "$work/found"); then
    echo "FAIL: the clashes found differ from the expected ones (< expected, > found)"
    cat "$work/out"
    exit 1
fi

printf 'alone %s\n' "$here/unity-names/first.cpp.txt" >"$work/upex-unity-sources.txt"
python3 "$root/scripts/check-unity-names.py" "$work" >"$work/out" || { cat "$work/out"; echo "FAIL: one source clashed"; exit 1; }
echo "check-unity-names-test: passed"
