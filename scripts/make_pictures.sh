#!/usr/bin/env bash
# Draws the board picture and the application icon with ImageMagick and writes
# them to resources/. Run it again after changing a drawing; the PNG files are
# committed, so building needs no ImageMagick.
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources"
mkdir -p "$out"

# Board: a DIP chip seen from above, 112 x 168, transparent around it.
# Body x 18..93, y 2..165; ten pins per side at a pitch of 16 pixels. Drawn
# once as it is and once at twice the size (board@2x.png), for the browser
# on high-density screens; the desktop uses the first.
board() {
    local s=$1 file=$2 pins=() i y
    # A rectangle of whole pixels, from its first to its last pixel at 1x.
    box() { echo "rectangle $(($1 * s)),$(($2 * s)) $((($3 + 1) * s - 1)),$((($4 + 1) * s - 1))"; }
    for i in $(seq 0 9); do
        y=$((8 + 16 * i))
        pins+=(-draw "$(box 4 $y 17 $((y + 7)))" -draw "$(box 94 $y 107 $((y + 7)))")
    done
    convert -size $((112 * s))x$((168 * s)) xc:none \
        -fill 'rgb(150,150,150)' -stroke none "${pins[@]}" \
        -fill black -draw "round$(box 18 2 93 165) $((4 * s)),$((4 * s))" \
        -fill 'rgb(40,40,40)' -draw "circle $((56 * s)),$((2 * s)) $((56 * s)),$((9 * s))" \
        -fill black -draw "$(box 46 0 66 1)" \
        -fill none -stroke white -strokewidth $((2 * s)) \
        -draw "circle $((56 * s)),$((66 * s)) $((56 * s)),$((90 * s))" \
        -draw "arc $((42 * s)),$((58 * s)) $((70 * s)),$((84 * s)) 20,160" \
        -fill white -stroke none \
        -draw "circle $((47 * s)),$((58 * s)) $((47 * s)),$((61 * s))" \
        -draw "circle $((65 * s)),$((58 * s)) $((65 * s)),$((61 * s))" \
        -font DejaVu-Sans-Bold -pointsize $((11 * s)) -fill white \
        -gravity north -annotate +0+$((112 * s)) 'TAVRIN' \
        -define png:color-type=6 -strip "PNG32:$file"
}
board 1 "$out/board.png"
board 2 "$out/board@2x.png"

# Icon: the same chip in perspective, drawn at 256 and scaled down.
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
legs=()
for i in $(seq 0 5); do
    # Front row of pins: along the lower edge, bending down.
    x=$((52 + 30 * i))
    legs+=(-draw "polygon $x,178 $((x + 12)),178 $((x + 8)),214 $((x - 4)),214")
    # Back row: peeking out behind the upper edge.
    bx=$((80 + 26 * i))
    legs+=(-draw "polygon $bx,92 $((bx + 10)),92 $((bx + 12)),80 $((bx + 2)),80")
done
convert -size 256x256 xc:none \
    -fill 'rgb(170,170,170)' -stroke 'rgb(90,90,90)' -strokewidth 2 "${legs[@]}" \
    -stroke none \
    -fill 'rgb(20,20,20)' -draw "polygon 70,90 236,90 206,180 30,180" \
    -fill 'rgb(55,55,60)' -draw "polygon 30,180 206,180 206,196 30,196" \
    -fill 'rgb(35,35,40)' -draw "polygon 206,180 236,90 236,106 206,196" \
    -fill 'rgb(90,90,95)' -draw "ellipse 82,106 10,5 0,360" \
    -fill none -stroke white -strokewidth 5 \
    -draw "ellipse 134,134 38,22 0,360" \
    -draw "arc 108,122 158,152 20,160" \
    -fill white -stroke none \
    -draw "ellipse 121,126 5,3 0,360" -draw "ellipse 147,126 5,3 0,360" \
    -strip "PNG32:$big"
for size in 16 24 32 48 64 128 256; do
    convert "$big" -filter Lanczos -resize "${size}x${size}" -strip "PNG32:$out/icon-$size.png"
done
echo "wrote $out/board.png, $out/board@2x.png and $out/icon-*.png"
