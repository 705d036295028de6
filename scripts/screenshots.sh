#!/usr/bin/env bash
# Draws every look at 100 % and 200 % into build/screenshots/ (offscreen, no
# display needed): the sample window, the about and skin dialogs, the
# placeholder and the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build --target qv_screenshots -j2
export QT_QPA_PLATFORM=offscreen
out=build/screenshots
rm -rf "$out"
build/qv_screenshots "$out"
QT_SCALE_FACTOR=2 build/qv_screenshots "$out"
