#!/usr/bin/env bash
# Installs the native build into a temporary prefix, makes the .tar.gz and .deb packages,
# and runs the installed main job from a folder outside the repository, with no arguments:
# it must find everything relative to where it is installed. The installed gaugehost then
# flies the same flight without drawing and must write the same trace.
#
#   check_linux_install.sh [NATIVE_BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
prefix=$(mktemp -d)
away=$(mktemp -d)
trap 'rm -rf "$prefix" "$away"' EXIT

cmake --install "$build" --prefix "$prefix" --strip > /dev/null
(cd "$build" && cpack -G "TGZ;DEB" > /dev/null)
for package in "$build"/packages/*.tar.gz "$build"/packages/*.deb; do
  echo "package: $(basename "$package"), $(stat -c %s "$package") bytes"
done
# Read whole before it is searched: a search that stops early would break the pipe.
contents=$(dpkg-deb --contents "$build"/packages/*.deb)
grep -q './usr/bin/twin-turboprop-main-job' <<< "$contents"
grep -q './usr/share/twin-turboprop-gauges/flightgear/Protocol/gaugepanel.xml' <<< "$contents"
grep -q './usr/share/twin-turboprop-gauges/flightgear/profiles/c172p.txt' <<< "$contents"

# Nothing of the repository or the build may be reachable from here.
cd "$away"
"$prefix/bin/twin-turboprop-main-job" --version
"$prefix/bin/twin-turboprop-main-job"
for output in index.html flight.webm trace.csv alert.wav; do
  [ -e "out/$output" ] || { echo "installed main job: out/$output is missing" >&2; exit 1; }
done
"$prefix/bin/gaugehost" run --cycles 1 'Quistral!magrel' > /dev/null
# The flight without drawing traces what the main job traced, byte for byte, from a
# folder like the job's: the tone, and no decision height stored yet.
mkdir -p fly/Sound fly/Aircraft
cp out/Sound/RA_BEEP.WAV fly/Sound/
data=$prefix/share/twin-turboprop-gauges
(cd fly && "$prefix/bin/gaugehost" fly --panel "$data/panels/twin_turboprop.cfg" --scenario "$data/scenarios/default_flight.txt" \
  --trace trace.csv)
cmp fly/trace.csv out/trace.csv

# The installed live panel keeps its simulator folder in the user's state folder, with the
# installed tone, and saves the decision height there when hung up.
state=$away/state
XDG_STATE_HOME=$state "$prefix/bin/livepanel" --port 0 > live.log 2>&1 &
live=$!
for _ in $(seq 100); do grep -q 'live panel: open' live.log && break; sleep 0.1; done
grep -q 'live panel: open' live.log || { echo "installed live panel did not start:" >&2; cat live.log >&2; exit 1; }
kill -HUP "$live"
wait "$live" || { echo "installed live panel did not end cleanly on a hang-up" >&2; cat live.log >&2; exit 1; }
simulator=$state/twin-turboprop-gauges/livepanel
for kept in Sound/RA_BEEP.WAV Aircraft/zeva_dh_val.gcf; do
  [ -f "$simulator/$kept" ] || { echo "installed live panel: $simulator/$kept is missing" >&2; exit 1; }
done
[ ! -e Aircraft ] && [ ! -e Sound ] || { echo "installed live panel wrote into the current folder" >&2; exit 1; }
echo "installed main job: ran from $away with the installation in $prefix; gaugehost fly traced the same flight; the live panel kept its folder"
