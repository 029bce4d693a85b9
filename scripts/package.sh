#!/usr/bin/env bash
# Builds the Debian package orvane_<version>_<arch>.deb and the source tarball
# orvane-<version>-source.tar.xz into package/ (ORVANE_PACKAGE_DIR). The package is made with dpkg-deb
# from what `cmake --install` lays out under /usr, so it holds exactly what a system-wide install from
# source holds. An existing build folder (ORVANE_BUILD_DIR, build/ by default) is reused as it is
# configured: the test build's tree packages without a second build.
#
#   scripts/package.sh            build what is missing, package, validate
#   ORVANE_PACKAGE_LINTIAN=0 ...  skip lintian (the desktop entry and metainfo are always validated)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

out="${ORVANE_PACKAGE_DIR:-$ORVANE_ROOT/package}"
maintainer="${ORVANE_MAINTAINER:-Brimwold <orvane@brimwold.invalid>}"
build_type="${ORVANE_BUILD_TYPE:-Release}"

# The maintainer becomes a control field: one line, a name and an address.
if ! [[ "$maintainer" =~ ^[^[:cntrl:]\<\>]+\ \<[^[:space:][:cntrl:]\<\>]+@[^[:space:][:cntrl:]\<\>]+\>$ ]]; then
    echo "package: ORVANE_MAINTAINER must read \"Name <address>\", not \"$maintainer\"" >&2
    exit 1
fi

# Fills a template's @NAME@ fields with values taken literally, whatever characters they hold.
fill() {
    local text
    text="$(cat "$1")"
    shift
    while [ $# -gt 1 ]; do
        text="${text//"$1"/"$2"}"
        shift 2
    done
    printf '%s\n' "$text"
}

orvane_install_packages
if [ -f "$ORVANE_BUILD/CMakeCache.txt" ]; then
    orvane_configure --log-level=WARNING
else
    orvane_configure --log-level=WARNING -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF
fi
orvane_build --target Orvane_VST3 Orvane_LV2 Orvane_Standalone orvane-render

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$ORVANE_BUILD/CMakeCache.txt")"
juce_dir="$(sed -n 's/^ORVANE_JUCE_DIR:PATH=//p' "$ORVANE_BUILD/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"
[ -n "$version" ] || { echo "package: no project version in $ORVANE_BUILD/CMakeCache.txt" >&2; exit 1; }

# Which framework source the binaries were built from, as exactly as the tree tells.
if [ -n "$juce_dir" ] && [ -f "$juce_dir/debian/changelog" ]; then
    juce_version="$(dpkg-parsechangelog -l "$juce_dir/debian/changelog" -S Version), Debian's source package juce"
elif [ -n "$juce_dir" ]; then
    juce_version="from $juce_dir (not Debian's source package)"
else
    juce_version="8.0.6, the official repository's tag"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/orvane-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/stage"
mkdir -p "$out"

DESTDIR="$stage" cmake --install "$ORVANE_BUILD" --config "$build_type" --prefix /usr >/dev/null
doc="$stage/usr/share/doc/orvane"

# What Debian asks of every binary package: stripped binaries, compressed manual pages and changelog,
# a copyright file.
while IFS= read -r -d '' f; do
    if file -b "$f" | grep -q '^ELF'; then
        strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
    fi
done < <(find "$stage" -type f -print0)
gzip -9n "$stage"/usr/share/man/man1/*.1
fill "$ORVANE_ROOT/packaging/deb/copyright.in" @MAINTAINER@ "$maintainer" @JUCE_VERSION@ "$juce_version" > "$doc/copyright"
{
    echo "orvane ($version) unstable; urgency=medium"
    echo
    echo "  * Release $version: LV2, VST3, the standalone app and orvane-render."
    echo
    echo " -- $maintainer  $(date -R -d "@${SOURCE_DATE_EPOCH:-$(git -C "$ORVANE_ROOT" log -1 --format=%ct 2>/dev/null || date +%s)}")"
} | gzip -9n > "$doc/changelog.gz"

# Depends: the libraries the binaries link, worked out by dpkg-shlibdeps, plus the X11 libraries the
# framework opens at run time, which no link line shows.
mkdir -p "$work/shlibs/debian" "$stage/DEBIAN"
printf 'Source: orvane\n\nPackage: orvane\nArchitecture: any\n' > "$work/shlibs/debian/control"
elves=()
while IFS= read -r -d '' f; do
    file -b "$f" | grep -q '^ELF' && elves+=("$f")
done < <(find "$stage/usr" -type f -print0)
shlib_depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elves[@]/#/-e}" | sed -n 's/^shlibs:Depends=//p')"
[ -n "$shlib_depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
x11_depends="libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1"

fill "$ORVANE_ROOT/packaging/deb/control.in" @VERSION@ "$version" @ARCH@ "$arch" @MAINTAINER@ "$maintainer" \
    @DEPENDS@ "$shlib_depends, $x11_depends" @INSTALLED_SIZE@ "$(du -sk --exclude=DEBIAN "$stage" | cut -f1)" \
    > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +

deb="$out/orvane_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB)"

# The source tarball: the committed tree, the framework's patches inside it, and a note naming the
# framework source the binaries were built from.
src="$out/orvane-${version}-source.tar.xz"
prefix="orvane-$version"
mkdir -p "$work/src/$prefix"
{
    echo "Orvane $version is built with the JUCE framework $juce_version."
    echo "scripts/fetch-juce.sh fetches that source package (juce, version pinned there) from Debian's"
    echo "trixie suite; where apt is missing, cmake/OrvaneJuce.cmake takes the official tag 8.0.6."
    echo "Orvane's own mends to the framework are the files in patches/juce, applied at configure time."
} > "$work/src/$prefix/FRAMEWORK"
if git -C "$ORVANE_ROOT" rev-parse --git-dir >/dev/null 2>&1; then
    if [ -n "$(git -C "$ORVANE_ROOT" status --porcelain --untracked-files=no)" ]; then
        echo "package: the source tarball holds the last commit; uncommitted changes are not in it" >&2
    fi
    git -C "$ORVANE_ROOT" archive --format=tar --prefix="$prefix/" HEAD > "$work/src.tar"
    tar -C "$work/src" -rf "$work/src.tar" --owner=0 --group=0 --numeric-owner "$prefix/FRAMEWORK"
    xz -9 -T1 < "$work/src.tar" > "$src"
else
    tar -C "$ORVANE_ROOT/.." --exclude='build*' --exclude=package -cf "$work/src.tar" "$(basename "$ORVANE_ROOT")"
    echo "package: not a git checkout; packed the folder as it is" >&2
    xz -9 -T1 < "$work/src.tar" > "$src"
fi
echo "package: $src ($(du -k "$src" | cut -f1) KiB)"

desktop-file-validate "$stage/usr/share/applications/com.brimwold.orvane.desktop"
appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/com.brimwold.orvane.metainfo.xml"
if [ "${ORVANE_PACKAGE_LINTIAN:-1}" = 1 ]; then
    # Errors and warnings fail; the informational tags left are explained in the README.
    lintian --fail-on error,warning "$deb"
fi
