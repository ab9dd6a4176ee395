# Shared steps of the desktop tests: start the program, find its windows, press
# keys and click, screenshot the client area and wait for it to equal a picture
# of tessary-capture. Sourced by each test, which runs under its own Xvfb.
#
# Environment (set by CTest): TESSARY, TESSARY_CAPTURE, TESSARY_CLOSE_BOX and
# TESSARY_ARTIFACTS, where the pictures and logs of a failed test stay; with
# TESSARY_WM=openbox the test runs under that window manager, started here on
# the test's display, else under none.
set -euo pipefail

tools=(xdotool import convert compare xwininfo)
[[ ${TESSARY_WM:-} == openbox ]] && tools+=(openbox wmctrl xprop)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
: "${TESSARY:?}" "${TESSARY_CAPTURE:?}" "${TESSARY_ARTIFACTS:?}"

# A plain GTK with its own theme, on X11, with no accessibility bus to look for.
export GDK_BACKEND=x11 GTK_THEME=Adwaita GTK_CSD=0 NO_AT_BRIDGE=1
unset WAYLAND_DISPLAY GDK_SCALE GDK_DPI_SCALE

WORK=$TESSARY_ARTIFACTS
rm -rf "$WORK"
mkdir -p "$WORK"
CLIENT_W=512
CLIENT_H=384
PID=
MAIN=
STATUS=
WM_PID=
OTHER_PIDS=()  # other programs a test started, ended with it

cleanup() {
  local code=$? other
  if [[ -n $PID ]] && kill -0 "$PID" 2>/dev/null; then kill "$PID" 2>/dev/null || true; fi
  for other in "${OTHER_PIDS[@]}"; do kill "$other" 2>/dev/null || true; done
  if [[ -n $WM_PID ]] && kill -0 "$WM_PID" 2>/dev/null; then kill "$WM_PID" 2>/dev/null || true; fi
  if ((code == 0)); then rm -rf "$WORK"; else echo "pictures and logs: $WORK" >&2; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [[ -f $WORK/stderr ]]; then
    echo "--- tessary's standard error:" >&2
    cat "$WORK/stderr" >&2
  fi
  exit 1
}

now() { date +%s%N; }
# deadline SECONDS: the time, in nanoseconds, that many seconds from now.
deadline() { echo $(($(now) + $1 * 1000000000)); }
past() { (($(now) > $1)); }

# ---- the window manager ------------------------------------------------------------

# Openbox with its packaged configuration (none of the user's), up once it
# announces itself to other clients as the window manager.
if [[ ${TESSARY_WM:-} == openbox ]]; then
  mkdir -p "$WORK/config"
  XDG_CONFIG_HOME=$WORK/config openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  WM_PID=$!
  until=$(deadline 10)
  until wmctrl -m >/dev/null 2>&1; do
    kill -0 "$WM_PID" 2>/dev/null || fail "openbox ended while starting: $(cat "$WORK/openbox.log")"
    past "$until" && fail "openbox did not start within 10 s"
    sleep 0.05
  done
fi

# ---- windows -----------------------------------------------------------------------

# The visible top-level windows titled "Tessary" with their geometry: "ID X Y W H".
tessary_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Tessary$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    echo "$id $X $Y $WIDTH $HEIGHT"
  done
}

# geometry ID: sets GX GY GW GH, the window's place on the screen and its size.
# (xwininfo's place, since xdotool's counts a window manager's frame twice.)
geometry() {
  read -r GX GY GW GH < <(xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }')
}

# Starts the program and waits for its main window, answering the start-up notice
# (the reference device stands in for a hardware one) with its OK button.
start_tessary() {
  "$TESSARY" "$@" >"$WORK/stdout" 2>"$WORK/stderr" &
  PID=$!
  local until
  until=$(deadline 30)
  while :; do
    kill -0 "$PID" 2>/dev/null || fail "tessary ended while starting"
    local line id x y w h box=
    MAIN=
    while read -r id x y w h; do
      [[ -z $id ]] && continue
      if ((w == CLIENT_W && h > CLIENT_H)); then MAIN=$id; else box=$id; fi
    done < <(tessary_windows)
    if [[ -n $box ]]; then
      timeout 10 xdotool windowfocus --sync "$box" key Return 2>/dev/null || true
    elif [[ -n $MAIN ]]; then
      break
    fi
    past "$until" && fail "no main window within 30 s"
    sleep 0.1
  done
  focus_main
  notices=$(notice_count)
}

# Gives the main window the keyboard: under a window manager by asking it to
# activate the window, and waiting until it is the active one.
focus_main() {
  if [[ -n $WM_PID ]]; then
    local until
    until=$(deadline 10)
    timeout 10 xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    until [[ $(xdotool getactivewindow 2>/dev/null) == "$MAIN" ]]; do
      past "$until" && fail "the window manager did not activate the main window within 10 s"
      sleep 0.05
      timeout 10 xdotool windowactivate --sync "$MAIN" 2>/dev/null || true
    done
  fi
  focus_window "$MAIN" "the main window"
}

# focus_window ID WHAT: gives the window the keyboard and waits until it has it, for
# up to 30 s. (xdotool's own wait has no end: were the focus taken by another
# window, the test would hang until CTest's timeout and say nothing of why.)
focus_window() {
  timeout 30 xdotool windowfocus --sync "$1" || fail "$2 did not get the keyboard focus within 30 s"
}

# How many message boxes the program has shown (each also goes to standard error).
notice_count() { grep -c '^Tessary: ' "$WORK/stderr" || true; }

# keys KEY...: real key presses to the main window.
keys() {
  focus_main
  xdotool key --delay 30 "$@"
}

# wait_window NAME SECONDS: waits for a visible window with that exact title; sets WIN.
wait_window() {
  local until
  until=$(deadline "$2")
  while :; do
    WIN=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1 || true)
    [[ -n $WIN ]] && return 0
    past "$until" && fail "no window \"$1\" within $2 s"
    sleep 0.1
  done
}

# wait_gone NAME SECONDS
wait_gone() {
  local until
  until=$(deadline "$2")
  while xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; do
    past "$until" && fail "window \"$1\" still open after $2 s"
    sleep 0.1
  done
}

# The popup menus on screen, topmost first: "ID X Y W H" (GTK names them after the
# program; closed ones stay as unmapped windows and are left out).
popups() {
  local shown
  shown=" $(xdotool search --onlyvisible --name '^tessary$' 2>/dev/null | tr '\n' ' ') "
  xwininfo -root -children | awk '/"tessary": \("tessary"/ {
    split($NF, a, "+"); split($(NF-1), s, "x"); sub(/\+.*/, "", s[2]); print $1, a[2], a[3], s[1], s[2] }' |
    while read -r id x y w h; do
      if [[ $shown == *" $((id)) "* ]]; then echo "$id $x $y $w $h"; fi
    done
}

# wait_popups N SECONDS: waits until N popup menus are on screen; sets POPUP to the topmost.
wait_popups() {
  local until count
  until=$(deadline "$2")
  while :; do
    count=$(popups | wc -l)
    if (($1 == 0 && count == 0)); then return 0; fi
    if (($1 > 0 && count >= $1)); then
      read -r POPUP PX PY PW PH < <(popups | head -n 1)
      return 0
    fi
    past "$until" && fail "expected $1 open menus within $2 s, found $count"
    sleep 0.1
  done
}

# wait_popup_at Y SECONDS: waits until the topmost popup menu's top is at Y; sets POPUP.
wait_popup_at() {
  local until
  until=$(deadline "$2")
  while :; do
    read -r POPUP PX PY PW PH < <(popups | awk -v y="$1" '$3 == y' | head -n 1) || true
    if [[ -n ${PY:-} ]] && ((PY == $1)); then return 0; fi
    past "$until" && fail "no menu opened at y $1 within $2 s"
    sleep 0.1
  done
}

# ---- pictures ------------------------------------------------------------------------

# capture FILE ARGS...: the same state rendered headless by tessary-capture.
capture() {
  local out=$1
  shift
  "$TESSARY_CAPTURE" "$@" --out "$WORK/$out" 2>>"$WORK/capture.log" >/dev/null ||
    fail "tessary-capture $* failed: $(tail -n 3 "$WORK/capture.log")"
}

# shot FILE: the client area of the main window (the bottom of the window, under its
# menu bar). A window the window manager has only just mapped may not be ready to
# read yet; the callers compare and try again.
shot() {
  import -window "$MAIN" -gravity SouthWest -crop "${CLIENT_W}x${CLIENT_H}+0+0" +repage "$WORK/$1" 2>/dev/null || true
}

# shot_screen FILE: the whole screen.
shot_screen() { import -window root "$WORK/$1" 2>/dev/null || true; }

differing() { compare -metric AE "$WORK/$1" "$WORK/$2" null: 2>&1 || true; }

# expect_picture EXPECTED WHAT [screen]: polls the client area (or the whole screen)
# until it equals the picture, for up to 20 s.
expect_picture() {
  local expected=$1 what=$2 source=${3:-client} until diff
  until=$(deadline 20)
  while :; do
    if [[ $source == screen ]]; then shot_screen "shot-$expected"; else shot "shot-$expected"; fi
    diff=$(differing "shot-$expected" "$expected")
    [[ $diff == 0 ]] && return 0
    past "$until" && fail "$what: the window differs from the capture in $diff pixels (shot-$expected, $expected)"
    sleep 0.1
  done
}

# expect_picture_pressing EXPECTED WHAT KEY...: presses the keys (which leave the
# state as it was) until the client area equals the picture, for up to 20 s. The
# status line's mode text is refreshed at most once a second, so a device change
# shows in it only on a frame drawn a second after the last refresh.
expect_picture_pressing() {
  local expected=$1 what=$2 until diff
  shift 2
  until=$(deadline 20)
  while :; do
    keys "$@"
    sleep 0.3
    shot "shot-$expected"
    diff=$(differing "shot-$expected" "$expected")
    [[ $diff == 0 ]] && return 0
    past "$until" && fail "$what: the window differs from the capture in $diff pixels (shot-$expected, $expected)"
  done
}

# ---- the end -------------------------------------------------------------------------

# wait_exit SECONDS: waits for the program to end; sets STATUS.
wait_exit() {
  local until
  until=$(deadline "$1")
  while kill -0 "$PID" 2>/dev/null; do
    past "$until" && fail "tessary still running $1 s later"
    sleep 0.1
  done
  STATUS=0
  wait "$PID" || STATUS=$?
  PID=
}

# expect_clean_exit WHAT: the program ended with status 0 and showed no message box.
expect_clean_exit() {
  wait_exit 20
  ((STATUS == 0)) || fail "$1: exit status $STATUS"
  local shown
  shown=$(notice_count)
  ((shown == notices)) || fail "$1: a message box was shown: $(grep '^Tessary: ' "$WORK/stderr" | tail -n 1)"
}


