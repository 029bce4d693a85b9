#!/usr/bin/env bash
# The set-up's reading of apt's sources, on sources files as machines have them: each fixture folder
# holds a sources.list and/or a sources.list.d; the table says which mirror must be found, or "none".
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/debian-mirror.sh"

cases=(
    "one-line|http://mirror.example.org/debian"
    "security-first|https://ftp.example.net/pub/debian"
    "deb822|http://deb.example.com/debian"
    "deb822-disabled|http://first.example.com/debian"
    "third-party-first|http://z.example.org/debian"
    "ignored-names|none"
    "empty|none"
)

failed=0
for row in "${cases[@]}"; do
    name="${row%%|*}" want="${row#*|}"
    root="$here/mirrors/$name"
    got="$(orvane_debian_mirror "$root/sources.list" "$root/sources.list.d")" || got=none
    if [ "$got" = "$want" ]; then
        echo "ok   $name: $got"
    else
        echo "FAIL $name: found $got, expected $want"
        failed=1
    fi
done

# Without a Debian source the fetch stops and names the variable that sets one. apt-config is asked
# where the sources are, so point it at the empty fixture.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
out="$(HOME="$scratch" bash -c '
    cfg="$HOME/apt.conf"
    printf "Dir::Etc::sourcelist \"%s\";\nDir::Etc::sourceparts \"%s\";\n" "$1/sources.list" "$1" > "$cfg"
    APT_CONFIG="$cfg" ORVANE_JUCE_DEBIAN_VERSION=0-none bash "$2" 2>&1; echo "exit $?"
' _ "$here/mirrors/empty" "$here/../../scripts/fetch-juce.sh")"
if [[ "$out" == *ORVANE_DEBIAN_MIRROR* && "$out" == *"exit 1"* ]]; then
    echo "ok   no source: stops naming ORVANE_DEBIAN_MIRROR"
else
    echo "FAIL no source: $out"
    failed=1
fi

# A mirror given by hand becomes one line of a sources list; anything but a single URI is refused.
out="$(HOME="$scratch" ORVANE_JUCE_DEBIAN_VERSION=0-none ORVANE_DEBIAN_MIRROR=$'http://a.example/debian trixie main\ndeb http://b.example/x' \
       bash "$here/../../scripts/fetch-juce.sh" 2>&1; echo "exit $?")"
if [[ "$out" == *"single URI"* && "$out" == *"exit 1"* ]]; then
    echo "ok   a mirror with more than a URI is refused"
else
    echo "FAIL a mirror with more than a URI: $out"
    failed=1
fi
# The version pin names a folder the fetch replaces whole: a path in it is refused before anything.
out="$(HOME="$scratch" ORVANE_JUCE_DEBIAN_VERSION="8.0.6/../../../elsewhere" bash "$here/../../scripts/fetch-juce.sh" 2>&1; echo "exit $?")"
if [[ "$out" == *"not a Debian version"* && "$out" == *"exit 1"* ]]; then
    echo "ok   a version with a path in it is refused"
else
    echo "FAIL a version with a path in it: $out"
    failed=1
fi
exit $failed
