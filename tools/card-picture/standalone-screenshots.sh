#!/bin/bash
# Screenshots the standalone app's card in a virtual X display with audio flowing through it:
#   tools/card-picture/standalone-screenshots.sh build/Orvane_artefacts/Release/Standalone/Orvane [output-dir]
#
# Without a sound card, a private PulseAudio server stands in: a 1 kHz sine at -6 dBFS as the input, a
# null sink as the output, reached through ALSA's pulse plugin. Needs pulseaudio, libasound2-plugins,
# xvfb, xdotool, x11-utils and imagemagick. Writes card-1x.png (the window at card size, pointer away),
# card-1x-pointer.png (pointer over the card) and card-largest.png (the window at its largest).
set -e
app="$(realpath "$1")"
out="$(realpath -m "${2:-standalone-shots}")"
mkdir -p "$out"

sandbox="$(mktemp -d)"
export HOME="$sandbox/home" XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME/.config" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The standalone mutes its input by default, against feedback through speakers; nothing here can feed back.
cat > "$HOME/.config/Orvane.settings" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
EOF

pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=file:"$sandbox/pulse.log" \
    -L module-native-protocol-unix \
    -L "module-null-sink sink_name=silent rate=48000" \
    -L "module-sine-source source_name=tone rate=48000 frequency=1000" &
pulse=$!
trap 'kill $pulse 2>/dev/null; rm -rf "$sandbox"' EXIT
sleep 2

# Tall enough for the largest card plus the window's title bar.
"$(dirname "$0")/../../scripts/with-display.sh" --virtual --screen 1920x1400x24 bash -c '
    app="$1"; out="$2"
    "$app" > /dev/null 2>&1 &
    pid=$!
    sleep 8
    win=$(xdotool search --onlyvisible --name "Orvane" | head -1)
    xdotool windowmove "$win" 0 0
    xdotool mousemove 1900 1380
    sleep 2
    eval "$(xwininfo -id "$win" | sed -n "s/^  Width: \(.*\)/w=\1/p; s/^  Height: \(.*\)/h=\1/p")"
    import -window root -crop "${w}x${h}+0+0" "$out/card-1x.png"
    xdotool mousemove 330 560
    sleep 1
    import -window root -crop "${w}x${h}+0+0" "$out/card-1x-pointer.png"
    xdotool mousemove 1900 1380
    xdotool windowsize "$win" 1000 1390
    sleep 3
    import -window root -crop "900x1270+0+0" "$out/card-largest.png"
    kill $pid
    wait $pid 2>/dev/null || true
' _ "$app" "$out"

ls "$out"
