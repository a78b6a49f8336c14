#!/usr/bin/env bash
# The live panel's figures under the load of real use, measured on a real livepanel
# process of the native build (GAUGE_BUILD_DIR, default build): a hundred pages, pages
# opening together and after a restart, a page that never reads, a page that seeks, random
# datagrams on both feeds. Each figure is a counter beside its target; the run fails when
# the server dies or leaves a page without pictures.
#
#   bash tools/live_figures.sh [--short] [Google Benchmark options]
#
# --short is the form CI runs: fewer pages, trials and messages, about half a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
exec "${GAUGE_BUILD_DIR:-build}/tests/live/live_load" "$@"
