# F2 opens "Select Device"; 4 samples and OK re-create the device with four
# samples (the picture equals tessary-capture --samples 4); Cancel changes nothing.
source "$(dirname "$0")/lib.sh"

start_tessary
capture default.png
capture samples4.png --samples 4
expect_picture default.png "the start picture"

# Alt+M moves to the multisample list (the mnemonic of its label); Down twice picks
# "4 samples" after "none" and "2 samples"; Enter presses the default button, OK.
keys F2
wait_window "Select Device" 10
dialog=$WIN
focus_window "$dialog" '"Select Device"'
xdotool key --delay 80 alt+m Down Down Return
wait_gone "Select Device" 10
# H twice redraws without changing anything.
expect_picture_pressing samples4.png "4 samples chosen in the dialog" h h

# Cancel, clicked with the pointer, after picking 2 samples: nothing changes.
keys F2
wait_window "Select Device" 10
dialog=$WIN
focus_window "$dialog" '"Select Device"'
xdotool key --delay 80 alt+m Up
geometry "$dialog"
# Cancel's rectangle in the template: 210, 30, 50 x 14 dialog units (6/4 and 13/8 pixels each).
xdotool mousemove $((GX + 315 + 37)) $((GY + 49 + 11)) click 1
wait_gone "Select Device" 10
expect_picture_pressing samples4.png "after Cancel" h h
echo "ok: device dialog"
