#!/usr/bin/env bash
# The pages people open, in Debian's chromium driven by Playwright: the live panel's page
# and the main job's summary page. Installs the tests' own npm packages when they are
# missing, then runs tests/browser against the native build (GAUGE_BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/../tests/browser"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
GAUGE_BUILD_DIR=${GAUGE_BUILD_DIR:-$(cd ../.. && pwd)/build} node --test
