#!/usr/bin/env bash
# Takes the pictures a person looks at before a change lands, into build/screenshots:
# the program itself started on a virtual display with a fresh profile (the first screen, and
# the new document behind it with its Graph window), then the tests that write pictures of single windows and bars
# (run with UPEX_SCREENSHOT_DIR pointing there).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
out="$PWD/$build/screenshots"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target uPEXa views_tests app_tests
mkdir -p "$out"

program="$PWD/$build/bin/uPEXa"
UPEX_SHOT_TO="$out/program-first-screen.png" bash tests/app/program-start.sh "$program"
# The new document behind the chooser, its Graph window opened from the tool bar: the data
# windows tiled with the bars and the status bar.
UPEX_SHOT_TO="$out/program-new-document.png" UPEX_START_DISMISS=1 UPEX_START_ACTIONS="click:159,38" \
    bash tests/app/program-start.sh "$program"
# The pointer resting on a channel of the control panel: the main tooltip's two-line tip of
# the channel's label and comment.
UPEX_SHOT_TO="$out/program-panel-tip.png" UPEX_START_DISMISS=1 UPEX_START_ACTIONS="move:17,160" \
    bash tests/app/program-start.sh "$program"
# The largest tool-bar buttons a user can choose (the smallest are the default above).
UPEX_SHOT_TO="$out/program-toolbar-size-5.png" UPEX_START_DISMISS=1 \
    UPEX_START_PROFILE='[Option]\nToolbarSize=dword:00000005\n' bash tests/app/program-start.sh "$program"

export UPEX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen
"$build/bin/views_tests" --gtest_filter='*Screenshot*:FormulaPictures*'
"$build/bin/app_tests" --gtest_filter='*Screenshot*:*Picture*'
ls -1 "$out"
