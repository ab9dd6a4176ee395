// Rules about display and back-buffer formats that the Direct3D object and the
// stand-in share.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// True when a back buffer of `backBuffer` may be shown on a display of `display`:
// the same format, or the same layout with alpha in place of the unused bits
// (X8R8G8B8 with A8R8G8B8, X1R5G5B5 with A1R5G5B5).
bool BackBufferPairsWith(D3DFORMAT display, D3DFORMAT backBuffer);

}  // namespace platform::d3d8
