#!/usr/bin/env bash
# Installs what is missing, builds Tavrin in Release and starts it.
# Usage: scripts/run.sh [FILE]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)

tavrin_install "${TAVRIN_BUILD_PACKAGES[@]}"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_TESTS=OFF -DTAVRIN_BENCH=OFF
cmake --build "$root/build/release" --parallel "$(nproc)"

if [ -x "$root/build/release/app/tavrin" ]; then
    exec "$root/build/release/app/tavrin" "$@"
fi
exec "$root/build/release/cli/tavrin-run" "$@"
