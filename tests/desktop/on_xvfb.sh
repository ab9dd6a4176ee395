# on_xvfb.sh COMMAND...: runs the command on an X display of its own (Xvfb, one
# 1280 x 1024 x 24 screen, no TCP) and returns its status, once the server has ended.
#
# The server never resets (-noreset). By default an X server resets whenever its
# last client leaves, and a client connecting during the reset is refused: a test
# polling with xdotool while the program starts, or starting the program again
# after it ended, then finds "cannot open display" now and then, more often the
# busier the machine.
#
# The server picks its display number itself (-displayfd), the first one whose
# sockets are free, so tests may run at once, beside any other X server. It is
# waited for here, so no test meets it shutting down.
set -euo pipefail
(($#)) || { echo "usage: on_xvfb.sh COMMAND..." >&2; exit 2; }
for tool in Xvfb xauth; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

dir=$(mktemp -d /tmp/tessary-xvfb-XXXXXX)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# One cookie for the server's and the client's authority files. The server takes
# every cookie of its file whatever display the entry names; the client's entry
# names the display the server has picked.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$dir/server.auth" "$dir/client.auth"
xauth -q -f "$dir/server.auth" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$dir/server.auth" \
  3>"$dir/display" >"$dir/server.log" 2>&1 &
server=$!
# The number arrives once the server accepts connections; end of file if it failed.
number=
read -r -t 60 number <"$dir/display" || true
if [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "FAIL: Xvfb did not start: $(tail -n 5 "$dir/server.log")" >&2
  exit 1
fi
xauth -q -f "$dir/client.auth" add ":$number" . "$cookie"

status=0
DISPLAY=:$number XAUTHORITY=$dir/client.auth "$@" || status=$?
exit "$status"
