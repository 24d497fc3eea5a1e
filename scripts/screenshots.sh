#!/usr/bin/env bash
# Takes the pictures a person looks at before a change lands, into build/screenshots:
# the program itself started on a virtual display with a fresh profile (the first screen, and
# the new document behind it with its Graph window, the interface and input sensors dialogs, a
# sample recording with the control panel's read-outs, the floated Key bar, the channel
# picker, the channel menu and the dialogs it and the menus open), then the tests that write
# pictures of single windows and bars (run with UPEX_SCREENSHOT_DIR pointing there) and the
# dialogs' gallery (into dialogs/).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
out="$PWD/$build/screenshots"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target uPEXa views_tests app_tests dialogs_tests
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
# Logging > Interface... on the new document, with the example-data interface connected.
UPEX_SHOT_TO="$out/program-interface-dialog.png" UPEX_START_DISMISS=1 UPEX_START_ACTIONS="click:149,8 click:182,255" \
    bash tests/app/program-start.sh "$program"
# Logging > Sensing, then Logging > Inputs...: the example interface's inputs and sensors.
UPEX_SHOT_TO="$out/program-inputs-dialog.png" UPEX_START_DISMISS=1 \
    UPEX_START_ACTIONS="click:149,8 click:173,187 click:149,8 click:173,277" bash tests/app/program-start.sh "$program"
# A sample recording: the cursor shown from the control panel's middle button, so that the
# panel shows every channel's reading and the Y and X read-outs.
sample="$PWD/resources/data/Samples/Data/Damped pendulum.jsm"
UPEX_SHOT_TO="$out/program-control-panel.png" UPEX_START_ACTIONS="click:54,91" \
    bash tests/app/program-start.sh "$program" "$sample"
# The Key bar floated from the View menu.
UPEX_SHOT_TO="$out/program-key-bar.png" UPEX_START_ACTIONS="click:96,9 click:118,208" \
    bash tests/app/program-start.sh "$program" "$sample"
# The channel picker a right click on the Graph window's left axis band opens.
UPEX_SHOT_TO="$out/program-channel-picker.png" UPEX_START_ACTIONS="rclick:131,400" \
    bash tests/app/program-start.sh "$program" "$sample"
# The tool bar's Axes button: the Graph settings dialog on the sample; then its format picker
# popped from the Format button.
UPEX_SHOT_TO="$out/program-graph-settings.png" UPEX_START_ACTIONS="click:404,38" \
    bash tests/app/program-start.sh "$program" "$sample"
UPEX_SHOT_TO="$out/program-graph-format-picker.png" UPEX_START_ACTIONS="click:404,38 click:863,386" \
    bash tests/app/program-start.sh "$program" "$sample"
# Edit > Options...
UPEX_SHOT_TO="$out/program-options.png" UPEX_START_ACTIONS="click:56,9 click:97,455" \
    bash tests/app/program-start.sh "$program" "$sample"
# Logging > Sensing, then Logging > Scope with the example-data interface: the scope's
# full-frame display with its panel, and its Spectrum box ticked so that the spectrum pane
# and the wave and spectrum panel show too. The example interface has no scope, so the
# panes stay empty.
UPEX_SHOT_TO="$out/program-scope.png" UPEX_START_DISMISS=1 \
    UPEX_START_ACTIONS="click:149,8 click:173,187 click:149,8 click:173,141 click:14,960" \
    bash tests/app/program-start.sh "$program"
# A sample with View > Notes: a line typed on the page and centred from the tool bar.
UPEX_SHOT_TO="$out/program-notes.png" \
    UPEX_START_ACTIONS="click:96,9 click:118,117 key:P key:e key:n key:d key:u key:l key:u key:m key:Return key:n key:o key:t key:e key:s key:Up click:542,38" \
    bash tests/app/program-start.sh "$program" "$sample"
# View > Table on the sample: the Table window fitted to its columns beside the Graph.
UPEX_SHOT_TO="$out/program-table-window.png" UPEX_START_ACTIONS="key:alt+v key:a" \
    bash tests/app/program-start.sh "$program" "$sample"
# View > Chart on the titration sample: the Chart beside the Graph, pH chosen from its
# channel menu (a right click in the Chart; the fourth channel, after Item, Time and Time A);
# then the menu's last item, Horizontal: pH as rows.
titration="$PWD/resources/data/Samples/Data/Acid-base titration.jsm"
UPEX_SHOT_TO="$out/program-chart-window.png" \
    UPEX_START_ACTIONS="key:alt+v key:h rclick:311,489 click:351,565" \
    bash tests/app/program-start.sh "$program" "$titration"
UPEX_SHOT_TO="$out/program-chart-horizontal.png" \
    UPEX_START_ACTIONS="key:alt+v key:h rclick:311,489 click:351,565 rclick:311,489 click:351,721" \
    bash tests/app/program-start.sh "$program" "$titration"
# Analysis > Settings... and Analysis > Trial Fit... on the sample: the trial fit opens on the
# channel the Graph shows ("&Formula..." shares the letter, so the item is reached from the
# menu's foot).
UPEX_SHOT_TO="$out/program-analysis-settings.png" UPEX_START_ACTIONS="key:alt+a key:e" \
    bash tests/app/program-start.sh "$program" "$sample"
UPEX_SHOT_TO="$out/program-trial-fit.png" UPEX_START_ACTIONS="key:alt+a key:Up key:Up key:Up key:Up key:Return" \
    bash tests/app/program-start.sh "$program" "$sample"
# A channel's Edit... (command 32836) from a double click on its heading in the Table beside
# the Graph: the pH channel's properties.
UPEX_SHOT_TO="$out/program-channel-edit.png" UPEX_START_ACTIONS="key:alt+v key:a dclick:240,96" \
    bash tests/app/program-start.sh "$program" "$PWD/resources/data/Samples/Data/Acid-base titration.jsm"
# The channel menu of a channel beside the Graph: a right click on the pH row of the control
# panel opens it at the row's corner; its Edit... opens the channel's properties.
UPEX_SHOT_TO="$out/program-channel-menu.png" UPEX_START_ACTIONS="rclick:45,176" \
    bash tests/app/program-start.sh "$program" "$PWD/resources/data/Samples/Data/Acid-base titration.jsm"
UPEX_SHOT_TO="$out/program-channel-menu-edit.png" UPEX_START_ACTIONS="rclick:45,176 key:e" \
    bash tests/app/program-start.sh "$program" "$PWD/resources/data/Samples/Data/Acid-base titration.jsm"
# Analysis > New Formula...: the new column's name taken as offered, then the variable editor's
# formula page on the new column.
UPEX_SHOT_TO="$out/program-new-formula.png" UPEX_START_ACTIONS="key:alt+a key:n key:Return" \
    bash tests/app/program-start.sh "$program" "$PWD/resources/data/Samples/Data/Acid-base titration.jsm"

# The Model template with View > Model: the create bar's rule button makes a rule, whose box a
# double click opens in the rule editor's condition page; the template's variable picked
# from the list, ">" and 5 typed on the keypad.
UPEX_SHOT_TO="$out/program-rule-editor.png" \
    UPEX_START_ACTIONS="key:alt+v key:m click:245,330 dclick:164,509 click:405,459 key:greater key:5" \
    bash tests/app/program-start.sh "$program" "$PWD/resources/data/New/Model.jsm"

# The shipped sample model opened from a file: its Model window comes back with the document,
# in the select tool; then Logging > Start runs the model, and the Model window shows it
# in the run tool while the Table, Chart and Bars fill.
model="$PWD/resources/data/Samples/Models/Going round a circle.jsm"
UPEX_SHOT_TO="$out/program-model-sample.png" bash tests/app/program-start.sh "$program" "$model"
UPEX_SHOT_TO="$out/program-model-run.png" UPEX_START_ACTIONS="key:alt+l key:s" \
    bash tests/app/program-start.sh "$program" "$model"
# The run tool's value setter: on the Model template a variable made from the create bar,
# Logging > Start, and a right click on the new variable's box while the model runs.
UPEX_SHOT_TO="$out/program-model-value-setter.png" \
    UPEX_START_ACTIONS="key:alt+v key:m click:146,330 key:alt+l key:s rclick:355,448" \
    bash tests/app/program-start.sh "$program" "$PWD/resources/data/New/Model.jsm"
# View > Model on a recording: its channels' boxes beside the Graph.
UPEX_SHOT_TO="$out/program-model-view.png" UPEX_START_ACTIONS="key:alt+v key:m" \
    bash tests/app/program-start.sh "$program" "$sample"

# The chooser's Movies tab, the shipped movie document opened from it with a double click,
# then Analysis > Readings, a click on the Graph and the arrow keys moving the cursor along
# the data: the Movie window beside the Graph shows the movie played to there.
UPEX_SHOT_TO="$out/program-movie-window.png" \
    UPEX_START_ACTIONS="click:311,23 dclick:167,130 key:alt+a key:r click:300,500 key:Right key:Right key:Right key:Right key:Right key:Right key:Right key:Right key:Right key:Right key:Right key:Right" \
    bash tests/app/program-start.sh "$program"

# The welcome pages over a new document: Help > Welcome..., then Collecting data and
# Measuring time and speed, which makes a timing document and shows its page. The fresh
# profile connects the example-data interface, whose name is "None"; it is never asked to
# identify sensors, so its box reads "None selected" and the welcome page's Sensors box finds
# none.
UPEX_SHOT_TO="$out/program-welcome.png" UPEX_START_DISMISS=1 UPEX_START_ACTIONS="click:265,8 key:w" \
    bash tests/app/program-start.sh "$program"
# Collecting data, then Logging data from sensors: a new sensing document and its page, whose
# Sensors box shows the example interface's inputs, each sensor's icon on its channel's colour.
UPEX_SHOT_TO="$out/program-welcome-logging.png" UPEX_START_DISMISS=1 \
    UPEX_START_ACTIONS="click:265,8 key:w click:522,460 click:522,405" bash tests/app/program-start.sh "$program"
UPEX_SHOT_TO="$out/program-welcome-timing.png" UPEX_START_DISMISS=1 \
    UPEX_START_ACTIONS="click:265,8 key:w click:522,460 click:522,571" bash tests/app/program-start.sh "$program"
export UPEX_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=offscreen
"$build/bin/views_tests" --gtest_filter='*Screenshot*:FormulaPictures*'
"$build/bin/app_tests" --gtest_filter='*Screenshot*:*Picture*'
# The dialogs' gallery: one picture per dialog state, in a folder of its own.
mkdir -p "$out/dialogs"
UPEX_SCREENSHOT_DIR="$out/dialogs" "$build/bin/dialogs_tests" --gtest_filter='*Gallery*'
ls -1 "$out"
