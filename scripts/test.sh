#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

orvane_install_packages
orvane_configure -DORVANE_BUILD_TESTS=ON -DORVANE_BUILD_BENCH=ON
orvane_build

cd "$ORVANE_BUILD"
# GUI tests render headless; tests that open real windows need a display, so give them one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --parallel "$ORVANE_JOBS"
else
    ctest --output-on-failure --parallel "$ORVANE_JOBS"
fi
