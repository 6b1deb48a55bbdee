#!/usr/bin/env bash
# Makes the picture of Quillory's main window for README.md on Qt's offscreen platform: the sample
# database opened with the Open command, the table "Orders" and its columns expanded, the column
# "CustomerId" selected.
#
#   tools/screenshot.sh [BUILD_DIR] [OUTPUT]     defaults: build, docs/main-window.png
set -euo pipefail

build="${1:-build}"
output="${2:-docs/main-window.png}"
mkdir -p -- "$(dirname -- "$output")"
output="$(cd -- "$(dirname -- "$output")" && pwd)/$(basename -- "$output")"

cmake --build "$build" --target quillory-screenshot
if [ ! -f "$build/sample.sdf" ]; then
  tools/make-sample.sh "$build/sample.sdf"
fi
# From the build folder, so that the root item reads "sample.sdf", as the user types it.
cd -- "$build"
QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0 tests/shell/quillory-screenshot sample.sdf "$output"
echo "Wrote $output"
