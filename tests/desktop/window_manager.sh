# Under a real window manager: minimise and restore, a move by the window manager
# and focus leaving for another window and coming back, in a window and
# fullscreen. After each the picture comes back as tessary-capture renders it, and
# the next key changes it as it should (a fullscreen device, lost while minimised
# or without focus, has been reset to draw it).
source "$(dirname "$0")/lib.sh"
[[ -n $WM_PID ]] || fail "this test runs under a window manager: TESSARY_WM=openbox"
for tool in xmessage; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

# wm_state ID: the window manager's states of the window (_NET_WM_STATE).
wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null || true; }

# minimise_and_restore WHAT: iconifies the main window through the window manager,
# waits until it is hidden, and activates it again.
minimise_and_restore() {
  local until
  timeout 30 xdotool windowminimize --sync "$MAIN" || fail "$1: could not minimise the window"
  until=$(deadline 10)
  until [[ $(wm_state "$MAIN") == *_NET_WM_STATE_HIDDEN* ]]; do
    past "$until" && fail "$1: the window manager did not hide the window"
    sleep 0.05
  done
  sleep 0.3
  focus_main
  until=$(deadline 10)
  while [[ $(wm_state "$MAIN") == *_NET_WM_STATE_HIDDEN* ]]; do
    past "$until" && fail "$1: the window is still hidden after its activation"
    sleep 0.05
  done
}

# focus_away_and_back WHAT: another window takes the focus; a key pressed then
# goes to it and leaves the picture alone; then the main window is activated again.
focus_away_and_back() {
  local what=$1 picture=$2 source=${3:-client} until
  xmessage -name tessary-other -title Other -geometry 200x80+600+500 "another window" &
  local other_pid=$!
  OTHER_PIDS+=("$other_pid")
  wait_window Other 10
  local other=$WIN
  until=$(deadline 10)
  until [[ $(xdotool getactivewindow 2>/dev/null) == "$other" ]]; do
    xdotool windowactivate "$other" 2>/dev/null || true
    past "$until" && fail "$what: the other window did not get the focus"
    sleep 0.1
  done
  xdotool key --delay 30 m
  sleep 0.5
  kill "$other_pid" 2>/dev/null || true
  wait "$other_pid" 2>/dev/null || true
  focus_main
  expect_picture "$picture" "$what: back with the focus, before the next key" "$source"
}

# The keys pressed so far, one more after each event, and the picture they give.
sequence=()
# next_key XDOTOOL-NAME CAPTURE-NAME WHAT [fullscreen]: presses the key and waits
# for the picture of all the keys so far.
next_key() {
  sequence+=("$2")
  local picture=step-${#sequence[@]}.png
  if [[ ${4:-} == fullscreen ]]; then
    capture "mode-$picture" --fullscreen 640x480 --keys "${sequence[*]}"
    on_screen "mode-$picture" "$picture"
    keys "$1"
    expect_picture "$picture" "$3: then $2" screen
  else
    capture "$picture" --keys "${sequence[*]}"
    keys "$1"
    expect_picture "$picture" "$3: then $2"
  fi
  LAST=$picture
}

# on_screen MODE-PICTURE SCREEN-PICTURE: the fullscreen 640 x 480 picture as the
# 1280 x 1024 screen shows it, twice as large and centred on black.
on_screen() {
  convert "$WORK/$1" -filter point -resize 200% -background black -gravity center -extent 1280x1024 "$WORK/$2"
}

start_tessary
capture default.png
expect_picture default.png "the start picture"

# ---- in a window
minimise_and_restore "windowed minimise"
expect_picture default.png "windowed, restored"
next_key Right Right "windowed, restored"

# A move by the window manager: the title bar dragged with the pointer.
geometry "$MAIN"
read -r _ _ frame_top _ < <(xprop -id "$MAIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
before_x=$GX before_y=$GY
xdotool mousemove $((GX + 150)) $((GY - frame_top / 2)) mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((GX + 150 + step * 12)) $((GY - frame_top / 2 + step * 9))
  sleep 0.03
done
xdotool mouseup 1
until=$(deadline 10)
while :; do
  geometry "$MAIN"
  ((GX == before_x + 120 && GY == before_y + 90)) && break
  past "$until" && fail "the window manager's move left the window at $GX,$GY, not $((before_x + 120)),$((before_y + 90))"
  sleep 0.1
done
expect_picture "$LAST" "moved by the window manager"
next_key Up Up "moved by the window manager"

focus_away_and_back "windowed, focus away and back" "$LAST"
next_key i I "windowed, focus back"

# ---- fullscreen
capture mode-full.png --fullscreen 640x480 --keys "${sequence[*]}"
on_screen mode-full.png full.png
keys alt+Return
expect_picture full.png "fullscreen" screen
[[ $(wm_state "$MAIN") == *_NET_WM_STATE_FULLSCREEN* ]] || fail "the window manager does not hold the window fullscreen"

minimise_and_restore "fullscreen minimise"
expect_picture full.png "fullscreen, restored" screen
next_key shift+Left Shift+Left "fullscreen, restored" fullscreen

focus_away_and_back "fullscreen, focus away and back" "$LAST" screen
next_key shift+Up Shift+Up "fullscreen, focus back" fullscreen

# Back to the window, where the keys still work.
keys alt+Return
until=$(deadline 10)
while [[ $(wm_state "$MAIN") == *_NET_WM_STATE_FULLSCREEN* ]]; do
  past "$until" && fail "the window is still fullscreen after Alt+Enter"
  sleep 0.05
done
next_key h H "windowed again"
keys Escape
expect_clean_exit "Esc after the window manager's changes"
echo "ok: under a window manager"
