/*
 * Maps device pixel formats to OpenGL ones and converts pixels on the CPU in both directions:
 * DecodeRow turns texture rows into RGBA8, and ReadBackPixel turns bytes read from a target into
 * packed RGB. Both widen narrow channels through Widen, so equal stored bits give equal 8-bit
 * values. ReadBackPixel relies on the byte layout that TargetFormatOf names for the same format,
 * so the two must change together.
 */
#include "platform/d3d8/gl/formats.h"

#include <epoxy/gl.h>

namespace platform::d3d8::gl {
namespace {

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }

// Repeats the top bits in the low ones, so that zero stays 0 and the maximum reaches 255: 5-bit 31
// gives 248 | 7 = 255, and 16 gives 128 | 4 = 132. The value must already fit in the given bits.
uint8_t Widen(uint32_t value, uint32_t bits) {
    switch (bits) {
    case 1: return value ? 255 : 0;
    case 4: return uint8_t(value * 17);
    case 5: return uint8_t((value << 3) | (value >> 2));
    case 6: return uint8_t((value << 2) | (value >> 4));
    default: return uint8_t(value);
    }
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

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

const std::vector<D3DFORMAT>& CandidateTargetFormats() {
    static const std::vector<D3DFORMAT> formats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,
                                                   D3DFMT_X1R5G5B5};
    return formats;
}

bool IsStoredTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
           format == D3DFMT_R5G6B5;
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
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
            const uint8_t* p = row + 4 * x;
            // The texel is stored blue first, so red and blue swap places: bytes 44 33 22 11
            // become 22 33 44 11.
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
            out[3] = format == D3DFMT_A8R8G8B8 ? p[3] : 255;
            break;
        }
        case D3DFMT_R5G6B5: {
            const uint32_t v = Read16(row + 2 * x);
            out[0] = Widen(v >> 11, 5);
            out[1] = Widen((v >> 5) & 63, 6);
            out[2] = Widen(v & 31, 5);
            out[3] = 255;
            break;
        }
        case D3DFMT_A4R4G4B4: {
            const uint32_t v = Read16(row + 2 * x);
            out[0] = Widen((v >> 8) & 15, 4);
            out[1] = Widen((v >> 4) & 15, 4);
            out[2] = Widen(v & 15, 4);
            out[3] = Widen(v >> 12, 4);
            break;
        }
        default: out[0] = out[1] = out[2] = 0, out[3] = 255; break;
        }
    }
}

uint32_t ReadBackPixel(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    // These bytes were read as GL_RGBA, red first, so no swap is needed here, unlike in DecodeRow;
    // alpha is dropped.
    case D3DFMT_X8R8G8B8: return Rgb(p[0], p[1], p[2]);
    case D3DFMT_R5G6B5: {
        const uint32_t v = Read16(p);
        return Rgb(Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5));
    }
    case D3DFMT_X1R5G5B5: {
        const uint32_t v = Read16(p);
        return Rgb(Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5));
    }
    default: return 0;
    }
}

}  // namespace platform::d3d8::gl
