#!/usr/bin/env bash
# Sets up, checks that folders link only the layers below them, builds the native tree and
# runs every test, the live panel's browser tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset native
bash tools/layer_graph.sh build
cmake --build --preset native
ctest --preset native -j2
bash tools/test_browser.sh
