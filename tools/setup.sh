#!/usr/bin/env bash
# Installs on Debian 12 what one purpose needs, skipping what is already there:
#
#   setup.sh main-job     what the main job builds and runs with (tools/main_job.sh)
#   setup.sh [tests]      that, and what every test and every other build needs besides
#   setup.sh flightgear   all of that, and FlightGear (about 1.8 GB) with what runs it
#                         headless, for tools/test_flightgear.sh
set -euo pipefail

# The compiler and build tools; what paneljob links: cairo (the modules' artwork programs
# draw with it too), libpng and zlib, FFmpeg's libraries, Expat, JSON for Modern C++ and
# CLI11; the fonts the renderer draws readouts in.
main_job=(
  cmake ninja-build g++ pkgconf
  libcairo2-dev libpng-dev zlib1g-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libexpat1-dev nlohmann-json3-dev libcli11-dev
)
# GoogleTest and Google Benchmark; the live panel's Boost; the 32-bit Linux build and
# qemu to run it; the Windows builds and wine64; the packages' tools; the fuzzers' clang;
# the scripts' python3 and git; chromium for the browser tests (Node.js below).
tests=(
  git python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libboost-dev
  gcc-multilib g++-multilib qemu-user
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64
  dpkg-dev file fakeroot
  clang libclang-rt-14-dev
  chromium
)
flightgear=(flightgear xvfb xauth dbus-daemon)

purpose=${1:-tests}
case $purpose in
  main-job) packages=("${main_job[@]}") ;;
  tests) packages=("${main_job[@]}" "${tests[@]}") ;;
  flightgear) packages=("${main_job[@]}" "${tests[@]}" "${flightgear[@]}") ;;
  *)
    echo "setup.sh: unknown purpose '$purpose': main-job, tests or flightgear" >&2
    exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The browser tests run on Node.js; the machine's own is used when it has one.
if [[ $purpose != main-job ]]; then
  command -v node > /dev/null && command -v npm > /dev/null || missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
