# Start-up: the client area shows exactly what tessary-capture renders headless.
source "$(dirname "$0")/lib.sh"

start_tessary
capture default.png
expect_picture default.png "the start picture"
geometry "$MAIN"
((GW == CLIENT_W)) || fail "the window is $GW pixels wide, not the client width $CLIENT_W"
echo "ok: start picture"
