# Real key presses change the picture as the same keys do headless: each step's
# picture equals tessary-capture of all the keys so far.
source "$(dirname "$0")/lib.sh"

start_tessary
sequence=()
step=0
# Each row: the key as xdotool names it, then as tessary-capture names it.
while read -r pressed named; do
  sequence+=("$named")
  step=$((step + 1))
  capture "keys-$step.png" --keys "${sequence[*]}"
  keys "$pressed"
  expect_picture "keys-$step.png" "after ${sequence[*]}"
done <<'KEYS'
Right Right
shift+Left Shift+Left
m M
space Space
h H
Up Up
shift+Down Shift+Down
i I
KEYS
echo "ok: keys"
