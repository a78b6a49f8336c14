#!/usr/bin/env bash
# Installs what building and testing need on Debian 12, skipping what is already there.
# With the argument flightgear, also FlightGear (about 1.8 GB) and what runs it headless,
# for tools/test_flightgear.sh.
set -euo pipefail
packages=(
  cmake ninja-build g++ git python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  gcc-multilib g++-multilib qemu-user
  g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64
  dpkg-dev file fakeroot
  clang libclang-rt-14-dev
  libcairo2-dev libpng-dev fonts-dejavu-core
  libboost-dev nlohmann-json3-dev libcli11-dev zlib1g-dev libexpat1-dev
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  chromium
)
if [[ ${1:-} == flightgear ]]; then
  packages+=(flightgear xvfb xauth dbus-daemon)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
# The live panel's browser tests run on Node.js; the machine's own is used when it has one.
command -v node > /dev/null && command -v npm > /dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
