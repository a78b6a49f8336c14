#!/usr/bin/env bash
# The live panel's page in Debian's chromium, driven by Playwright: installs the test's own
# npm packages when they are missing, then runs tests/live/browser against the native
# build (GAUGE_BUILD_DIR, default build).
set -euo pipefail
cd "$(dirname "$0")/../tests/live/browser"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
GAUGE_BUILD_DIR=${GAUGE_BUILD_DIR:-$(cd ../../.. && pwd)/build} node --test
