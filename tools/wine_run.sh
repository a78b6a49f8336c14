#!/usr/bin/env bash
# Runs an x86_64 Windows program under wine64, as CMake's emulator for the win64 build:
#
#   wine_run.sh PROGRAM.exe [ARGUMENTS...]
#
# in a wine prefix of its own (GAUGE_WINE_PREFIX, default: a folder per user in /tmp),
# made on first use: no display (wine's null graphics driver: windows and message boxes
# still come up, and the programs answer them) and ALSA's null device as the sound card,
# so that DirectSound has a device that plays into nothing.
set -euo pipefail
wine=/usr/lib/wine/wine64
prefix=${GAUGE_WINE_PREFIX:-/tmp/gauge-wine-$(id -u)}
mkdir -p "$prefix/home"
export WINEPREFIX=$prefix HOME=$prefix/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
(
  flock 9
  if [ ! -f "$prefix/.ready" ]; then
    printf 'pcm.!default { type null }\nctl.!default { type null }\n' > "$HOME/.asoundrc"
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f > /dev/null
    touch "$prefix/.ready"
  fi
) 9> "$prefix.lock"
exec "$wine" "$@"
