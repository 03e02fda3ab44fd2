#!/usr/bin/env bash
# Installs what is missing, builds the browser edition into build/web/ (static
# files only) and serves it on http://127.0.0.1:8080 with a plain static server.
# Usage: scripts/web.sh [--build]    (--build: build only, do not serve)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)

serve=1
case "${1:-}" in
    --build) serve=0 ;;
    "") ;;
    *) echo "Usage: scripts/web.sh [--build]" >&2; exit 1 ;;
esac

tavrin_install "${TAVRIN_WEB_PACKAGES[@]}"
tavrin_build_web
echo "Built the browser edition in $root/build/web"

if [ "$serve" -eq 1 ]; then
    echo "Serving it on http://127.0.0.1:8080 (Ctrl+C ends)"
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory "$root/build/web"
fi
