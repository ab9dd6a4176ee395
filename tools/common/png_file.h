// Writing a picture as a PNG file.
#pragma once

#include <string>
#include <vector>

#include "platform/display/display.h"

namespace tools {

// `image` (0x00RRGGBB pixels) encoded as an 8-bit RGB PNG; false with the reason in
// `error` when there is no picture or the encoder fails.
bool EncodePng(const platform::display::Image& image, std::vector<unsigned char>* png, std::string* error);

// Encodes `image` and writes it whole or not at all (output_file.h).
bool WritePng(const std::string& path, const platform::display::Image& image, std::string* error);

}  // namespace tools
