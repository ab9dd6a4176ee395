// Answers the "Select Device" dialog as a user would, to make the choice the
// command line asks for.
#pragma once

#include <string>

#include "options.h"
#include "platform/display/headless_display.h"

namespace capture {

// Picks adapter, device, windowed or fullscreen mode and multisample type in the
// open dialog, in that order, each pick answered by the dialog's own refill, then
// presses OK. When the dialog does not offer a choice, presses Cancel instead and
// returns false with `error` naming what the dialog offers.
bool ChooseInDialog(platform::display::HeadlessDisplay& display, HWND dialog, const Options& options,
                    std::string* error);

}  // namespace capture
