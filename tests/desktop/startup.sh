# Start-up: the client area shows exactly what tessary-capture renders headless.
source "$(dirname "$0")/lib.sh"

start_tessary
capture default.png
expect_picture default.png "the start picture"
geometry "$MAIN"
((GW == CLIENT_W)) || fail "the window is $GW pixels wide, not the client width $CLIENT_W"
echo "ok: start picture"

# Standard error says once, at start, why the hardware device is not offered (the
# program's own warning, which start_tessary answers, does not): here the driver
# is switched off.
keys Escape
expect_clean_exit "Esc after the start"
export TESSARY_GL=off TESSARY_VK=off
start_tessary
unset TESSARY_GL TESSARY_VK
reason="tessary: the hardware device (HAL) is not offered: Vulkan is switched off by TESSARY_VK; the OpenGL driver is switched off by TESSARY_GL"
said=$(grep -cxF "$reason" "$WORK/stderr" || true)
((said == 1)) || fail "standard error gave the reason $said times, not once"
keys Escape
expect_clean_exit "Esc on the reference device"
echo "ok: the reason the hardware device is missing"
