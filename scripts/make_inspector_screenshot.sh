#!/usr/bin/env bash
# Takes docs/inspector.png: the inspector on a virtual X display, stopped at a
# breakpoint inside the subroutine of examples/subroutine.asm on the classic
# board. Drives the windows with xdotool; run it again after changing the
# look of the inspector.
# Usage: scripts/make_inspector_screenshot.sh [TAVRIN_BINARY]   (default: the run.sh build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)
binary=$(realpath "${1:-$root/build/release/desktop/tavrin}")
[ -x "$binary" ] || { echo "no tavrin binary at $binary (build it first)" >&2; exit 1; }
tavrin_install "${TAVRIN_PICTURE_PACKAGES[@]}"

if [ -z "${TAVRIN_SCREENSHOT_DISPLAY:-}" ]; then
    TAVRIN_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s '-screen 0 1280x1024x24' "$0" "$binary"
fi

# Settings of its own: the picture shows the classic board whatever the user chose.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
cd "$root"
"$binary" examples/subroutine.asm &
app=$!
trap 'kill $app 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT

find_window() {
    local window=""
    for _ in $(seq 100); do
        window=$(xdotool search --name "$1" 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no window named $1" >&2; exit 1; }
    echo "$window"
}
main=$(find_window '^tavrin$')
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"  # X Y WIDTH HEIGHT
xdotool mousemove $((X + 557)) $((Y + 425)) click 1  # Programm
sleep 0.5
xdotool key Return  # close the "programmed" message
sleep 0.5
# A double-click on the chip picture opens the inspector.
xdotool mousemove $((X + 306)) $((Y + 184)) click --repeat 2 --delay 80 1
inspector=$(find_window '^tavrin inspector$')
xdotool windowmove --sync "$inspector" 0 0
sleep 1
eval "$(xdotool getwindowgeometry --shell "$inspector")"
# A breakpoint on the record that the row at (x, y) of the listing shows, then
# Run to breakpoint.
xdotool mousemove $((X + ${BREAK_X:-600})) $((Y + ${BREAK_Y:-400})) click --repeat 2 --delay 80 1
sleep 0.5
xdotool key F5
sleep 2

shot=$(mktemp --suffix=.png)
import -window root "$shot"
convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "PNG24:${OUTPUT:-$root/docs/inspector.png}"
rm -f "$shot"
echo "wrote ${OUTPUT:-$root/docs/inspector.png}"
