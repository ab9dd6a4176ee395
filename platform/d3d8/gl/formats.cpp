#include "platform/d3d8/gl/formats.h"

#include <epoxy/gl.h>

#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8::gl {
namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

TargetFormat TargetFormatOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8: return TargetFormat{GL_RGBA8, true, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_X8R8G8B8: return TargetFormat{GL_RGBA8, false, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case D3DFMT_R5G6B5: return TargetFormat{GL_RGB565, false, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    case D3DFMT_X1R5G5B5: return TargetFormat{GL_RGB5_A1, false, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2};
    default: return TargetFormat{};
    }
}

const std::vector<D3DFORMAT>& CandidateTargetFormats() {
    static const std::vector<D3DFORMAT> formats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                                   D3DFMT_X1R5G5B5};
    return formats;
}

bool IsStoredTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
           format == D3DFMT_R5G6B5;
}

uint32_t ReadBackPixel(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return Rgb(p[0], p[1], p[2]);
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

}  // namespace platform::d3d8::gl
