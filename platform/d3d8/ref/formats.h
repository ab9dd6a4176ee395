// The reference device's pixel formats are the device core's (core/pixel_formats.h):
// the names the reference device's stages use for them.
#pragma once

#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8::ref {

using platform::d3d8::Colour;
using platform::d3d8::DecodeTexel;
using platform::d3d8::EncodeRaw;
using platform::d3d8::FromD3DColor;
using platform::d3d8::QuantiseForTarget;
using platform::d3d8::ToD3DColor;

}  // namespace platform::d3d8::ref
