#!/usr/bin/env bash
# Runs a command where it can open windows:
#   scripts/with-display.sh [--virtual] [--screen WxHxD] [--wm-atoms] command [arguments...]
# With a display already there (and no --virtual) the command simply runs on it. Otherwise it runs in
# a virtual X display (Xvfb), 1920x1080x24 unless --screen says otherwise; without xvfb-run it runs
# as it is, and whatever needs a window will say so.
#
# A bare X server has no window manager. --wm-atoms makes the atoms one would create (with xprop),
# for a client that hovers over its own window; -noreset keeps them alive from one client to the next.
set -euo pipefail

virtual=0
atoms=0
screen="1920x1080x24"
while [ $# -gt 0 ]; do
    case "$1" in
        --virtual) virtual=1; shift ;;
        --wm-atoms) atoms=1; shift ;;
        --screen) screen="$2"; shift 2 ;;
        *) break ;;
    esac
done

if { [ -n "${DISPLAY:-}" ] && [ "$virtual" = 0 ]; } || ! command -v xvfb-run >/dev/null; then
    exec "$@"
fi

exec xvfb-run -a -s "-screen 0 $screen -noreset" bash -c '
    if [ "$0" = 1 ]; then
        for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE _NET_WM_PING _NET_WM_PID \
                    _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_STATE_HIDDEN; do
            xprop -root -f "$atom" 8s -set "$atom" x
        done
    fi
    exec "$@"' "$atoms" "$@"
