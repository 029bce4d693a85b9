#!/usr/bin/env bash
# The standalone app joins a running JACK server with the audio set-up it remembers:
#   jack-session-test.sh STANDALONE_BINARY
# A private JACK server (dummy driver, no realtime, a name of its own so it meets no other server)
# runs; the app starts with a settings file in a scratch home that says JACK, as the app writes it
# when a user picks JACK in its audio settings. Its ports must appear in jack_lsp, four inputs of them
# (the main pair, then the key's), and the settings must still say JACK when it is gone.
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

home="$(mktemp -d "${TMPDIR:-/tmp}/orvane-jack.XXXXXX")"
export JACK_DEFAULT_SERVER="orvane-test-$$"
jack_pid="" app_pid=""
cleanup() {
    # The app runs under a virtual display's wrapper: its own process group ends with it.
    [ -z "$app_pid" ] || kill -- "-$app_pid" 2>/dev/null || true
    [ -z "$jack_pid" ] || kill "$jack_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

jackd --no-realtime -d dummy -C 4 -P 2 -r 48000 -p 256 >"$home/jackd.log" 2>&1 &
jack_pid=$!
timeout 20 jack_wait --wait >/dev/null 2>&1 || { cat "$home/jackd.log"; echo "jack-session-test: jackd did not start" >&2; exit 1; }

mkdir -p "$home/.config"
settings="$home/.config/Orvane.settings"
cat > "$settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="48000.0" audioDeviceBufferSize="256"/>
  </VALUE>
</PROPERTIES>
XML

setsid env HOME="$home" "$here/../../scripts/with-display.sh" --virtual "$app" >"$home/app.log" 2>&1 &
app_pid=$!

ports=""
# A minute, for a sanitized build on a loaded machine.
for _ in $(seq 120); do
    ports="$(jack_lsp 2>/dev/null | grep -i '^Orvane:' || true)"
    grep -q '^Orvane:in_4$' <<<"$ports" && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.5
done
if [ -z "$ports" ]; then
    echo "jack-session-test: no Orvane ports in jack_lsp; it listed:" >&2
    jack_lsp >&2 || true
    cat "$home/app.log" >&2
    exit 1
fi
echo "jack-session-test: the standalone app's ports on the JACK server:"
echo "$ports"
for port in in_1 in_2 in_3 in_4 out_1 out_2; do
    grep -q "^Orvane:$port\$" <<<"$ports" || { echo "jack-session-test: no port Orvane:$port (in_3 and in_4 are the key)" >&2; exit 1; }
done
grep -q 'deviceType="JACK"' "$settings" || { echo "jack-session-test: the app forgot its JACK set-up" >&2; exit 1; }
