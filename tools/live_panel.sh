#!/usr/bin/env bash
# The live panel: the default twin-turboprop panel in a browser, flying the default
# flight in a loop (or fed by FlightGear or any program). Installs what is missing and
# builds the native tree first (GAUGE_BUILD_DIR names an already built folder instead and
# skips both), then serves the page and prints the address to open:
#
#   bash tools/live_panel.sh [livepanel options]
#
# for example --feed flightgear:5500 (then it prints the options to start FlightGear with),
# --profile c172p (a profile of host/flightgear/profiles by name, or a file), --feed
# lines:5600, --address 0.0.0.0, --port 8080, --rate 18 (see `livepanel --help`). The
# gauges run in out/live, where the radio altimeter finds Sound/RA_BEEP.WAV and keeps its
# decision height in Aircraft/.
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

# The default flight unless the command line names a feed of its own; the default
# profile unless it names one, a profile of this repository by its plain name.
profiles=$root/host/flightgear/profiles
feed=(--feed "scenario:$root/host/scenarios/default_flight.txt")
profile=(--profile "$profiles/twin_turboprop.txt")
arguments=()
while (($#)); do
  case $1 in
    --feed|--feed=*) feed=() ;;
    --profile=*) profile=(); set -- --profile "${1#--profile=}" "${@:2}" ;;
  esac
  if [[ $1 == --profile && $# -ge 2 ]]; then
    profile=(--profile "$2")
    [[ $2 == */* || $2 == *.* ]] || profile=(--profile "$profiles/$2.txt")
    shift 2
    continue
  fi
  arguments+=("$1")
  shift
done

exec "$build/livepanel" --gauges "$build/gauges" --panel "$root/host/panels/twin_turboprop.cfg" \
  --page "$root/host/live/page" --tone "$build/Sound/RA_BEEP.WAV" --sim-folder "$root/out/live" \
  "${profile[@]}" "${feed[@]}" "${arguments[@]}"
