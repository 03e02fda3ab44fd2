#!/usr/bin/env bash
# Draws the board picture and the application icon with ImageMagick and writes
# them to resources/. Run it again after changing a drawing; the PNG files are
# committed, so building needs no ImageMagick.
set -euo pipefail
out="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/resources"
mkdir -p "$out"

# Board: a DIP chip seen from above, 112 x 168, transparent around it.
# Body x 18..93, y 2..165; ten pins per side at a pitch of 16 pixels.
pins=()
for i in $(seq 0 9); do
    y=$((8 + 16 * i))
    pins+=(-draw "rectangle 4,$y 17,$((y + 7))" -draw "rectangle 94,$y 107,$((y + 7))")
done
convert -size 112x168 xc:none \
    -fill 'rgb(150,150,150)' -stroke none "${pins[@]}" \
    -fill black -draw "roundrectangle 18,2 93,165 4,4" \
    -fill 'rgb(40,40,40)' -draw "circle 56,2 56,9" \
    -fill black -draw "rectangle 46,0 66,1" \
    -fill none -stroke white -strokewidth 2 \
    -draw "circle 56,66 56,90" \
    -draw "arc 42,58 70,84 20,160" \
    -fill white -stroke none \
    -draw "circle 47,58 47,61" -draw "circle 65,58 65,61" \
    -font DejaVu-Sans-Bold -pointsize 11 -fill white \
    -gravity north -annotate +0+112 'TAVRIN' \
    -define png:color-type=6 -strip "PNG32:$out/board.png"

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
echo "wrote $out/board.png and $out/icon-*.png"
