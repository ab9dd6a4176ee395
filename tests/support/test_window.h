// A plain window for devices to render into, made through the window layer.
#pragma once

#include "platform/win/win.h"

namespace tessary_test {

// A visible popup window whose client area is `width` x `height`; null on failure.
HWND CreateTestWindow(int width = 512, int height = 384);

}  // namespace tessary_test
