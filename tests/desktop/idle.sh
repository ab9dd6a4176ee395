# An idle window sleeps until the next message instead of polling: over 5 s with
# nothing to draw it uses under 5 % of a core (user and system time from
# /proc/PID/stat). A key afterwards still gets its frame. Fullscreen, where a frame
# is drawn on every idle turn, each frame waits for the display's refresh: over 5 s
# it uses under half a core (without the wait it drew as fast as it could, on
# every core the device has).
source "$(dirname "$0")/lib.sh"

# cpu_ticks PID: the user and system time of the process so far, in clock ticks
# (fields 14 and 15 of its stat line, counted after the name in parentheses).
cpu_ticks() { sed -e 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

# cpu_share: the program's share of a core over the next 5 s, in hundredths of a
# percent (ticks / hz seconds of processor time over the elapsed ns), into SHARE.
cpu_share() {
  local hz ticks from elapsed
  hz=$(getconf CLK_TCK)
  ticks=$(cpu_ticks "$PID")
  from=$(now)
  sleep 5
  ticks=$(($(cpu_ticks "$PID") - ticks))
  elapsed=$(($(now) - from))
  SHARE=$((ticks * 100 * 100 * 1000000000 / hz / elapsed))
}
percent() { echo "$(($1 / 100)).$(($1 % 100 / 10)) %"; }

start_tessary
capture default.png
expect_picture default.png "the start picture"
cpu_share
idle=$SHARE
((idle < 500)) || fail "the idle window used $(percent "$idle") of a core over 5 s"

capture right.png --keys "Right"
keys Right
expect_picture right.png "a key after the idle time"

# Fullscreen in the device's first mode, 640 x 480, twice as large on the screen.
capture mode.png --keys "Right" --fullscreen 640x480
convert "$WORK/mode.png" -filter point -resize 200% -background black -gravity center -extent 1280x1024 \
  "$WORK/fullscreen.png"
keys alt+Return
expect_picture fullscreen.png "fullscreen" screen
cpu_share
full=$SHARE
((full < 5000)) || fail "fullscreen used $(percent "$full") of a core over 5 s"

keys Escape
expect_clean_exit "Esc after the idle time"
echo "ok: idle ($(percent "$idle") of a core; fullscreen $(percent "$full"))"
