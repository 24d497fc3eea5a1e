#!/usr/bin/env bash
# Lists the functions of the program, our shared libraries and the example driver that run
# while the program starts into cmake/start-order/<target>.txt: first those that run until
# the main window shows, then those that run in the seconds after it (the interface's
# connection, the first document, the first drawing).
# The optimised build lays the listed functions side by side at the front of each file's
# code: a start then reads and maps a few hundred kilobytes of code instead of touching a page
# in every part of the files. Run it after a change to what the start does. A function the
# lists miss is placed as any other; a listed one that no longer exists is passed over.
#
#   scripts/start-order.sh [build folder]
#
# The build folder (default build/) holds an optimised build of uPEXa. Needs valgrind; runs
# the program on a virtual display with a fresh home, as on a first start.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program=$build/bin/uPEXa
[ -x "$program" ] || { echo "start-order: no program at $program" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "start-order: needs valgrind (apt-get install valgrind)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/run" "$work/out"
chmod 700 "$work/home/run"

# Run under callgrind until the main window shows (its title begins with the program's
# name), have callgrind write what ran so far, and a few seconds on what ran since.
cat >"$work/profile.sh" <<EOF
#!/usr/bin/env bash
set -u
cd "$work/out"
HOME="$work/home" XDG_RUNTIME_DIR="$work/home/run" XDG_CONFIG_HOME="$work/home/.config" \\
XDG_CACHE_HOME="$work/home/.cache" XDG_DATA_HOME="$work/home/.local/share" QT_QPA_PLATFORM=xcb \\
    valgrind --tool=callgrind --demangle=no --dump-instr=no "$program" >"$work/valgrind.txt" 2>&1 &
pid=\$!
for _ in \$(seq 1 600); do
    xdotool search --onlyvisible --name '^Vexlora Analysis' >/dev/null 2>&1 && break
    sleep 0.2
done
callgrind_control -d \$pid >/dev/null 2>&1
sleep 4
callgrind_control -d \$pid >/dev/null 2>&1
sleep 2
kill -9 \$pid 2>/dev/null
wait 2>/dev/null
exit 0
EOF
bash "$root/scripts/with-display.sh" -- bash "$work/profile.sh"

python3 - "$work/out" "$root/cmake/start-order" <<'EOF'
import collections, os, re, sys
out, dest = sys.argv[1], sys.argv[2]
# The files whose code is ours, by the name of their build target.
targets = {'uPEXa': 'uPEXa', 'libupex_platform.so': 'upex_platform', 'libupex_core.so': 'upex_core',
           'libupex_framework.so': 'upex_framework', 'libupex_driver_records.so': 'upex_driver_records',
           'Krevane.so': 'Krevane'}
# What ran until the window showed (the first part callgrind wrote, and the processes that
# ended before it), and what ran after (the second part).
ran = [collections.defaultdict(set), collections.defaultdict(set)]
for name in os.listdir(out):
    if not name.startswith('callgrind.out.'):
        continue
    after = name.endswith('.2')
    objects, functions, current = {}, {}, None
    for line in open(os.path.join(out, name), errors='replace'):
        m = re.match(r'(c?)(ob|fn)=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
        if not m:
            continue
        called, kind, key, text = m.groups()
        table = objects if kind == 'ob' else functions
        if text:
            table[key] = text
        if called:
            continue
        if kind == 'ob':
            current = objects.get(key)
        elif current:
            function = functions.get(key, '')
            # Addresses without a symbol and valgrind's own entries name no section.
            if function and not function.startswith(('0x', '(')):
                ran[after][os.path.basename(current)].add(function)
os.makedirs(dest, exist_ok=True)
for file, target in targets.items():
    before, later = ran[0].get(file, set()), ran[1].get(file, set()) - ran[0].get(file, set())
    if before or later:
        with open(os.path.join(dest, target + '.txt'), 'w') as f:
            f.write(''.join(n + '\n' for n in sorted(before) + sorted(later)))
        print(f'start-order: {target}: {len(before)} functions until the window shows, {len(later)} after')
EOF
