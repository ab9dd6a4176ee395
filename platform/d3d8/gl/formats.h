// The device's pixel formats on OpenGL. Back buffers live in renderbuffers of the
// closest colour-renderable format (formats without alpha keep their alpha at one, so
// destination alpha reads as opaque); read back, each channel is widened to 8 bits by
// bit replication, as the reference device does. Textures are decoded to 8-bit
// channels by the core's table (core/pixel_formats.h) and stored as RGBA8, so the
// driver samples exactly the texel values the reference device samples.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/formats.h"
#include "platform/d3d8/gpu/target_formats.h"

namespace platform::d3d8::gl {

struct TargetFormat {
    uint32_t internalFormat = 0;  // 0: not a back-buffer format here
    bool hasAlpha = false;
    uint32_t readFormat = 0;  // glReadPixels format and type of the stored bits
    uint32_t readType = 0;
    uint32_t readBytes = 0;   // bytes per pixel read back
};

// The GL form of a back-buffer format; internalFormat 0 for formats this device has no target for.
TargetFormat TargetFormatOf(D3DFORMAT format);

// The formats every GPU device offers and stores: gpu/target_formats.h.
using gpu::CandidateTargetFormats;
using gpu::IsStoredTextureFormat;

// Texture rows are decoded by DecodeRow (platform/d3d8/formats.h).
using platform::d3d8::DecodeRow;

// Turns one pixel read back from a target of `format` into 0x00RRGGBB.
uint32_t ReadBackPixel(D3DFORMAT format, const uint8_t* pixel);

}  // namespace platform::d3d8::gl
