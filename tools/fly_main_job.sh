#!/usr/bin/env bash
# The main job: flies the default flight over the default twin-turboprop panel and writes
# what the panel showed into an output folder (default: out, in the current folder).
# Installed (as twin-turboprop-main-job) it takes the programs, modules, panel, scenario
# and tone of its own installation; tools/main_job.sh names a build and the repository
# instead (GAUGE_PANELJOB, GAUGE_GAUGES_DIR, GAUGE_TONE, GAUGE_PANEL, GAUGE_SCENARIO).
#
#   twin-turboprop-main-job [OUT_FOLDER [PANELJOB_OPTIONS...]]
#
# The output folder gets index.html (the summary page: the video, plots of the flight,
# faults and settings; open it in a browser), flight.webm (the panel's video with the
# alert tone as its sound), trace.csv (every gauge's element values per frame) and
# alert.wav (the alert tone as the sound device played it); the option --frames adds
# frames/ (one PNG per frame), --animation an animated PNG (paneljob --help lists them
# all). The job runs inside the output folder, where the radio altimeter finds
# Sound/RA_BEEP.WAV and keeps its decision height in Aircraft/. Each file appears under its real name only
# once all are complete. Both this script and paneljob replace only what they wrote
# themselves: a folder holding anything else under their names is refused and left
# untouched.
set -euo pipefail

name=$(basename "$0")
prefix=$(cd "$(dirname "$0")/.." && pwd)
paneljob=${GAUGE_PANELJOB:-$prefix/bin/paneljob}
gauges=${GAUGE_GAUGES_DIR:-$prefix/lib/twin-turboprop-gauges/gauges}
data=$prefix/share/twin-turboprop-gauges
tone=${GAUGE_TONE:-$data/Sound/RA_BEEP.WAV}
panel=${GAUGE_PANEL:-$data/panels/twin_turboprop.cfg}
scenario=${GAUGE_SCENARIO:-$data/scenarios/default_flight.txt}

usage="Usage: $name [OUT_FOLDER [PANELJOB_OPTIONS...]]"
case ${1:-} in
  -h|--help)
    echo "Flies the default flight over the default panel and writes a video with the alert sound, a summary page, a trace and the alert sound track."
    echo "$usage"
    echo "OUT_FOLDER: the output folder (default: out)"
    echo "PANELJOB_OPTIONS: --frames (every frame as a PNG), --animation (an animated PNG), --video-width W"
    exit 0 ;;
  --version)
    "$paneljob" --version | sed "s/^paneljob/$name/"
    exit 0 ;;
  -*)
    echo "$name: unknown option $1: the output folder comes first" >&2
    echo "$usage" >&2
    exit 2 ;;
esac

out=${1:-out}
shift $(($# > 0 ? 1 : 0))
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

for needed in "$paneljob" "$gauges" "$tone" "$panel" "$scenario"; do
  if [ ! -e "$needed" ]; then
    echo "$name: $needed is missing: build the native tree or install the package" >&2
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
      echo "$name: $out/$file was not written by the main job; it is left untouched: move it away or choose another output folder" >&2
      exit 1
    fi
  done
fi
mkdir -p "$out/Sound" "$out/Aircraft"
touch "$marker"
cp "$tone" "$out/Sound/RA_BEEP.WAV"
# Every run starts from the factory decision height, so runs come out the same.
rm -f "$out/Aircraft/zeva_dh_val.gcf" "$out/Aircraft/zeva_dh_val.new"

cd "$out"
"$paneljob" --gauges "$gauges" --panel "$panel" --scenario "$scenario" --out . "$@"
echo "$name: done; open $out/index.html in a browser"
