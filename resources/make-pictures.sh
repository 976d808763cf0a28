#!/bin/sh
# Draws the program icon and the start picture with ImageMagick. Run it from
# this folder; the results are kept in the repository.
set -eu
FONTS=/usr/share/fonts/truetype/dejavu
BOLD=$FONTS/DejaVuSans-Bold.ttf
BOOK=$FONTS/DejaVuSans.ttf

# An engine control unit: a dark housing with its connector pins, seen from
# above, and a wrench across it. 32 x 32 pixels, 16 colours.
convert -size 32x32 xc:none \
    -fill '#1d3557' -stroke '#0b1b30' -draw 'roundrectangle 4,6 27,25 3,3' \
    -fill '#f1c232' -stroke none \
    -draw 'rectangle 7,3 9,6' -draw 'rectangle 12,3 14,6' \
    -draw 'rectangle 17,3 19,6' -draw 'rectangle 22,3 24,6' \
    -draw 'rectangle 7,25 9,28' -draw 'rectangle 12,25 14,28' \
    -draw 'rectangle 17,25 19,28' -draw 'rectangle 22,25 24,28' \
    -fill '#a8dadc' -draw 'rectangle 8,10 23,21' \
    -fill '#457b9d' -draw 'rectangle 10,12 21,13' -draw 'rectangle 10,15 18,16' \
    -draw 'rectangle 10,18 20,19' \
    -strip -colors 16 PNG8:MAINICON.png

# The same icon in the larger sizes of the desktop's icon theme: its pixels
# enlarged as square blocks, so that it stays sharp (48 is the 96 halved).
for size in 64 128; do
    convert MAINICON.png -filter point -resize ${size}x${size} -strip \
        ../desktop/icons/kvarnol-$size.png
done
convert MAINICON.png -filter point -resize 96x96 -resize 48x48 -strip \
    ../desktop/icons/kvarnol-48.png

# The start picture: 497 x 313, baseline JPEG, drawn unscaled.
convert -size 313x497 gradient:'#24496e-#0e1c2c' -rotate 90 \
    -fill '#ffffff10' -stroke none \
    -draw 'circle 420,250 420,90' -draw 'circle 420,250 420,150' \
    -fill '#16283d' -stroke '#5d86ad' -strokewidth 2 \
    -draw 'roundrectangle 300,70 460,230 10,10' \
    -fill '#f1c232' -stroke none \
    -draw 'rectangle 318,52 328,70' -draw 'rectangle 345,52 355,70' \
    -draw 'rectangle 372,52 382,70' -draw 'rectangle 399,52 409,70' \
    -draw 'rectangle 426,52 436,70' \
    -draw 'rectangle 318,230 328,248' -draw 'rectangle 345,230 355,248' \
    -draw 'rectangle 372,230 382,248' -draw 'rectangle 399,230 409,248' \
    -draw 'rectangle 426,230 436,248' \
    -fill '#a8dadc' -draw 'rectangle 322,96 438,204' \
    -fill '#457b9d' -draw 'rectangle 334,110 426,118' -draw 'rectangle 334,128 400,136' \
    -draw 'rectangle 334,146 414,154' -draw 'rectangle 334,164 390,172' \
    -draw 'rectangle 334,182 420,190' \
    -fill '#ffffff' -font "$BOLD" -pointsize 44 -draw "text 28,120 'Kvarnol'" \
    -fill '#f1c232' -font "$BOOK" -pointsize 16 \
    -draw "text 30,152 'Identifikace řídících jednotek'" \
    -fill '#c9d6e3' -font "$BOOK" -pointsize 13 \
    -draw "text 30,200 'Otevřete soubor .BIN, zvolte typ'" \
    -draw "text 30,220 'řídící jednotky a porovnejte'" \
    -draw "text 30,240 'originál s upraveným souborem.'" \
    -fill '#f1c232' -draw 'rectangle 30,266 260,268' \
    -strip -interlace none -sampling-factor 2x2 -quality 90 start.jpg
