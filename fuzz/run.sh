#!/usr/bin/env bash
# Runs the fuzz target over database bytes, bounded.
#
#   fuzz/run.sh BUILD_DIR [SECONDS]   fuzzes for SECONDS (default 300), keeping what it learns in
#                                     BUILD_DIR/corpus for the next run
#   fuzz/run.sh --smoke BUILD_DIR     a short run with a fixed seed and a fixed number of inputs, from
#                                     the seeds alone, as `make test` runs it
#
# Inputs that crash, hang or break one of the target's checks are written to BUILD_DIR/findings/ and
# the run fails. The seeds come from fuzz/make-seeds.sh (made by the build).
set -euo pipefail

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
[ $# -ge 1 ] || { echo "usage: fuzz/run.sh [--smoke] BUILD_DIR [SECONDS]" >&2; exit 2; }
build="$1"
seconds="${2:-300}"

target="$build/quillory_fuzz_read_path"
seeds="$build/seeds"
findings="$build/findings"
[ -x "$target" ] && [ -d "$seeds" ] || { echo "fuzz/run.sh: build $build first (make fuzz-build)" >&2; exit 2; }
mkdir -p "$findings"

export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
# A reading that takes this long is a hang; the slowest seed takes a few milliseconds.
common=(-timeout=30 -rss_limit_mb=3000 -dict="$(dirname "$0")/quillory.dict" -artifact_prefix="$findings/"
        -print_final_stats=1)

if [ "$smoke" -eq 1 ]; then
  # New inputs go to a scratch folder, so the smoke run always starts from the seeds alone.
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  "$target" "${common[@]}" -seed=1 -runs=3000 "$scratch" "$seeds" > "$build/smoke.log" 2>&1 || {
    tail -n 60 "$build/smoke.log" >&2
    echo "fuzz smoke run failed: see $build/smoke.log and $findings/" >&2
    exit 1
  }
  grep -E '^(Done|stat::number_of_executed_units)' "$build/smoke.log" || true
  echo "fuzz smoke run: no findings"
else
  mkdir -p "$build/corpus"
  "$target" "${common[@]}" -max_total_time="$seconds" "$build/corpus" "$seeds"
fi
