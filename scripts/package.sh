#!/usr/bin/env bash
# Builds Tavrin in Release and makes a Debian package of it, and the VS Code
# extension beside it.
# Usage: scripts/package.sh   -> prints the paths of the .deb and the .vsix
# Install them with: sudo apt install ./build/package/tavrin_<version>_amd64.deb
#                    code --install-extension build/vscode/tavrin-<version>.vsix
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)

# dpkg-shlibdeps (dpkg-dev) works out the package's library dependencies.
tavrin_install "${TAVRIN_BUILD_PACKAGES[@]}" "${TAVRIN_VSCODE_PACKAGES[@]}" dpkg-dev file
cmake -S "$root" -B "$root/build/package" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF
cmake --build "$root/build/package" --parallel "$(nproc)"
(cd "$root/build/package" && cpack -G DEB >/dev/null)
tavrin_build_vscode "$root/build/package" >/dev/null
ls "$root"/build/package/tavrin_*.deb "$root"/build/vscode/tavrin-*.vsix
