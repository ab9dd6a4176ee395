#include "platform/d3d8/gl/formats.h"

#include <epoxy/gl.h>

#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8::gl {
TargetFormat TargetFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return TargetFormat{GL_RGBA8, true, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_X8R8G8B8: return TargetFormat{GL_RGBA8, false, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_R5G6B5: return TargetFormat{GL_RGB565, false, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    // GL_BGRA with the reversed type puts blue in the low five bits and red in bits 10 to 14,
    // which is how ReadBackPixel takes the word apart.
    case D3DFMT_X1R5G5B5: return TargetFormat{GL_RGB5_A1, false, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    default: return TargetFormat{};
    }
}

// 32-bit targets are read as RGBA bytes; the 16-bit ones in their own packed types,
// which keep Direct3D's bit layouts, so the core's texel table decodes them.
uint32_t ReadBackPixel(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5: return ToD3DColor(DecodeTexel(format, p)) & 0x00ffffffu;
    default: return 0;
    }
}

}  // namespace platform::d3d8::gl
