#!/usr/bin/env bash
# Installs the package into a scratch root with dpkg, loads what it installed as hosts would, removes
# it again and checks that nothing is left:
#   tests/packaging/installed-check.sh orvane_<version>_<arch>.deb BUILD_DIR
# BUILD_DIR is a test build (ORVANE_BUILD_TESTS=ON): its host test loads the installed VST3 and LV2
# bundles through the framework's hosting. Needs lilv's lv2ls and lv2apply.
set -euo pipefail
deb="$(realpath "$1")"
build="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/orvane-installed.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
fail() { echo "installed-check: $*" >&2; exit 1; }

# An empty dpkg database of its own: the scratch root has none of the dependencies, which the check
# does not need (the host's libraries serve), so those are forced.
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg_root=(dpkg --root="$root" --log=/dev/null --force-depends --force-not-root --force-script-chrootless)
"${dpkg_root[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not install $deb"; }
usr="$root/usr"

# Where hosts look: the bundles in the plain lib folders, and nothing of ours in a multiarch one.
for path in lib/lv2/Orvane.lv2/manifest.ttl lib/lv2/Orvane.lv2/orvane.ttl lib/lv2/Orvane.lv2/Orvane.so \
            lib/vst3/Orvane.vst3/Contents/x86_64-linux/Orvane.so bin/orvane bin/orvane-render \
            share/applications/com.brimwold.orvane.desktop share/metainfo/com.brimwold.orvane.metainfo.xml \
            share/icons/hicolor/256x256/apps/com.brimwold.orvane.png share/man/man1/orvane-render.1.gz \
            share/doc/orvane/copyright share/doc/orvane/LICENSE; do
    [ -e "$usr/$path" ] || fail "the package has no /usr/$path"
done
[ "$(uname -m)" = x86_64 ] || echo "installed-check: not x86_64; the VST3 path above is the x86_64 one" >&2
if find "$usr/lib" -mindepth 1 -maxdepth 1 -name '*-linux-gnu*' | grep -q .; then
    fail "something went into a multiarch folder: $(find "$usr/lib" -maxdepth 1 -name '*-linux-gnu*')"
fi
# FLAC belongs to the renderer alone: the plug-ins and the app read no files.
for plugin in "$usr/lib/lv2/Orvane.lv2/Orvane.so" "$usr/lib/vst3/Orvane.vst3/Contents/x86_64-linux/Orvane.so" "$usr/bin/orvane"; do
    if readelf -d "$plugin" | grep -qi 'NEEDED.*flac'; then fail "$plugin links FLAC"; fi
done
readelf -d "$usr/bin/orvane-render" | grep -qi 'NEEDED.*flac' || fail "the installed orvane-render does not link FLAC"
for exe in "$usr/bin/orvane" "$usr/bin/orvane-render"; do
    if ldd "$exe" | grep -q 'not found'; then fail "$exe misses libraries: $(ldd "$exe" | grep 'not found')"; fi
done

# lilv finds the three plug-ins in the installed bundle, and its command-line host runs them.
listed="$(LV2_PATH="$usr/lib/lv2" lv2ls)"
for uri in urn:brimwold:orvane urn:brimwold:orvane:mono urn:brimwold:orvane:sidechain; do
    grep -qx "$uri" <<<"$listed" || fail "lv2ls does not list $uri from the installed bundle: $listed"
done
bash "$here/write-test-wav.sh" "$scratch/in.wav" 2 48000 9600
bash "$here/write-test-wav.sh" "$scratch/mono.wav" 1 48000 9600
bash "$here/write-test-wav.sh" "$scratch/keyed.wav" 4 48000 9600
for run in "urn:brimwold:orvane in.wav" "urn:brimwold:orvane:mono mono.wav" "urn:brimwold:orvane:sidechain keyed.wav"; do
    set -- $run
    rm -f "$scratch/lv2.wav"
    LV2_PATH="$usr/lib/lv2" lv2apply -i "$scratch/$2" -o "$scratch/lv2.wav" "$1" >/dev/null
    [ -s "$scratch/lv2.wav" ] || fail "lv2apply wrote nothing through $1 in the installed bundle"
done
"$usr/bin/orvane-render" --peakReduction 8 "$scratch/in.wav" "$scratch/render.wav" >/dev/null
[ -s "$scratch/render.wav" ] || fail "the installed orvane-render wrote nothing"
"$usr/bin/orvane-render" --format flac "$scratch/in.wav" "$scratch/render.flac" >/dev/null
"$usr/bin/orvane-render" "$scratch/render.flac" "$scratch/from-flac.wav" >/dev/null
[ -s "$scratch/from-flac.wav" ] || fail "the installed orvane-render did not read the FLAC it wrote"

# The framework's hosting, as a DAW loads plug-ins, on the installed bundles.
LV2_PATH="$usr/lib/lv2" ORVANE_HOST_VST3_BUNDLE="$usr/lib/vst3/Orvane.vst3" ORVANE_HOST_LV2_BUNDLE="$usr/lib/lv2/Orvane.lv2" \
    "$here/../../scripts/with-display.sh" "$build/tests/host/orvane_host_tests_artefacts/Release/orvane_host_tests" \
    --gtest_filter='Formats/HostedPlugin.*' --gtest_brief=1

# Removing it leaves nothing behind but dpkg's own records.
"${dpkg_root[@]}" -r orvane >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg could not remove orvane"; }
left="$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path './var/lib' -not -path './var')"
[ -z "$left" ] || fail "removing the package left: $left"
echo "installed-check: installed, found by lv2ls, run by lv2apply and the framework's hosts, removed without a trace"
