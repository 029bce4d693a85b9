#!/usr/bin/env bash
# Fetches JUCE 8 as Debian's source package from the trixie suite, without touching the system's apt
# sources: a private sources list, state and lists directory live in the cache folder. The archive is
# the Debian mirror the machine's apt already uses (or ORVANE_DEBIAN_MIRROR), so mirrors and proxies
# set up for apt apply here too. Debian's patches make JUCE link the system libpng, libjpeg and zlib.
# Prints the unpacked tree's path on success.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/debian-mirror.sh"

version="${ORVANE_JUCE_DEBIAN_VERSION:-8.0.6+ds-2}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/orvane"
# The version names a folder that is replaced whole: only a Debian version's characters, no path.
if ! [[ "$version" =~ ^[0-9][A-Za-z0-9.+~:-]*$ ]]; then
    echo "fetch-juce: ORVANE_JUCE_DEBIAN_VERSION is not a Debian version: \"$version\"" >&2
    exit 1
fi
tree="$cache/juce-$version"

if [ -f "$tree/CMakeLists.txt" ] && [ -d "$tree/modules/juce_audio_processors" ]; then
    echo "$tree"
    exit 0
fi

command -v apt-get >/dev/null || { echo "fetch-juce: no apt-get here" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "fetch-juce: dpkg-source missing (install dpkg-dev)" >&2; exit 1; }

mirror="${ORVANE_DEBIAN_MIRROR:-}"
if [ -z "$mirror" ]; then
    # Where this machine's apt keeps its sources, as apt itself reports them.
    list=/etc/apt/sources.list parts=/etc/apt/sources.list.d
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d 2>/dev/null || true)"
    mirror="$(orvane_debian_mirror "$list" "$parts")" || {
        echo "fetch-juce: no Debian archive in this machine's apt sources ($list, $parts);" \
             "set ORVANE_DEBIAN_MIRROR to a Debian mirror's URI, or ORVANE_JUCE_DIR to a JUCE 8 tree" >&2
        exit 1
    }
fi
# It becomes one line of a sources list: a URI and nothing else.
if ! [[ "$mirror" =~ ^[A-Za-z0-9+.-]+:[^[:space:][:cntrl:]]+$ ]]; then
    echo "fetch-juce: ORVANE_DEBIAN_MIRROR must be a single URI, not \"$mirror\"" >&2
    exit 1
fi

apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$cache/download"
echo "deb-src $mirror trixie main" > "$apt_dir/sources.list"
apt_opts=(-o "APT::Sandbox::User=root" -o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=-"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
          -o "APT::Get::List-Cleanup=0")

apt-get "${apt_opts[@]}" update -qq >&2
work="$(mktemp -d "$cache/download/juce.XXXXXX")"
trap 'rm -rf "$work"' EXIT
( cd "$work" && apt-get "${apt_opts[@]}" source --download-only -qq "juce=$version" >&2 )
dsc="$(ls "$work"/juce_*.dsc | head -n 1)"
# Unpack next to the final place, then move it in, so an interrupted run never leaves half a tree.
rm -rf "$work/tree"
dpkg-source --no-check -x "$dsc" "$work/tree" >&2
rm -rf "$tree"
mv "$work/tree" "$tree"
echo "$tree"
