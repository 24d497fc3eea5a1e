#!/usr/bin/env bash
# Builds the tests that write pictures and runs them with UPEX_SCREENSHOT_DIR pointing at
# build/screenshots, where the PNG renders are left for a person to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
out="$PWD/$build/screenshots"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target views_tests app_tests
mkdir -p "$out"
UPEX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen "$build/bin/views_tests" --gtest_filter='*Screenshot*:FormulaPictures*'
# The control panel, the Key bar and the picker menus' entries and pictures.
UPEX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen "$build/bin/app_tests" --gtest_filter='ControlPanel.Screenshot:KeyBar.Screenshot:PickerMenus.Screenshot'
ls -1 "$out"
