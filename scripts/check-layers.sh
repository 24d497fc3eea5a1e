#!/usr/bin/env bash
# Holds the order of the layers. Every source folder has a rank; a file may include headers
# of its own rank or below, never above. The exceptions are named one by one with their
# reason. It also fails when a file outside the platform includes a toolkit header or the
# platform's private toolkit headers: everything above the platform sees plain C++ headers.
# The tests, the benchmarks and the build-time tools stand outside the order.
set -euo pipefail
cd "$(dirname "$0")/.."

hits=$(git grep -n -E '^\s*#\s*include\s*[<"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>"]*|platform/qt/[^>"]*)[>"]' \
    -- '*.h' '*.hpp' '*.cpp' ':!platform/' ':!tests/platform/' ':!bench/' || true)
if [ -n "$hits" ]; then
    echo "check-layers: toolkit headers included outside the platform:"
    echo "$hits"
    exit 1
fi

exec python3 - "$@" <<'EOF'
import re, subprocess, sys

# Folder -> rank, lowest first. A folder not named takes the rank of the nearest named
# folder above it (engine/document/channels is engine/document).
RANKS = [
    ("resources", 0),            # the resource ids, which every layer names
    ("resources/UpexResources.h", 2.5),  # the compiled module, handed to the resource loader
    ("platform/base", 1),
    ("platform/system", 2),
    ("platform/gdi", 3),
    ("platform/metafile", 4),
    ("platform/windows", 5),
    ("platform/controls", 6),
    ("platform/richedit", 7),
    ("platform/docview", 8),
    ("platform/qt", 9),          # private glue of the platform's parts, see EXCEPTIONS
    ("core", 10),
    ("framework", 11),
    ("framework/graph", 12),
    ("media", 13),
    ("engine/records", 14),      # shared with every driver library
    ("drivers", 15),             # driver libraries: the records and what is below them
    ("engine/document", 16),     # one library split by concern; its sub-folders share a rank
    ("engine/driver", 17),
    ("engine/analysis", 18),
    ("engine/language", 19),
    ("engine/acquisition", 20),
    ("views/common", 21),
    ("views/graph", 22),
    ("views/table", 23),         # the drawing libraries of the other data windows, one
    ("views/chart", 24),         # rank each, so that none leans on a sibling unseen
    ("views/scope", 25),
    ("views/model", 26),
    ("views/movie", 27),         # a movie's objects are model objects
    ("views/window", 28),        # the data windows, which use every drawing library
    ("app/bars", 29),
    ("app/dialogs", 30),         # uses the bars' pickers
    ("app", 31),
    ("app/program", 32),
]

# (including file or folder, included file or folder, reason). A pair matches when the
# including path starts with the first and the included path with the second.
EXCEPTIONS = [
    ("platform/", "platform/qt/",
     "the toolkit glue is private to the platform and shared by all its parts"),
    ("platform/qt/", "platform/",
     "the toolkit glue adapts the widgets of every part of the platform"),
    ("platform/gdi/", "platform/windows/",
     "a client DC draws into its window's backing image, as a window's DC does on the system"),
    ("platform/gdi/", "platform/metafile/",
     "a DC can record into a metafile and play one back, as the system's DC can"),
    ("platform/windows/", "platform/controls/",
     "windows of registered control classes are made by the controls part, behind CreateWindow"),
    ("platform/windows/", "platform/richedit/",
     "the rich-edit window class is created by name like every other window class"),
    ("platform/windows/", "platform/docview/",
     "the message loop gives frames their idle update and pre-translation, as the framework does"),
    ("platform/controls/", "platform/docview/",
     "dialog bars are control bars of a frame"),
]

def rank_of(path):
    best = None
    for folder, rank in RANKS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, rank)
    return best

def excepted(src, dst):
    return any(src.startswith(a) and dst.startswith(b) for a, b, _ in EXCEPTIONS)

files = subprocess.run(["git", "ls-files", "*.h", "*.cpp"], capture_output=True, text=True,
                       check=True).stdout.split()
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
bad = []
unranked = set()
for path in files:
    if path.split("/")[0] in ("tests", "bench", "tools"):
        continue
    src = rank_of(path)
    if src is None:
        unranked.add(path.rsplit("/", 1)[0])
        continue
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = include.match(line)
            if not m or "/" not in m.group(1):
                continue
            target = m.group(1)
            dst = rank_of(target)
            if dst is None or dst[1] <= src[1] or excepted(path, target):
                continue
            bad.append(f"{path}:{number}: {src[0]} (rank {src[1]}) includes {target} "
                       f"({dst[0]}, rank {dst[1]})")
if unranked:
    print("check-layers: folders missing from the rank table: " + ", ".join(sorted(unranked)))
    sys.exit(1)
if bad:
    print("check-layers: includes that go up a layer:")
    print("\n".join(bad))
    sys.exit(1)
EOF
