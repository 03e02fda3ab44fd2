#!/usr/bin/env bash
# A soak of the desktop window, not part of test.sh: under Xvfb the window runs
# a program that floods Port A while a driver switches the panels' views,
# presses "X" and Stop/Run for the given time (default 600 s). Prints the growth
# of the application's resident memory after the warm-up (target <= 2 MB) and
# the median and worst time from a Stop click to the buttons showing idle over
# 20 stops (target: median <= 50 ms).
#   scripts/soak.sh [SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$(tavrin_root)
seconds=${1:-600}

tavrin_install "${TAVRIN_BUILD_PACKAGES[@]}" "${TAVRIN_SOAK_PACKAGES[@]}"
cmake -S "$root" -B "$root/build/soak" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_TESTS=OFF \
    -DTAVRIN_BENCH=OFF >/dev/null
cmake --build "$root/build/soak" --parallel "$(nproc)" --target tavrin >/dev/null

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
finish() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

cat >"$work/flood.asm" <<'EOF'
# Writes Port A after every two instructions, until stopped.
        IOPTU 65537
again:
        ADDU 1
        OUT
        JMP again
EOF

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "soak: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
# Settings of its own: the board a user chose must not change the window's title.
export XDG_CONFIG_HOME="$work/config"

"$root/build/soak/desktop/tavrin" "$work/flood.asm" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavrin$' | head -n 1)
sleep 1  # the first paint

# "Programm", then the "Ok" box it opens is closed with Return.
geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
xdotool mousemove $((X + 557)) $((Y + 425)) click 1
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Ok$' | head -n 1)
xdotool windowfocus --sync "$box" key Return
sleep 0.5

python3 "$root/scripts/soak_driver.py" "$app_pid" "$window" "$seconds"
if ! kill -0 "$app_pid" 2>/dev/null; then
    echo "soak: the application ended during the soak" >&2
    cat "$work/app.log" >&2
    exit 1
fi
