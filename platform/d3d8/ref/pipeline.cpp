/*
 * Turns device state into a self-contained DrawSetup and draws with it, one primitive at a time.
 * BuildDrawSetup must succeed first; RunDraw then reads the setup and never the device. RunDraw
 * processes and classifies all vertices up front, then sets up each primitive's triangles,
 * directly or through the clipper, and rasterizes them into a PixelPipeline, which shades each
 * pixel and merges it into the covered samples. The DrawScratch vectors carry the data between
 * these steps and are overwritten as the draw goes on.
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

    // Shades once per pixel, at its centre, and merges that one colour into each sample of `mask`;
    // when ShadePixel returns false the target is left untouched.
    void Fragment(const SetupTriangle& t, int32_t x, int32_t y, const int64_t centre[3], uint32_t mask) override {
        Colour colour;
        if (!ShadePixel(s_, t, centre, &colour)) return;
        MergeSamples(s_.merge, colour, target_->Pixel(uint32_t(x), uint32_t(y)), target_->samples, mask, uint32_t(x),
                     uint32_t(y));
    }

private:
    const DrawSetup& s_;
    RenderTarget* target_;
};

D3DTEXTUREFILTERTYPE FilterOf(DWORD value) {
    // Anisotropic filtering is done as linear.
    return value == D3DTEXF_POINT ? D3DTEXF_POINT : D3DTEXF_LINEAR;
}

}  // namespace

TextureView ViewOf(const Texture& tex) {
    return TextureView{tex.LevelBits(0), tex.LevelWidth(0), tex.LevelHeight(0), tex.LevelPitch(0), tex.Format(),
                       BytesPerPixel(tex.Format())};
}

// Fills a local copy and assigns it at the end, so a failed call leaves *out as it was.
HRESULT BuildDrawSetup(const DeviceState& st, const RenderTarget& target, DrawSetup* out) {
    DrawSetup s;
    if (!DecodeVertexFormat(st.vertexShader, &s.layout)) return D3DERR_INVALIDCALL;
    if (st.render[D3DRS_FILLMODE] != D3DFILL_SOLID) return D3DERR_INVALIDCALL;
    s.transform = CombineTransforms(st.transform[kWorldSlot], st.transform[kViewSlot], st.transform[kProjectionSlot]);

    const D3DVIEWPORT8& vp = st.viewport;
    s.clip.map = ScreenMapFor(s.layout, vp);
    s.clip.left = int32_t(vp.X);
    s.clip.top = int32_t(vp.Y);
    // Added in 64 bits because X + Width may exceed 32: X = 4294967295 with Width 2 would wrap to
    // 1. A viewport at 600 of width 100 on a 640 wide target ends at 640.
    s.clip.right = int32_t(std::min<uint64_t>(uint64_t(vp.X) + vp.Width, target.width));
    s.clip.bottom = int32_t(std::min<uint64_t>(uint64_t(vp.Y) + vp.Height, target.height));
    s.clip.attributeCount = AttributeCount(s.layout);

    s.raster.samples = target.samples;
    s.raster.centreOnly = target.samples > 1 && !st.render[D3DRS_MULTISAMPLEANTIALIAS];
    s.raster.sampleMask = st.render[D3DRS_MULTISAMPLEMASK];
    s.raster.left = s.clip.left;
    s.raster.top = s.clip.top;
    s.raster.right = s.clip.right;
    s.raster.bottom = s.clip.bottom;
    s.cull = D3DCULL(st.render[D3DRS_CULLMODE]);
    s.flatShading = st.render[D3DRS_SHADEMODE] == D3DSHADE_FLAT;

    // Stops at the first disabled stage, so later ones keep their defaults even if the device has
    // them enabled: with stages 0 and 1 on and 2 disabled, stageCount ends as 2.
    for (uint32_t i = 0; i < kStageCount; ++i) {
        const auto& ts = st.stage[i];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageSetup& stage = s.stages[i];
        stage.colourOp = D3DTEXTUREOP(ts[D3DTSS_COLOROP]);
        stage.colourArg1 = ts[D3DTSS_COLORARG1];
        stage.colourArg2 = ts[D3DTSS_COLORARG2];
        stage.alphaOp = D3DTEXTUREOP(ts[D3DTSS_ALPHAOP]);
        stage.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        stage.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        stage.resultArg = ts[D3DTSS_RESULTARG];
        s.readsTexture[i] = StageReadsTexture(stage);
        if (const Texture* tex = st.texture[i]) s.textures[i] = ViewOf(*tex);
        SamplerState& sampler = s.samplers[i];
        sampler.magFilter = FilterOf(ts[D3DTSS_MAGFILTER]);
        sampler.minFilter = FilterOf(ts[D3DTSS_MINFILTER]);
        sampler.addressU = D3DTEXTUREADDRESS(ts[D3DTSS_ADDRESSU]);
        sampler.addressV = D3DTEXTUREADDRESS(ts[D3DTSS_ADDRESSV]);
        sampler.border = FromD3DColor(ts[D3DTSS_BORDERCOLOR]);
        s.texCoordSet[i] = ts[D3DTSS_TEXCOORDINDEX] & 0xffff;
        s.stageCount = i + 1;
    }
    s.factor = FromD3DColor(st.render[D3DRS_TEXTUREFACTOR]);

    s.alphaTest = st.render[D3DRS_ALPHATESTENABLE] != FALSE;
    s.alphaFunc = D3DCMPFUNC(st.render[D3DRS_ALPHAFUNC]);
    s.alphaRef = st.render[D3DRS_ALPHAREF];

    s.merge.blend = st.render[D3DRS_ALPHABLENDENABLE] != FALSE;
    s.merge.source = D3DBLEND(st.render[D3DRS_SRCBLEND]);
    s.merge.destination = D3DBLEND(st.render[D3DRS_DESTBLEND]);
    s.merge.operation = st.render[D3DRS_BLENDOP];
    // Cut to four bits because the merger compares the mask with 0xf to see that every channel is
    // written; a stray higher bit would defeat that test.
    s.merge.writeMask = st.render[D3DRS_COLORWRITEENABLE] & 0xf;
    s.merge.dither = st.render[D3DRS_DITHERENABLE] != FALSE;
    s.merge.format = target.format;
    *out = s;
    return D3D_OK;
}

void RunDraw(const DrawSetup& setup, D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* data,
             uint32_t stride, RenderTarget* target, DrawScratch* scratch) {
    const uint64_t vertexCount = VertexCountFor(type, primitiveCount);
    if (vertexCount < 3) return;
    // PixelPipeline merges straight into the stored samples and does not look at a tile's form, so
    // this has to come before the first fragment.
    MaterialiseAll(target);
    std::vector<ProcessedVertex>& vertices = scratch->vertices;
    ProcessVertices(setup.layout, setup.transform, setup.clip.map, data, stride, uint32_t(vertexCount), &vertices,
                    &scratch->attributes);
    std::vector<Outcode>& codes = scratch->codes;
    // Only ever grows, so entries past vertexCount may be left from an earlier draw; the loop
    // below rewrites all those this draw uses.
    if (codes.size() < vertexCount) codes.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) codes[i] = ComputeOutcode(setup.clip, vertices[i]);

    PixelPipeline pixels(setup, target);
    std::vector<SetupTriangle>& triangles = scratch->triangles;
    for (uint32_t k = 0; k < primitiveCount; ++k) {
        const AssembledTriangle tri = AssembleTriangle(type, k);
        // Taken from the unclipped vertices, so the pieces of a clipped triangle all share the
        // primitive's own flat vertex.
        const ProcessedVertex* flat = &vertices[tri.flat];
        triangles.clear();
        switch (Classify(codes[tri.v0], codes[tri.v1], codes[tri.v2])) {
        // Continues the loop over primitives, so nothing is rasterized for this one.
        case ClipResult::Reject: continue;
        case ClipResult::Inside: {
            const ProcessedVertex* three[3] = {&vertices[tri.v0], &vertices[tri.v1], &vertices[tri.v2]};
            SetupPolygon(three, flat, setup.cull, &triangles);
            break;
        }
        case ClipResult::Clipped: {
            ClipTriangle(setup.clip, vertices[tri.v0], vertices[tri.v1], vertices[tri.v2], &scratch->polygon);
            scratch->corners.clear();
            // These pointers lead into scratch->polygon, so they hold only until the next
            // ClipTriangle call refills it.
            for (const ProcessedVertex& v : scratch->polygon.vertices) scratch->corners.push_back(&v);
            SetupPolygon(scratch->corners, flat, setup.cull, &triangles);
            break;
        }
        }
        // Drawn before the next primitive is set up: a SetupTriangle refers to its corners by
        // pointer, and for a clipped one these may lie in the polygon that the next clip
        // overwrites.
        for (const SetupTriangle& t : triangles) RasterizeTriangle(setup.raster, t, pixels);
    }
}

}  // namespace platform::d3d8::ref
