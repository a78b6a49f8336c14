#!/usr/bin/env bash
# The main job's figures side by side from one run on this machine: the frame benchmarks
# (Google Benchmark, one core; each frame also as a multiple of a plain copy of its
# pixels) and timed runs of the main job on the default flight (wall time, processor time
# over both threads, peak memory, the video's size): VP9 at 1280 x 720 (the default) and
# 1920 x 1080, AV1 and H.264 at 1280 x 720. Needs a built native tree (GAUGE_BUILD_DIR,
# default build).
#
#   bash tools/job_figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${GAUGE_BUILD_DIR:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== frame benchmarks (one core, medians of three runs)"
"$build/tests/job/panel_benchmark" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$out/frames.json" --benchmark_out_format=json > /dev/null 2>&1
python3 - "$out/frames.json" <<'PY'
import json, sys
runs = {r["run_name"]: r for r in json.load(open(sys.argv[1]))["benchmarks"] if r.get("aggregate_name") == "median"}
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
seconds = {name: r["real_time"] * scale[r["time_unit"]] for name, r in runs.items()}
floor = seconds["plain_copy"]
print(f"{'frame':<18}{'time':>12}{'per second':>14}{'plain copies':>15}")
for name, time in seconds.items():
    print(f"{name:<18}{time * 1e3:>10.3f} ms{1 / time:>14.0f}{time / floor:>15.1f}")
PY
echo "== the main job, timed, by codec and size"
run() {
  local name=$1
  shift
  printf '%-16s' "$name"
  GAUGE_BUILD_DIR=$build bash tools/main_job.sh "$out/$name" "$@" 2>/dev/null | grep -E "frames,"
  rm -rf "${out:?}/$name"
}
run vp9-720p
run vp9-1080p --video-width 1920
run av1-720p --video-codec av1
run h264-720p --video-codec h264
