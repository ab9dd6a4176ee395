#include "platform/d3d8/vk/formats.h"

#include "platform/d3d8/formats.h"

namespace platform::d3d8::vk {
namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

TargetFormat TargetFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return TargetFormat{VK_FORMAT_B8G8R8A8_UNORM, true, 4};
    case D3DFMT_X8R8G8B8: return TargetFormat{VK_FORMAT_B8G8R8A8_UNORM, false, 4};
    case D3DFMT_R5G6B5: return TargetFormat{VK_FORMAT_R5G6B5_UNORM_PACK16, false, 2};
    case D3DFMT_X1R5G5B5: return TargetFormat{VK_FORMAT_A1R5G5B5_UNORM_PACK16, false, 2};
    default: return TargetFormat{};
    }
}

const std::vector<D3DFORMAT>& CandidateTargetFormats() {
    static const std::vector<D3DFORMAT> formats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                                   D3DFMT_X1R5G5B5};
    return formats;
}

// B8G8R8A8 is D3D's A8R8G8B8 byte for byte; R5G6B5 and A1R5G5B5 are D3D's bit layouts.
uint32_t PixelColour(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return Rgb(p[2], p[1], p[0]);
    case D3DFMT_R5G6B5: {
        const uint32_t v = Read16(p);
        return Rgb(ExpandChannel(v >> 11, 5), ExpandChannel((v >> 5) & 63, 6), ExpandChannel(v & 31, 5));
    }
    case D3DFMT_X1R5G5B5: {
        const uint32_t v = Read16(p);
        return Rgb(ExpandChannel((v >> 10) & 31, 5), ExpandChannel((v >> 5) & 31, 5), ExpandChannel(v & 31, 5));
    }
    default: return 0;
    }
}

uint32_t PixelBits(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return Read16(p) | (Read16(p + 2) << 16);
    case D3DFMT_X8R8G8B8: return (Read16(p) | (Read16(p + 2) << 16)) & 0x00ffffffu;
    case D3DFMT_R5G6B5: return Read16(p);
    case D3DFMT_X1R5G5B5: return Read16(p) & 0x7fffu;
    default: return 0;
    }
}

uint32_t PixelAlpha(D3DFORMAT format, const uint8_t* p) { return format == D3DFMT_A8R8G8B8 ? p[3] : 0xffu; }

}  // namespace platform::d3d8::vk
