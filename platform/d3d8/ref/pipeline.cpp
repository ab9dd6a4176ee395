/*
 * Turns a decoded draw into the snapshot the stages read, then runs the scalar path over it.
 * RunDraw processes the whole vertex array and its outcodes first, so each assembled triangle is
 * three indices into shared results, then takes one primitive at a time through classification,
 * clipping where needed, setup and rasterization. The rasterizer calls back into a fragment sink
 * that shades once at the pixel centre and merges that colour into the covered samples.
 * Intermediate results live in the caller's DrawScratch and are overwritten as the draw proceeds.
 */
#include "platform/d3d8/ref/pipeline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/d3d8/core/resources.h"
#include "platform/d3d8/ref/pixel_shading.h"

namespace platform::d3d8::ref {
namespace {

// The scalar path's fragment sink: shading, then each covered sample.
class PixelPipeline final : public FragmentSink {
public:
    PixelPipeline(const DrawSetup& setup, RenderTarget* target) : s_(setup), target_(target) {}

    void Fragment(const SetupTriangle& t, int32_t x, int32_t y, const int64_t centre[3], uint32_t mask) override {
        Colour colour;
        // False means the alpha test discarded the pixel, so none of its samples is touched.
        if (!ShadePixel(s_, t, centre, &colour)) return;
        MergeSamples(s_.merge, colour, target_->Pixel(uint32_t(x), uint32_t(y)), target_->samples(), mask, uint32_t(x),
                     uint32_t(y));
    }

private:
    const DrawSetup& s_;
    RenderTarget* target_;
};

}  // namespace

// Only level 0 is described, so a minified texture may change filter but not level.
TextureView ViewOf(const Texture& tex) {
    return TextureView{tex.LevelBits(0), tex.LevelWidth(0), tex.LevelHeight(0), tex.LevelPitch(0), tex.Format(),
                       BytesPerPixel(tex.Format())};
}

// Filling a fresh local and assigning it whole clears whatever an earlier draw left in `out`:
// stages past stageCount and unbound textures keep their defaults, and SampleStage takes null bits
// for no texture.
void BuildDrawSetup(const DecodedDraw& d, const RenderTarget& target, DrawSetup* out) {
    DrawSetup s;
    s.layout = d.layout;
    s.transform = d.transform;

    s.clip.map = ScreenMapFor(s.layout, d.viewport);
    s.clip.left = int32_t(d.scissor.left);
    s.clip.top = int32_t(d.scissor.top);
    s.clip.right = int32_t(d.scissor.right);
    s.clip.bottom = int32_t(d.scissor.bottom);
    s.clip.attributeCount = AttributeCount(s.layout);

    s.raster.samples = target.samples();
    // With 4 samples and antialiasing off this is true; with one sample it is false whatever the
    // flag says.
    s.raster.centreOnly = target.samples() > 1 && !d.multisampleAntialias;
    s.raster.sampleMask = d.sampleMask;
    s.raster.left = s.clip.left;
    s.raster.top = s.clip.top;
    s.raster.right = s.clip.right;
    s.raster.bottom = s.clip.bottom;
    s.cull = d.cull;
    s.flatShading = d.flat;

    s.stageCount = d.stageCount;
    for (uint32_t i = 0; i < d.stageCount; ++i) {
        // The arrays hold kStageCount entries, so d.stageCount may not exceed that.
        const DecodedStage& in = d.stages[i];
        StageSetup& stage = s.stages[i];
        stage.colourOp = in.colourOp;
        stage.colourArg1 = in.colourArg1;
        stage.colourArg2 = in.colourArg2;
        stage.alphaOp = in.alphaOp;
        stage.alphaArg1 = in.alphaArg1;
        stage.alphaArg2 = in.alphaArg2;
        stage.resultArg = in.toTemp ? D3DTA_TEMP : D3DTA_CURRENT;
        s.readsTexture[i] = in.readsTexture;
        if (in.texture) s.textures[i] = ViewOf(*in.texture);
        SamplerState& sampler = s.samplers[i];
        // Every filter other than Point becomes linear here.
        sampler.magFilter = in.magFilter == TextureFilter::Point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        sampler.minFilter = in.minFilter == TextureFilter::Point ? D3DTEXF_POINT : D3DTEXF_LINEAR;
        sampler.addressU = in.addressU;
        sampler.addressV = in.addressV;
        sampler.border = FromD3DColor(in.border);
        s.texCoordSet[i] = in.texCoordSet;
    }
    s.factor = FromD3DColor(d.textureFactor);

    s.alphaTest = d.alphaTest.enabled;
    s.alphaFunc = d.alphaTest.func;
    s.alphaRef = d.alphaTest.reference;

    s.merge.blend = d.blend.enabled;
    s.merge.source = d.blend.source;
    s.merge.destination = d.blend.destination;
    s.merge.operation = DWORD(d.blend.operation);
    s.merge.writeMask = d.writeMask;
    s.merge.dither = d.target.dither;
    s.merge.format = target.format();
    *out = s;
}

void RunDraw(const DrawSetup& setup, D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* data,
             uint32_t stride, RenderTarget* target, DrawScratch* scratch) {
    const uint64_t vertexCount = VertexCountFor(type, primitiveCount);
    // Returning before the target is touched leaves it as it was when there is no triangle to
    // draw.
    if (vertexCount < 3) return;
    target->MaterialiseAll();
    std::vector<ProcessedVertex>& vertices = scratch->vertices;
    ProcessVertices(setup.layout, setup.transform, setup.clip.map, data, stride, uint32_t(vertexCount), &vertices,
                    &scratch->attributes);
    std::vector<Outcode>& codes = scratch->codes;
    // The vector only grows, so after a larger draw its tail holds stale codes; loops go by
    // vertexCount, not by its size.
    if (codes.size() < vertexCount) codes.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) codes[i] = ComputeOutcode(setup.clip, vertices[i]);

    PixelPipeline pixels(setup, target);
    std::vector<SetupTriangle>& triangles = scratch->triangles;
    for (uint32_t k = 0; k < primitiveCount; ++k) {
        const AssembledTriangle tri = AssembleTriangle(type, k);
        // Taken from the unclipped triangle, so flat shading keeps its colour even when clipping
        // removes that corner.
        const ProcessedVertex* flat = &vertices[tri.flat];
        triangles.clear();
        switch (Classify(codes[tri.v0], codes[tri.v1], codes[tri.v2])) {
        case ClipResult::Reject: continue;
        case ClipResult::Inside: {
            const ProcessedVertex* three[3] = {&vertices[tri.v0], &vertices[tri.v1], &vertices[tri.v2]};
            SetupPolygon(three, flat, setup.cull, &triangles);
            break;
        }
        case ClipResult::Clipped: {
            ClipTriangle(setup.clip, vertices[tri.v0], vertices[tri.v1], vertices[tri.v2], &scratch->polygon);
            scratch->corners.clear();
            // These point into the clipped polygon, so they are rebuilt after each ClipTriangle.
            for (const ProcessedVertex& v : scratch->polygon.vertices) scratch->corners.push_back(&v);
            SetupPolygon(scratch->corners, flat, setup.cull, &triangles);
            break;
        }
        }
        // Drawing before the next primitive keeps primitive order and is done with the polygon
        // before another clip overwrites it.
        for (const SetupTriangle& t : triangles) RasterizeTriangle(setup.raster, t, pixels);
    }
}

}  // namespace platform::d3d8::ref
