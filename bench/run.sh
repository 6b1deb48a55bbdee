#!/usr/bin/env bash
# Runs every benchmark on generated files: `make bench`. BUILD is the build folder.
set -euo pipefail
build="${1:-build}"
data="$build/bench-data"
mkdir -p "$data"
for rows in 10000 1000000; do
  [ -f "$data/t$rows.sdf" ] || tools/make-sample.sh --rows "$rows" "$data/t$rows.sdf"
done

echo "== dump tool, 1,000,000 rows, whole processes in pairs"
"$build/bench/quillory-dump-bench" "$data/t1000000.sdf" "$build/tools/quillory-dump"

echo "== table cursor, 1,000,000 rows"
"$build/bench/quillory-cursor-bench" "$data/t1000000.sdf"

small=$("$build/bench/quillory-cursor-bench" --memory "$data/t10000.sdf")
large=$("$build/bench/quillory-cursor-bench" --memory "$data/t1000000.sdf")
grow=$(( (large - small) / 1024 ))
echo "peak memory: 10,000 rows ${small} kB, 1,000,000 rows ${large} kB, difference ${grow} MB (goal <= 5 MB)"

echo "== data grid, 1,000,000 rows"
"$build/bench/quillory-grid-bench" "$data/t1000000.sdf"

small=$("$build/bench/quillory-grid-bench" --memory "$data/t10000.sdf")
large=$("$build/bench/quillory-grid-bench" --memory "$data/t1000000.sdf")
grow=$(( (large - small) / 1024 ))
echo "grid peak memory: 10,000 rows ${small} kB, 1,000,000 rows ${large} kB, difference ${grow} MB (goal <= 5 MB)"

echo "== grid window, 1,000,000 rows, every screen painted"
"$build/bench/quillory-grid-window-bench" "$data/t1000000.sdf" "$build/tools/quillory-dump"

small=$("$build/bench/quillory-grid-window-bench" --memory "$data/t10000.sdf")
large=$("$build/bench/quillory-grid-window-bench" --memory "$data/t1000000.sdf")
grow=$(( (large - small) / 1024 ))
echo "grid window peak memory: 10,000 rows ${small} kB, 1,000,000 rows ${large} kB, difference ${grow} MB (goal <= 5 MB)"
