// Drawing on OpenGL with the reference device's conventions: a device position
// (x, y) is GL window position (x + 0.5, y + 0.5) with no flip, so framebuffer row k
// is device row k; the D3D winding on the y-down screen decides culling; flat
// shading takes the colours of the first vertex; the viewport rectangle is the
// scissor; transformed vertices are clipped to 0 <= z <= w as D3D does.
//
// State is applied in full for every draw from the draw the core decoded, so nothing
// set by an earlier draw leaks into the next. Textures and vertices come from the
// device's own storage: vertices are copied into a GL buffer per draw.
//
// A context must be current while any of this runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/gl/programs.h"
#include "platform/d3d8/gpu/program_key.h"
#include "platform/d3d8/gl/target.h"
#include "platform/d3d8/gl/texture.h"
#include "platform/display/display.h"

namespace platform::d3d8::gl {

struct StageTexture {
    GlTexture* texture = nullptr;  // null: no texture bound to the stage
    const uint8_t* bits = nullptr;  // level 0 in the texture's format
    uint32_t pitch = 0;
};

// The textures of the stages, as the GL copies and the bytes they follow.
using StageTextures = std::array<StageTexture, gpu::kStages>;

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // (Re)allocates the back buffer; false when the driver cannot.
    bool Allocate(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples);

    // Sets the pixels of `rects` (inside the target) to `colour` in the target's
    // precision; no dithering, no write mask.
    void Clear(const PixelRect* rects, size_t count, D3DCOLOR colour);

    // Draws `primitiveCount` triangles of `type` from `vertices` (`stride` bytes apart,
    // all readable, of `draw.layout`) as `draw` says. D3DERR_INVALIDCALL when the
    // driver refuses the program, with its words in LastError().
    HRESULT Draw(const DecodedDraw& draw, const StageTextures& textures, D3DPRIMITIVETYPE type,
                 uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride);

    // The resolved back buffer as 0x00RRGGBB pixels.
    void ReadBack(display::Image* image) { target_.ReadBack(image); }

    const Target& BackBuffer() const { return target_; }
    const ProgramCache& Programs() const { return programs_; }
    const std::string& LastError() const { return lastError_; }

private:
    // Blending, write mask, culling, dither and, unless the draw goes to one sample
    // at a time, the multisample state.
    void ApplyOutputState(const DecodedDraw& draw, bool oneSample);
    void ApplySampler(uint32_t stage, const DecodedStage& decoded);

    Target target_;
    ProgramCache programs_;
    uint32_t vao_ = 0, vbo_ = 0;
    std::array<uint32_t, gpu::kStages> samplers_{};
    std::string lastError_;
};

}  // namespace platform::d3d8::gl
