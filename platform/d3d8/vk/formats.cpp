#include "platform/d3d8/vk/formats.h"

#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8::vk {
TargetFormat TargetFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return TargetFormat{VK_FORMAT_B8G8R8A8_UNORM, true, 4};
    case D3DFMT_X8R8G8B8: return TargetFormat{VK_FORMAT_B8G8R8A8_UNORM, false, 4};
    case D3DFMT_R5G6B5: return TargetFormat{VK_FORMAT_R5G6B5_UNORM_PACK16, false, 2};
    case D3DFMT_X1R5G5B5: return TargetFormat{VK_FORMAT_A1R5G5B5_UNORM_PACK16, false, 2};
    default: return TargetFormat{};
    }
}

// B8G8R8A8 is D3D's A8R8G8B8 byte for byte, and R5G6B5 and A1R5G5B5 are D3D's bit
// layouts, so the core's texel table decodes every target format as it is stored.
uint32_t PixelColour(D3DFORMAT format, const uint8_t* p) { return ToD3DColor(DecodeTexel(format, p)) & 0x00ffffffu; }

uint32_t PixelBits(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return Read16(p) | (Read16(p + 2) << 16);
    case D3DFMT_X8R8G8B8: return (Read16(p) | (Read16(p + 2) << 16)) & 0x00ffffffu;
    case D3DFMT_R5G6B5: return Read16(p);
    case D3DFMT_X1R5G5B5: return Read16(p) & 0x7fffu;
    default: return 0;
    }
}

uint32_t PixelAlpha(D3DFORMAT format, const uint8_t* p) { return DecodeTexel(format, p).a; }

}  // namespace platform::d3d8::vk
