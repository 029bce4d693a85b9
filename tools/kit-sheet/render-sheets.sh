#!/bin/sh
# Renders the kit's PNG sheets, hover states included, in a virtual X display:
#   tools/kit-sheet/render-sheets.sh build/tools/kit-sheet/orvane_kit_sheet [output-dir]
# A bare X server has no window manager, so the atoms one would create are made here first; -noreset
# keeps them alive between the clients.
set -e
tool="$1"
out="${2:-kit-sheets}"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" sh -c '
    for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING _NET_WM_PID \
                _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
        xprop -root -f "$atom" 8s -set "$atom" x
    done
    exec "$0" "$1"' "$tool" "$out"
