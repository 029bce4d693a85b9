#!/bin/sh
# Renders the kit's PNG sheets, hover states included, in a virtual X display:
#   tools/kit-sheet/render-sheets.sh build/tools/kit-sheet/orvane_kit_sheet [output-dir]
set -e
tool="$1"
out="${2:-kit-sheets}"
exec "$(dirname "$0")/../../scripts/with-display.sh" --virtual --wm-atoms --screen 1280x1024x24 "$tool" "$out"
