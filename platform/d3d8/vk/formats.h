// The device's pixel formats on Vulkan. Back buffers are colour images of the format
// with the same channels (formats without alpha keep their alpha at one, so
// destination alpha reads as opaque); read back, each channel is widened to 8 bits by
// bit replication, as the reference device does. Textures are decoded to 8-bit
// channels the same way and stored as R8G8B8A8, so the driver samples exactly the
// texel values the reference device samples.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gpu/target_formats.h"
#include "platform/d3d8/vk/api.h"

namespace platform::d3d8::vk {

struct TargetFormat {
    VkFormat format = VK_FORMAT_UNDEFINED;  // UNDEFINED: not a back-buffer format here
    bool hasAlpha = false;
    uint32_t bytes = 0;  // per pixel, as copied to host memory
};

TargetFormat TargetFormatOf(D3DFORMAT format);

// The formats every GPU device offers and stores: gpu/target_formats.h.
using gpu::CandidateTargetFormats;
using gpu::IsStoredTextureFormat;

// The format of every texture copy.
constexpr VkFormat kTextureFormat = VK_FORMAT_R8G8B8A8_UNORM;

// One pixel of a target of `format` as copied to host memory: 0x00RRGGBB, and its
// stored bits (alpha included only where the format has it).
uint32_t PixelColour(D3DFORMAT format, const uint8_t* pixel);
uint32_t PixelBits(D3DFORMAT format, const uint8_t* pixel);
// The stored alpha of a pixel, 0xff where the format has none.
uint32_t PixelAlpha(D3DFORMAT format, const uint8_t* pixel);

}  // namespace platform::d3d8::vk
