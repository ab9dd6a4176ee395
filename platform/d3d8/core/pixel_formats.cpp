/*
 * Packs 8-bit colours into a format's raw bits and tells how many bits a render target keeps per
 * channel.
 */
#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8 {

uint32_t EncodeRaw(D3DFORMAT format, Colour c) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return ToD3DColor(c);
    case D3DFMT_X8R8G8B8: return ToD3DColor(c) & 0x00ffffffu;
    // Truncating is exact for a quantised sample: 5-bit 31 is stored as 255, and 255 >> 3 is 31
    // again. An unquantised colour would be rounded down.
    case D3DFMT_R5G6B5: return (uint32_t(c.r >> 3) << 11) | (uint32_t(c.g >> 2) << 5) | uint32_t(c.b >> 3);
    case D3DFMT_X1R5G5B5: return (uint32_t(c.r >> 3) << 10) | (uint32_t(c.g >> 3) << 5) | uint32_t(c.b >> 3);
    case D3DFMT_A4R4G4B4:
        return (uint32_t(c.a >> 4) << 12) | (uint32_t(c.r >> 4) << 8) | (uint32_t(c.g >> 4) << 4) | uint32_t(c.b >> 4);
    default: return 0;
    }
}

ChannelBits TargetChannelBits(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return ChannelBits{8, 8, 8, true};
    case D3DFMT_X8R8G8B8: return ChannelBits{8, 8, 8, false};
    case D3DFMT_R5G6B5: return ChannelBits{5, 6, 5, false};
    case D3DFMT_X1R5G5B5: return ChannelBits{5, 5, 5, false};
    default: return ChannelBits{};
    }
}

}  // namespace platform::d3d8
