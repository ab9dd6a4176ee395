# Alt+Enter to fullscreen: the mode's picture scaled by the largest whole factor
# that fits the screen, centred on black; Alt+Enter again restores the window's
# place, size and picture.
source "$(dirname "$0")/lib.sh"

start_tessary
capture default.png
expect_picture default.png "the start picture"
geometry "$MAIN"
before="$GX $GY $GW $GH"

# The device's fullscreen mode is the first of its list, 640 x 480, shown twice as
# large on the 1280 x 1024 screen: 32 rows of black above and below.
capture mode.png --fullscreen 640x480
convert "$WORK/mode.png" -filter point -resize 200% -background black -gravity center -extent 1280x1024 \
  "$WORK/fullscreen.png"
keys alt+Return
expect_picture fullscreen.png "fullscreen" screen

keys alt+Return
until=$(deadline 20)
while :; do
  geometry "$MAIN"
  [[ "$GX $GY $GW $GH" == "$before" ]] && break
  past "$until" && fail "back from fullscreen the window is at $GX $GY $GW $GH, not $before"
  sleep 0.1
done
expect_picture_pressing default.png "back from fullscreen" h h
echo "ok: fullscreen and back"
