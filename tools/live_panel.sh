#!/usr/bin/env bash
# The live panel: the default twin-turboprop panel in a browser, flying the default
# flight in a loop (or fed by FlightGear or any program). Installs what is missing and
# builds the native tree first (GAUGE_BUILD_DIR names an already built folder instead and
# skips both), then serves the page and prints the address to open:
#
#   bash tools/live_panel.sh [livepanel options]
#
# for example --feed flightgear:5500, --feed lines:5600, --address 0.0.0.0, --port 8080,
# --rate 18 (see `livepanel --help`). The gauges run in out/live, where the radio
# altimeter finds Sound/RA_BEEP.WAV and keeps its decision height in Aircraft/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -z "${GAUGE_BUILD_DIR:-}" ]; then
  bash tools/setup.sh
  cmake --preset native
  cmake --build --preset native
fi
build=${GAUGE_BUILD_DIR:-build}
case $build in /*) ;; *) build=$root/$build ;; esac

# The default flight unless the command line names a feed of its own.
feed=(--feed "scenario:$root/host/scenarios/default_flight.txt")
for argument in "$@"; do
  case $argument in --feed|--feed=*) feed=() ;; esac
done

exec "$build/livepanel" --gauges "$build/gauges" --panel "$root/host/panels/twin_turboprop.cfg" \
  --page "$root/host/live/page" --mapping "$root/host/live/flightgear/mapping.txt" --tone "$build/Sound/RA_BEEP.WAV" \
  --sim-folder "$root/out/live" "${feed[@]}" "$@"
