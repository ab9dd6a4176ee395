# Menu choices by keyboard and by pointer (Settings, Point Size, 1/64), and the
# context menu at the pointer.
source "$(dirname "$0")/lib.sh"

start_tessary
capture point64.png --command 40018
capture point32.png --command 40018 --command 40017

# Keyboard: Alt+S opens Settings; Down to Point Size, Right into it, Up wraps to its
# last item, 1/64; Return chooses it.
keys alt+s
wait_popups 1 10
keys Down Right
wait_popups 2 10
keys Up Return
expect_picture point64.png "Settings, Point Size, 1/64 by keyboard"
wait_popups 0 10

# Pointer: click File in the menu bar, slide right along the bar until the open
# menu changes (Settings), then click Point Size and the third of its sizes (1/32).
geometry "$MAIN"
menubar_h=$((GH - CLIENT_H))
bar_y=$((GY + menubar_h / 2))
xdotool mousemove $((GX + 8)) "$bar_y" click 1
wait_popups 1 10
file_x=$PX
for ((x = GX + 8; x < GX + CLIENT_W; x += 6)); do
  xdotool mousemove "$x" "$bar_y"
  sleep 0.05
  read -r POPUP PX PY PW PH < <(popups | head -n 1)
  ((PX != file_x)) && break
done
((PX != file_x)) || fail "no second menu along the menu bar"
read -r settings SX SY SW SH < <(popups | head -n 1)
# Items with a menu of their own open it when clicked; Grid Size's four items give
# the height of one item.
xdotool mousemove $((SX + 30)) $((SY + 4)) click 1
wait_popups 2 10
read -r grid GRX GRY GRW GRH < <(popups | awk -v x="$SX" '$2 > x' | head -n 1)
item_h=$((GRH / 4))
xdotool mousemove $((SX + 30)) $((SY + item_h + item_h / 2)) click 1
wait_popup_at $((SY + item_h)) 10
xdotool mousemove $((PX + 30)) $((PY + item_h * 2 + item_h / 2)) click 1
expect_picture point32.png "Settings, Point Size, 1/32 by pointer"
wait_popups 0 10

# Context menu: a right click opens it at the pointer; its first item opens the
# "Select Device" dialog, which Esc cancels, leaving the picture as it was.
cx=$((GX + 100))
cy=$((GY + menubar_h + 150))
xdotool mousemove "$cx" "$cy" click 3
wait_popups 1 10
((PX >= cx - 2 && PX <= cx + 2 && PY >= cy - 2 && PY <= cy + 2)) ||
  fail "the context menu opened at $PX,$PY, not at the pointer $cx,$cy"
xdotool mousemove $((PX + 30)) $((PY + 8)) click 1
wait_window "Select Device" 10
focus_window "$WIN" '"Select Device"'
xdotool key Escape
wait_gone "Select Device" 10
expect_picture point32.png "after the context menu's dialog was cancelled"
echo "ok: menus"
