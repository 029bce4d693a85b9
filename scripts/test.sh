#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

orvane_install_packages
orvane_configure -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=ON
orvane_build

cd "$ORVANE_BUILD"
# GUI tests render headless; tests that open real windows need a display, so give them one.
"$ORVANE_ROOT/scripts/with-display.sh" ctest --output-on-failure --parallel "$ORVANE_JOBS"
