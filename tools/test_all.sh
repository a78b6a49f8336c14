#!/usr/bin/env bash
# Installs what the main job and every test need, checks that folders link only the layers
# below them, builds the whole native tree and runs every test, the live panel's browser
# tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh tests
cmake --preset native
bash tools/layer_graph.sh build
cmake --build --preset native
ctest --preset native -j2
bash tools/test_browser.sh
