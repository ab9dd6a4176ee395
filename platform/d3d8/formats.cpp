/*
 * Decides which back buffers suit a display format, sizes stored pixels and widens rows of texels
 * to four bytes each.
 */
#include "platform/d3d8/formats.h"

#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8 {

bool BackBufferPairsWith(D3DFORMAT display, D3DFORMAT backBuffer) {
    // Refused first, or UNKNOWN would pair with itself in the equality test below.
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

void DecodeRow(D3DFORMAT format, const uint8_t* row, uint32_t width, uint8_t* out) {
    const uint32_t bytes = BytesPerPixel(format);
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        // A format of size 0 gives opaque black without reading `row`.
        const Colour c = bytes ? DecodeTexel(format, row + size_t(x) * bytes) : Colour{0, 0, 0, 255};
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    }
}

}  // namespace platform::d3d8
