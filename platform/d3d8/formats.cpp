#include "platform/d3d8/formats.h"

namespace platform::d3d8 {

bool BackBufferPairsWith(D3DFORMAT display, D3DFORMAT backBuffer) {
    if (display == D3DFMT_UNKNOWN) return false;
    if (backBuffer == display) return true;
    return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

}  // namespace platform::d3d8
