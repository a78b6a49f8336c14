#!/usr/bin/env bash
# The live panel flown by FlightGear itself, both ways, and a FlightGear flight through the
# main job (tests/browser/flightgear/flown_by_flightgear.mjs): installs FlightGear and what
# runs it headless when missing, builds what the test runs when the native tree is not
# built yet, and runs the test with every wait bounded. Leaves its pictures, the readings
# table, the recording and the job's output in out/flightgear (FLIGHTGEAR_OUT). Prints how
# long the stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
start=$(date +%s)
bash tools/setup.sh flightgear
if [ -z "${GAUGE_BUILD_DIR:-}" ]; then
  cmake --preset native > /dev/null
  cmake --build --preset native --target livepanel paneljob read_panel_picture Zorvane Quistral Brevolin Tavonne Ilvarra engine
fi
build=${GAUGE_BUILD_DIR:-$root/build}
export FLIGHTGEAR_OUT=${FLIGHTGEAR_OUT:-$root/out/flightgear}
cd tests/browser
if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/parse5 ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
# FlightGear runs in a process group of its own: should the test be stopped before it
# stopped FlightGear, the group goes too.
end_flightgear() {
  local group
  group=$(cat "$FLIGHTGEAR_OUT/flightgear.pid" 2> /dev/null) || return 0
  kill -KILL -- "-$group" 2> /dev/null || true
}
trap end_flightgear EXIT
status=0
GAUGE_BUILD_DIR=$build timeout --kill-after=20 420 node --test --test-timeout=400000 flightgear/flown_by_flightgear.mjs || status=$?
echo "FlightGear stage: $(( $(date +%s) - start )) s (FlightGear flying $(sed -n 's/.*"flying": "\(.*\)".*/\1/p' "$FLIGHTGEAR_OUT/timing.json" 2>/dev/null) s after its start)"
exit $status
