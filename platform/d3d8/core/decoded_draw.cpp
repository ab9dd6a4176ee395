/*
 * Turns the raw render and stage state of a device into the typed values a backend draws from.
 * DecodeDraw fills the whole result for one draw: transform, clipped viewport, active texture
 * stages through DecodeStage, then the tests, blending and target. The result holds plain texture
 * pointers taken from the state, so it must not outlive those textures.
 */
#include "platform/d3d8/core/decoded_draw.h"

#include <algorithm>

namespace platform::d3d8 {
namespace {

// Anything but point sampling is treated as linear, including D3DTEXF_NONE and the anisotropic
// filters.
TextureFilter FilterOf(DWORD value) { return value == D3DTEXF_POINT ? TextureFilter::Point : TextureFilter::Linear; }

// Whether an operation on arguments a1 and a2 uses the texture.
bool UsesTexture(D3DTEXTUREOP op, DWORD a1, DWORD a2) {
    if (op == D3DTOP_DISABLE) return false;
    // An argument the operation ignores does not count: D3DTOP_SELECTARG1 with diffuse first and
    // texture second gives false.
    return (SelectsTexture(a1) && op != D3DTOP_SELECTARG2) || (SelectsTexture(a2) && op != D3DTOP_SELECTARG1);
}

DecodedStage DecodeStage(const std::array<DWORD, kStageStateSlots>& ts, const Texture* texture) {
    DecodedStage s;
    s.colourOp = D3DTEXTUREOP(ts[D3DTSS_COLOROP]);
    s.colourArg1 = ts[D3DTSS_COLORARG1];
    s.colourArg2 = ts[D3DTSS_COLORARG2];
    s.alphaOp = D3DTEXTUREOP(ts[D3DTSS_ALPHAOP]);
    s.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    s.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    s.toTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    s.readsTexture = UsesTexture(s.colourOp, s.colourArg1, s.colourArg2) ||
                     UsesTexture(s.alphaOp, s.alphaArg1, s.alphaArg2);
    s.texture = texture;
    // The low 16 bits are the coordinate set; the D3DTSS_TCI flags for generated coordinates sit
    // above them.
    s.texCoordSet = ts[D3DTSS_TEXCOORDINDEX] & 0xffff;
    s.magFilter = FilterOf(ts[D3DTSS_MAGFILTER]);
    s.minFilter = FilterOf(ts[D3DTSS_MINFILTER]);
    s.addressU = D3DTEXTUREADDRESS(ts[D3DTSS_ADDRESSU]);
    s.addressV = D3DTEXTUREADDRESS(ts[D3DTSS_ADDRESSV]);
    s.border = ts[D3DTSS_BORDERCOLOR];
    return s;
}

}  // namespace

void DecodeDraw(const DeviceState& st, const VertexLayout& layout, const TargetDesc& target,
                TransformProducts* products, DecodedDraw* out) {
    DecodedDraw& d = *out;
    d.layout = layout;
    d.transform = products->Of(st.transform[kWorldSlot], st.transform[kViewSlot], st.transform[kProjectionSlot]);
    d.viewport = st.viewport;
    const D3DVIEWPORT8& vp = st.viewport;
    d.scissor.left = std::min<uint32_t>(vp.X, target.width);
    d.scissor.top = std::min<uint32_t>(vp.Y, target.height);
    // The sum is taken in 64 bits because X plus Width can wrap in 32. With a target 640 wide, X
    // 600 and Width 100 give 600 to 640, and X 700 gives the empty range 640 to 640.
    d.scissor.right = uint32_t(std::min<uint64_t>(uint64_t(vp.X) + vp.Width, target.width));
    d.scissor.bottom = uint32_t(std::min<uint64_t>(uint64_t(vp.Y) + vp.Height, target.height));

    const DWORD* render = st.render.data();
    d.cull = D3DCULL(render[D3DRS_CULLMODE]);
    d.flat = render[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    d.multisampleAntialias = render[D3DRS_MULTISAMPLEANTIALIAS] != FALSE;
    d.sampleMask = render[D3DRS_MULTISAMPLEMASK];

    d.stageCount = 0;
    for (uint32_t i = 0; i < kStageCount; ++i) {
        // The first disabled colour operation ends the chain, whatever later stages hold: with
        // stage 1 disabled and stage 2 set up, stageCount is 1.
        if (st.stage[i][D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        d.stages[i] = DecodeStage(st.stage[i], st.texture[i]);
        d.stageCount = i + 1;
    }
    // Resets the unused stages, so a reused `out` keeps no settings or texture pointers from an
    // earlier draw.
    for (uint32_t i = d.stageCount; i < kStageCount; ++i) d.stages[i] = DecodedStage{};
    d.textureFactor = render[D3DRS_TEXTUREFACTOR];

    d.alphaTest.enabled = render[D3DRS_ALPHATESTENABLE] != FALSE;
    d.alphaTest.func = D3DCMPFUNC(render[D3DRS_ALPHAFUNC]);
    // Only the low 8 bits count, so 0x180 compares as 0x80.
    d.alphaTest.reference = uint8_t(render[D3DRS_ALPHAREF] & 0xff);

    d.blend.enabled = render[D3DRS_ALPHABLENDENABLE] != FALSE;
    d.blend.source = D3DBLEND(render[D3DRS_SRCBLEND]);
    d.blend.destination = D3DBLEND(render[D3DRS_DESTBLEND]);
    d.blend.operation = BlendOperation(render[D3DRS_BLENDOP]);
    // Four bits, one each for red, green, blue and alpha; higher bits are dropped.
    d.writeMask = uint8_t(render[D3DRS_COLORWRITEENABLE] & 0xf);

    d.target.desc = target;
    // The channel widths come from the target's format rather than from any render state.
    d.target.bits = TargetChannelBits(target.format);
    d.target.dither = render[D3DRS_DITHERENABLE] != FALSE;
}

}  // namespace platform::d3d8
