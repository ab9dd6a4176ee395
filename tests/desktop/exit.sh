# Esc, Alt+X and the close box each end the program with status 0 and no message box.
source "$(dirname "$0")/lib.sh"

for way in Escape alt+x close-box; do
  start_tessary
  capture default.png
  expect_picture default.png "the start picture"
  if [[ $way == close-box ]]; then
    "$TESSARY_CLOSE_BOX" "$MAIN" || fail "could not press the close box"
  else
    keys "$way"
  fi
  expect_clean_exit "$way"
done
echo "ok: exits"
