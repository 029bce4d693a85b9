#!/usr/bin/env bash
# Writes a 16-bit PCM WAV of a loud square wave, so a check can run audio through a plug-in with
# nothing but the shell: write-test-wav.sh FILE CHANNELS RATE FRAMES
set -euo pipefail
file="$1" channels="$2" rate="$3" frames="$4"
bytes=$((frames * channels * 2))
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
{
    printf 'RIFF'; le32 $((36 + bytes)); printf 'WAVEfmt '; le32 16; le16 1; le16 "$channels"
    le32 "$rate"; le32 $((rate * channels * 2)); le16 $((channels * 2)); le16 16
    printf 'data'; le32 "$bytes"
    # 100 frames high, 100 frames low: a 240 Hz square wave at 48 kHz, about -2.5 dBFS.
    high="$(printf '\x60\x60%.0s' $(seq 1 "$channels"))" low="$(printf '\xa0\xa0%.0s' $(seq 1 "$channels"))"
    period="$(for _ in $(seq 100); do printf '%s' "$high"; done; for _ in $(seq 100); do printf '%s' "$low"; done)"
    for _ in $(seq $((frames / 200))); do printf '%s' "$period"; done
} > "$file"
