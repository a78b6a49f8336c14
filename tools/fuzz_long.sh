#!/usr/bin/env bash
# Longer fuzzing than CI's: every target for MINUTES minutes each (default 60) in
# build-fuzz-long/, whose corpora grow from run to run. Prints and keeps a report of
# executions and findings per target in build-fuzz-long/report.txt.
#
#   bash tools/fuzz_long.sh [MINUTES [TARGET...]]
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
shift $(( $# >= 1 ? 1 : 0 ))
build=build-fuzz-long
mkdir -p "$build"
bash tools/run_fuzzers.sh "$build" $((minutes * 60)) "$@" | tee "$build/run.txt"
status=${PIPESTATUS[0]}
{
  echo "fuzzing of $(date -u +%Y-%m-%d), $minutes minutes per target, $(git rev-parse --short HEAD 2>/dev/null)"
  grep -E '^[a-z_]+: ' "$build/run.txt"
  echo "findings kept in $build/artifacts/: $(ls "$build/artifacts" | wc -l)"
} > "$build/report.txt"
cat "$build/report.txt"
exit "$status"
