#!/usr/bin/env bash
# Takes docs/screenshot.png: the main window on a virtual X display after
# examples/ports.asm has run, with Port A in "Leds", Port B in "7 Segment",
# Port C in "7 Segment + Dec2BCD Encoder" and Port D in "Direct". Drives the
# window with xdotool at the layout's coordinates; run it again after changing
# the look of the main window or the panels.
# Usage: scripts/make_screenshot.sh [TAVRIN_BINARY]   (default: the run.sh build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)
binary=$(realpath "${1:-$root/build/release/desktop/tavrin}")
[ -x "$binary" ] || { echo "no tavrin binary at $binary (build it first)" >&2; exit 1; }
tavrin_install "${TAVRIN_PICTURE_PACKAGES[@]}"

if [ -z "${TAVRIN_SCREENSHOT_DISPLAY:-}" ]; then
    TAVRIN_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s '-screen 0 1024x768x24' "$0" "$binary"
fi

# Settings of its own: the picture shows the classic board whatever the user chose.
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
cd "$root"  # the file field shows the path as given
"$binary" examples/ports.asm &
app=$!
trap 'kill $app 2>/dev/null || true; rm -rf "$XDG_CONFIG_HOME"' EXIT

window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^tavrin$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"  # X Y WIDTH HEIGHT

click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.5; }
# Opens the panel's view list at (x, y) in the window and moves down to item n.
pick_view() {
    click "$1" "$2"
    for _ in $(seq "$3"); do xdotool key Down; sleep 0.1; done
    xdotool key Return
    sleep 0.3
}
pick_view 110 131 1  # Port A: Leds
pick_view 500 131 2  # Port B: 7 Segment
pick_view 110 321 3  # Port C: 7 Segment + Dec2BCD Encoder
pick_view 500 321 4  # Port D: Direct
click 557 425        # Programm
xdotool key Return   # close the "programmed" message
sleep 0.5
click 55 480         # Run; the running light takes under a second
sleep 3

shot=$(mktemp --suffix=.png)
import -window root "$shot"
convert "$shot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "PNG24:$root/docs/screenshot.png"
rm -f "$shot"
echo "wrote $root/docs/screenshot.png"
