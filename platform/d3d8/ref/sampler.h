// The texture sampler: one texel colour for a texture coordinate pair.
//
// Point sampling takes texel floor(u * W) (likewise v with H). Linear sampling takes
// texels floor(u * W - 0.5) and the next one in each direction and weighs them by the
// fractional part, rounding each channel to nearest. Addressing wraps, mirrors, clamps
// or returns the border colour per axis. The magnification filter applies where one
// texel covers at least a pixel, the minification filter elsewhere; anisotropic
// filtering is done as linear. Texel formats decode exactly (formats.h).
//
// Only level 0 is sampled: mipmap filters and level-of-detail bias are not applied.
// Coordinates that are NaN or infinite sample texel 0.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/formats.h"

namespace platform::d3d8::ref {

// A read-only view of one texture level.
struct TextureView {
    const uint8_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pitch = 0;  // bytes per row
    D3DFORMAT format = D3DFMT_UNKNOWN;
};

struct SamplerState {
    D3DTEXTUREFILTERTYPE magFilter = D3DTEXF_POINT;
    D3DTEXTUREFILTERTYPE minFilter = D3DTEXF_POINT;
    D3DTEXTUREADDRESS addressU = D3DTADDRESS_WRAP;
    D3DTEXTUREADDRESS addressV = D3DTADDRESS_WRAP;
    Colour border;
};

// Samples with `filter` (point or linear).
Colour SampleTexture(const TextureView& texture, const SamplerState& state, D3DTEXTUREFILTERTYPE filter, double u,
                     double v);

// True when texel footprint `rho` (texels per pixel along the longer axis) magnifies.
inline bool Magnifies(double rho) { return rho <= 1.0; }

}  // namespace platform::d3d8::ref
