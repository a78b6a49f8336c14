#!/usr/bin/env bash
# The main job from the repository: installs what the main job needs and is missing and
# builds what it runs into build/ (the main-job preset, without the tests and the live
# panel; a build/ already set up for everything stays so), then flies the default flight
# over the default twin-turboprop panel (tools/fly_main_job.sh says what it writes).
# GAUGE_BUILD_DIR names an already built folder instead and skips installing and building:
#
#   bash tools/main_job.sh [OUT_FOLDER [PANELJOB_OPTIONS...]]   (default: out, in the repository root)
set -euo pipefail

out=${1:-out}
shift $(($# > 0 ? 1 : 0))
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
cd "$(dirname "$0")/.."
root=$(pwd)
if [ -z "${GAUGE_BUILD_DIR:-}" ]; then
  bash tools/setup.sh main-job
  if grep -qs '^GAUGE_BUILD_TESTS:BOOL=ON$' build/CMakeCache.txt; then
    cmake --build --preset native --target main_job
  else
    cmake --preset main-job
    cmake --build --preset main-job
  fi
fi
build=${GAUGE_BUILD_DIR:-build}
case $build in /*) ;; *) build=$root/$build ;; esac

GAUGE_PANELJOB=$build/paneljob GAUGE_GAUGES_DIR=$build/gauges GAUGE_TONE=$build/Sound/RA_BEEP.WAV \
  GAUGE_PANEL=$root/host/panels/twin_turboprop.cfg GAUGE_SCENARIO=$root/host/scenarios/default_flight.txt \
  exec bash tools/fly_main_job.sh "$out" "$@"
