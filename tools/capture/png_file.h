// Writing a presented image as a PNG file.
#pragma once

#include <string>

#include "platform/display/display.h"

namespace capture {

// Writes `image` (0x00RRGGBB pixels) as an 8-bit RGB PNG to `path` by the rules of
// WriteOutput: a file is replaced whole, so a failure leaves no partial file; "-"
// is standard output. False with the reason in `error`.
bool WritePng(const std::string& path, const platform::display::Image& image, std::string* error);

}  // namespace capture
