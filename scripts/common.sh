# Shared by the set-up scripts: installs what is missing and builds. Safe to run again: it installs
# nothing that is there, reuses the JUCE tree in the user's cache and the build folder.

set -euo pipefail

ORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVANE_BUILD="${ORVANE_BUILD_DIR:-$ORVANE_ROOT/build}"
ORVANE_JOBS="${ORVANE_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Lets ccache share results between checkouts of the project in different folders.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ORVANE_ROOT}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

orvane_packages=(build-essential cmake pkg-config dpkg-dev ccache
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev libxcursor-dev
    libxext-dev libxinerama-dev libxrandr-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev
    googletest libgtest-dev libbenchmark-dev xvfb xauth
    clang-14 libclang-rt-14-dev liblilv-dev lilv-utils lv2-dev sordi xdotool imagemagick
    libjack-jackd2-dev jackd2 libflac++-dev flac
    file lintian desktop-file-utils appstream)

orvane_install_packages() {
    command -v dpkg-query >/dev/null || { echo "set-up: no dpkg here; install the packages listed in the README by hand" >&2; return 0; }

    local missing=()
    for p in "${orvane_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "set-up: installing ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

orvane_configure() {
    cmake -S "$ORVANE_ROOT" -B "$ORVANE_BUILD" -DCMAKE_BUILD_TYPE="${ORVANE_BUILD_TYPE:-Release}" "$@"
}

orvane_build() {
    cmake --build "$ORVANE_BUILD" --parallel "$ORVANE_JOBS" "$@"
}
