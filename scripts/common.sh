# Shared by run.sh and test.sh: install what is missing, with apt-get, as root.
# shellcheck shell=bash

tavrin_root() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

# Installs the given Debian packages unless all of them are present already.
tavrin_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

TAVRIN_BUILD_PACKAGES=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev zlib1g-dev
    nlohmann-json3-dev libtomlplusplus-dev
    qt6-base-dev libgl-dev)
# The fuzz targets are built with clang and its libFuzzer and sanitizer runtimes.
TAVRIN_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# What scripts/soak.sh needs besides the build: a virtual X server, a way to
# find the window, and Python with ctypes for the X input and pixels.
TAVRIN_SOAK_PACKAGES=(xvfb xdotool python3 libx11-6 libxtst6)

# For scripts/make_screenshot.sh: a virtual display driven from the shell.
TAVRIN_PICTURE_PACKAGES=(xvfb xauth xdotool imagemagick)
