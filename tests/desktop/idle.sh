# An idle window sleeps until the next message instead of polling: over 5 s with
# nothing to draw it uses under 5 % of a core (user and system time from
# /proc/PID/stat). A key afterwards still gets its frame.
source "$(dirname "$0")/lib.sh"

# cpu_ticks PID: the user and system time of the process so far, in clock ticks
# (fields 14 and 15 of its stat line, counted after the name in parentheses).
cpu_ticks() { sed -e 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }

start_tessary
capture default.png
expect_picture default.png "the start picture"

hz=$(getconf CLK_TCK)
ticks=$(cpu_ticks "$PID")
from=$(now)
sleep 5
ticks=$(($(cpu_ticks "$PID") - ticks))
elapsed=$(($(now) - from))
# Hundredths of a core: ticks / hz seconds of processor time over elapsed ns.
used=$((ticks * 100 * 100 * 1000000000 / hz / elapsed))
((used < 500)) || fail "the idle window used $((used / 100)).$((used % 100 / 10)) % of a core over 5 s"

capture right.png --keys "Right"
keys Right
expect_picture right.png "a key after the idle time"
keys Escape
expect_clean_exit "Esc after the idle time"
echo "ok: idle ($((used / 100)).$((used % 100 / 10)) % of a core)"
