// What the other platform layers need of the window layer beyond the Windows-like
// calls: the fullscreen state of a window (set by a device that goes fullscreen) and
// whether a window has the input focus (a fullscreen device is lost without it).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace platform::win {

// Makes the window cover its monitor's top-left corner with a client area of
// width x height (the device's mode), shown by the display scaled and centred on
// black; or, with fullscreen false, ends that state (the window keeps its rectangle
// until it is moved). Returns false for a bad window.
bool SetWindowFullscreen(HWND window, bool fullscreen, uint32_t width, uint32_t height);
bool IsWindowFullscreen(HWND window);

// True while the window (or a window it owns, such as its open dialog) has the focus.
bool HasFocus(HWND window);

}  // namespace platform::win
