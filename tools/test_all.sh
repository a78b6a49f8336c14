#!/usr/bin/env bash
# Sets up, builds the native tree and runs every test, the live panel's browser tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset native
cmake --build --preset native
ctest --preset native -j2
bash tools/test_browser.sh
