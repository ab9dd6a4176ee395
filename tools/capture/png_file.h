// Writing a presented image as a PNG file.
#pragma once

#include <string>

#include "platform/display/display.h"

namespace capture {

// Writes `image` (0x00RRGGBB pixels) as an 8-bit RGB PNG. The picture is written
// to a temporary file in the same directory and renamed over `path` only when it
// is complete, so a failure leaves no partial file. False with the reason in `error`.
bool WritePng(const std::string& path, const platform::display::Image& image, std::string* error);

}  // namespace capture
