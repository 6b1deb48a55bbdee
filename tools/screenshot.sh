#!/usr/bin/env bash
# Makes the pictures of Quillory for README.md on Qt's offscreen platform: the main window with the
# sample database opened with the Open command, the table "Orders" and its columns expanded, the
# column "CustomerId" selected; then the table page of "Orders".
#
#   tools/screenshot.sh [BUILD_DIR] [OUTPUT] [PAGE]   defaults: build, docs/main-window.png, docs/table-page.png
set -euo pipefail

build="${1:-build}"
output="${2:-docs/main-window.png}"
page="${3:-docs/table-page.png}"
mkdir -p -- "$(dirname -- "$output")" "$(dirname -- "$page")"
output="$(cd -- "$(dirname -- "$output")" && pwd)/$(basename -- "$output")"
page="$(cd -- "$(dirname -- "$page")" && pwd)/$(basename -- "$page")"

cmake --build "$build" --target quillory-screenshot
if [ ! -f "$build/sample.sdf" ]; then
  tools/make-sample.sh "$build/sample.sdf"
fi
# From the build folder, so that the root item reads "sample.sdf", as the user types it.
cd -- "$build"
QT_QPA_PLATFORM=offscreen QT_ENABLE_HIGHDPI_SCALING=0 tests/shell/quillory-screenshot sample.sdf "$output" "$page"
echo "Wrote $output and $page"
