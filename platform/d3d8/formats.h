// Rules about pixel formats shared by the Direct3D object, the stand-in and the
// device core.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// True when a back buffer of `backBuffer` may be shown on a display of `display`:
// the same format, or the same layout with alpha in place of the unused bits
// (X8R8G8B8 with A8R8G8B8, X1R5G5B5 with A1R5G5B5).
bool BackBufferPairsWith(D3DFORMAT display, D3DFORMAT backBuffer);

// Bytes per texel or pixel of the formats devices store; 0 for any other format.
uint32_t BytesPerPixel(D3DFORMAT format);

}  // namespace platform::d3d8
