#!/usr/bin/env bash
# Draws the application icon from the card's own art: the VU meter in its night-sky window, cut from
# the card's 2x picture, squared off with the window's dark sky and given rounded corners. Run it again
# only when the card's look changes; the PNGs it writes are committed beside it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
card="$here/../../tests/cardui/golden/card-2x.png"
command -v convert >/dev/null || { echo "make-icons: needs ImageMagick's convert" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
sky="$(convert "$card" -format '%[pixel:p{200,590}]' info:)"
# Inside the window's gold frame, around the meter; the sky fills the square above and below it.
convert "$card" -crop 550x470+163+132 +repage -background "$sky" -gravity center -extent 550x550 "$work/square.png"
convert -size 550x550 xc:none -fill white -draw "roundrectangle 0,0 549,549 70,70" "$work/mask.png"
convert "$work/square.png" "$work/mask.png" -alpha off -compose CopyOpacity -composite "$work/icon.png"

for size in 16 32 48 64 128 256; do
    convert "$work/icon.png" -filter Lanczos -resize "${size}x${size}" -strip "$here/orvane-$size.png"
done
