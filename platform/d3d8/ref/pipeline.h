// The pipeline of one draw call: takes a snapshot of what the draw means, as the
// device core decoded it (core/decoded_draw.h), in the forms the stages use
// (DrawSetup), and runs the stages in order over the draw's vertices:
// vertex processing, clipping, triangle setup, rasterization, then per pixel
// interpolation, texture sampling, texture stages and the alpha test, and per sample
// the output merger. Triangles are drawn strictly one after another in primitive
// order, so the result is deterministic.
//
// It checks nothing about the call's arguments: the device has done that.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/output_merger.h"
#include "platform/d3d8/ref/rasterizer.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/sampler.h"
#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/ref/texture_stages.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

struct DrawSetup {
    VertexLayout layout;
    Matrix transform{};
    ClipSetup clip;
    RasterConfig raster;
    D3DCULL cull = D3DCULL_CCW;
    bool flatShading = false;

    uint32_t stageCount = 0;  // stages before the first disabled one
    std::array<StageSetup, kStageCount> stages{};
    std::array<bool, kStageCount> readsTexture{};
    std::array<TextureView, kStageCount> textures{};  // bits null: no texture bound
    std::array<SamplerState, kStageCount> samplers{};
    std::array<uint32_t, kStageCount> texCoordSet{};
    Colour factor;

    bool alphaTest = false;
    D3DCMPFUNC alphaFunc = D3DCMP_ALWAYS;
    DWORD alphaRef = 0;
    MergeState merge;
};

// What a draw reads of a bound texture: its first level.
TextureView ViewOf(const Texture& texture);

// Builds the snapshot from the draw the device core decoded.
void BuildDrawSetup(const DecodedDraw& draw, const RenderTarget& target, DrawSetup* setup);

// Working storage of draws, kept from one draw to the next so that drawing does
// not allocate once it has warmed up. It holds nothing a later draw reads.
struct DrawScratch {
    std::vector<ProcessedVertex> vertices;
    std::vector<AttributeSet> attributes;
    std::vector<Outcode> codes;
    std::vector<SetupTriangle> triangles;
    std::vector<const ProcessedVertex*> corners;
    ClippedPolygon polygon;
};

// Draws `primitiveCount` triangles of `type` from `vertices` (`stride` bytes apart,
// all readable) into `target`: the scalar path, one stage after another, triangle
// by triangle. It is the definition of the result; the fast path (fast_path.h)
// gives the same bytes.
void RunDraw(const DrawSetup& setup, D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* vertices,
             uint32_t stride, RenderTarget* target, DrawScratch* scratch);

}  // namespace platform::d3d8::ref
