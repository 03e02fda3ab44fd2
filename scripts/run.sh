#!/usr/bin/env bash
# Installs what is missing, builds Tavrin in Release and starts it.
# Usage: scripts/run.sh [FILE]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)

tavrin_install "${TAVRIN_BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF
cmake --build "$root/build/release" --parallel "$(nproc)"

if [ -x "$root/build/release/desktop/tavrin" ]; then
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
        exec "$root/build/release/desktop/tavrin" "$@"
    fi
    echo "No display found: running the program with tavrin-run instead of the window." >&2
fi
exec "$root/build/release/cli/tavrin-run" "$@"
