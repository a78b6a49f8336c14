#!/usr/bin/env bash
# Checks the Windows package for simulator pilots from the zip itself: unpacks it and reads
# what a pilot gets (layout, line ends, the panel.cfg fragment, the modules' exports,
# imports, version resources, symbols and bitmaps) with the native build's tests, and
# audits every instruction of the modules for the simulators' Pentium (audit_pentium.sh).
#
#   check_windows_package.sh ZIP [NATIVE_BUILD_DIR]      (default: build)
set -euo pipefail
zip=$(realpath "$1")
build=$(realpath "${2:-build}")
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
GAUGE_WINDOWS_PACKAGE=$unpacked "$build/tests/packaging/package_tests"
GAUGE_WIN32_GAUGE_DIR=$unpacked/Gauges "$build/tests/tools/artwork_tests" --gtest_filter='*WindowsFileCarriesEveryDeclaredBitmap*'
bash "$(dirname "$0")/audit_pentium.sh" "$unpacked"/Gauges/*.gau
