#!/usr/bin/env bash
# Installs what is missing and builds only the VS Code extension:
# build/vscode/tavrin-<version>.vsix (scripts/package.sh builds it too, beside
# the .deb). Install it with: code --install-extension build/vscode/tavrin-*.vsix
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)

tavrin_install "${TAVRIN_BUILD_PACKAGES[@]}" "${TAVRIN_VSCODE_PACKAGES[@]}"
# The grammar writer needs only the assembler's layers, not the desktop.
cmake -S "$root" -B "$root/build/vscode-cmake" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_GUI=OFF \
    -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF >/dev/null
tavrin_build_vscode "$root/build/vscode-cmake"
