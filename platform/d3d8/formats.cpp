/*
 * Answers pairing and size questions about pixel formats from fixed rules, with no state.
 */
#include "platform/d3d8/formats.h"

namespace platform::d3d8 {

bool BackBufferPairsWith(D3DFORMAT display, D3DFORMAT backBuffer) {
    // Tested before equality, because two unknown formats would otherwise count as a matching
    // pair.
    if (display == D3DFMT_UNKNOWN) return false;
    if (backBuffer == display) return true;
    return (display == D3DFMT_X8R8G8B8 && backBuffer == D3DFMT_A8R8G8B8) ||
           (display == D3DFMT_X1R5G5B5 && backBuffer == D3DFMT_A1R5G5B5);
}

uint32_t BytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4: return 2;
    default: return 0;
    }
}

}  // namespace platform::d3d8
