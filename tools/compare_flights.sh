#!/usr/bin/env bash
# Flies the default flight (gaugehost fly) through the native build and through other
# builds of the host and the modules, and compares each trace with the native one
# (tools/compare_traces.py: every element must agree, numbers within rounding):
#
#   compare_flights.sh NATIVE_BUILD [OTHER_BUILD...]
#
# A build with gaugehost.exe is a Windows one, run under wine (tools/wine_run.sh); a
# 32-bit Linux build runs through qemu-i386 where the kernel cannot run 32-bit programs.
# Each flight runs in a folder of its own holding the alert tone and an empty Aircraft
# folder, as the main job's does, so every flight starts from the factory decision height.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if (($# == 0)); then
  echo "usage: compare_flights.sh NATIVE_BUILD [OTHER_BUILD...]" >&2
  exit 2
fi
native=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# fly BUILD: the trace of the default flight through that build's host and modules.
fly() {
  local build=$1 name
  name=$(basename "$build")
  local host=("$build/gaugehost")
  if [[ -f $build/gaugehost.exe ]]; then
    host=(bash "$root/tools/wine_run.sh" "$build/gaugehost.exe")
  elif [[ $(od -An -tx1 -j4 -N1 "$build/gaugehost") == " 01" ]] && ! "$build/gaugehost" --version > /dev/null 2>&1; then
    host=(qemu-i386 "$build/gaugehost")
  fi
  mkdir -p "$work/$name/Sound" "$work/$name/Aircraft"
  cp "$native/Sound/RA_BEEP.WAV" "$work/$name/Sound/"
  local start=$SECONDS
  (cd "$work/$name" && "${host[@]}" fly --gauges "$build/gauges" --panel "$root/host/panels/twin_turboprop.cfg" \
    --scenario "$root/host/scenarios/default_flight.txt" --trace "$work/$name.csv")
  echo "$name: flown in $((SECONDS - start)) s"
}

fly "$native"
status=0
for other in "${@:2}"; do
  other=$(realpath "$other")
  fly "$other"
  echo "== $(basename "$other") against $(basename "$native")"
  python3 "$root/tools/compare_traces.py" "$work/$(basename "$native").csv" "$work/$(basename "$other").csv" || status=1
done
exit $status
