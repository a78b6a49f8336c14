#!/usr/bin/env bash
# The main job: flies the default scenario over the default twin-turboprop panel and
# writes what the panel showed. Installs what is missing and builds the native tree first
# (GAUGE_BUILD_DIR names an already built folder instead and skips both):
#
#   bash tools/main_job.sh [OUT_FOLDER [PANELJOB_OPTIONS...]]   (default: out, in the repository root)
#
# The output folder gets index.html (the summary page: the video, plots of the flight,
# faults and settings; open it in a browser), flight.webm (the panel's video with the
# alert tone as its sound), trace.csv (every gauge's element values per frame) and
# alert.wav (the alert tone as the sound device played it); --frames adds frames/ (one PNG
# per frame), --animation an animated PNG. The job runs inside the output folder, where
# the radio altimeter finds Sound/RA_BEEP.WAV and keeps its decision height in Aircraft/.
# Each file appears under its real name only once all are complete. Both programs replace
# only what they wrote themselves: a folder holding anything else under their names is
# refused and left untouched.
set -euo pipefail

out=${1:-out}
shift $(($# > 0 ? 1 : 0))
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -z "${GAUGE_BUILD_DIR:-}" ]; then
  bash tools/setup.sh
  cmake --preset native
  cmake --build --preset native
fi
build=${GAUGE_BUILD_DIR:-build}
case $build in /*) ;; *) build=$root/$build ;; esac

for needed in "$build/paneljob" "$build/gauges" "$build/Sound/RA_BEEP.WAV" \
              "$root/host/panels/twin_turboprop.cfg" "$root/host/scenarios/default_flight.txt"; do
  if [ ! -e "$needed" ]; then
    echo "main_job: $needed is missing: build the native tree first" >&2
    exit 1
  fi
done

# The tone and the decision-height store this script puts in the output folder; its
# marker says they are its own to replace.
marker=$out/.main_job
owned=(Sound/RA_BEEP.WAV Aircraft/zeva_dh_val.gcf)
if [ ! -f "$marker" ]; then
  for file in "${owned[@]}"; do
    if [ -e "$out/$file" ] || [ -L "$out/$file" ]; then
      echo "main_job: $out/$file was not written by main_job; it is left untouched: move it away or choose another output folder" >&2
      exit 1
    fi
  done
fi
mkdir -p "$out/Sound" "$out/Aircraft"
touch "$marker"
cp "$build/Sound/RA_BEEP.WAV" "$out/Sound/RA_BEEP.WAV"
# Every run starts from the factory decision height, so runs come out the same.
rm -f "$out/Aircraft/zeva_dh_val.gcf"

cd "$out"
"$build/paneljob" --gauges "$build/gauges" \
  --panel "$root/host/panels/twin_turboprop.cfg" \
  --scenario "$root/host/scenarios/default_flight.txt" \
  --out . "$@"
echo "main_job: done; open $out/index.html in a browser"
