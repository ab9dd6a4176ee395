/*
 * Defines which render and texture-stage states exist, which values they accept, how they start
 * and which state blocks include them. Two constant tables hold all of this, one row per state:
 * the Is... functions look a row up and test a value against it, while DefaultState and the
 * Select... functions walk every row. A state added to a table thus reaches validation, defaults
 * and block selection together. Rows are stored by their enumeration value, so the arrays in
 * DeviceState and StateSelection must be large enough for the highest type listed. Nothing here
 * keeps changing state between calls.
 */
#include "platform/d3d8/core/state.h"

#include <cstring>

namespace platform::d3d8 {
namespace {

// How a state's value is checked.
enum class ValueKind { Any, Range, Blend, VertexBlend, StageArg };

// One row of the render-state table. The bounds count only for ValueKind::Range; other kinds carry
// zeros there that are never compared. The two block flags are independent: fog colour and shade
// mode belong to both blocks, while SOFTWAREVERTEXPROCESSING belongs to neither and is picked up
// by SelectAll alone.
struct RenderStateInfo {
    D3DRENDERSTATETYPE type;
    DWORD defaultValue;
    ValueKind kind;
    DWORD low;   // inclusive range for ValueKind::Range
    DWORD high;
    bool pixel;  // part of a pixel-state block
    bool vertex; // part of a vertex-state block
};

// Float-valued states travel as the bits of a 32-bit float inside a DWORD, the form FloatBits
// produces. For 1.0 the biased exponent is 127, and 127 << 23 is 0x3f800000; for 64 = 2^6 it is
// 133, giving 0x42800000. Writing a plain 1 in the table would mean a tiny fraction instead.
constexpr DWORD kOne = 0x3f800000u;     // 1.0f
constexpr DWORD kSixtyFour = 0x42800000u;  // 64.0f

// Every render state this device knows, with its default and accepted values.
constexpr RenderStateInfo kRenderStates[] = {
    {D3DRS_ZENABLE, D3DZB_FALSE, ValueKind::Range, 0, 2, true, false},
    {D3DRS_FILLMODE, D3DFILL_SOLID, ValueKind::Range, 1, 3, true, false},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD, ValueKind::Range, 1, 3, true, true},
    {D3DRS_LINEPATTERN, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_ZWRITEENABLE, TRUE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_ALPHATESTENABLE, FALSE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_LASTPIXEL, TRUE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_SRCBLEND, D3DBLEND_ONE, ValueKind::Blend, 0, 0, true, false},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO, ValueKind::Blend, 0, 0, true, false},
    {D3DRS_CULLMODE, D3DCULL_CCW, ValueKind::Range, 1, 3, false, true},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL, ValueKind::Range, 1, 8, true, false},
    {D3DRS_ALPHAREF, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS, ValueKind::Range, 1, 8, true, false},
    {D3DRS_DITHERENABLE, FALSE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_ALPHABLENDENABLE, FALSE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_FOGENABLE, FALSE, ValueKind::Any, 0, 0, true, true},
    {D3DRS_SPECULARENABLE, FALSE, ValueKind::Any, 0, 0, true, true},
    {D3DRS_ZVISIBLE, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_FOGCOLOR, 0, ValueKind::Any, 0, 0, true, true},
    {D3DRS_FOGTABLEMODE, 0, ValueKind::Range, 0, 3, true, true},
    {D3DRS_FOGSTART, 0, ValueKind::Any, 0, 0, true, true},
    {D3DRS_FOGEND, kOne, ValueKind::Any, 0, 0, true, true},
    {D3DRS_FOGDENSITY, kOne, ValueKind::Any, 0, 0, true, true},
    {D3DRS_EDGEANTIALIAS, FALSE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_ZBIAS, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_RANGEFOGENABLE, FALSE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_STENCILENABLE, FALSE, ValueKind::Any, 0, 0, true, false},
    {D3DRS_STENCILFAIL, 1, ValueKind::Range, 1, 8, true, false},
    {D3DRS_STENCILZFAIL, 1, ValueKind::Range, 1, 8, true, false},
    {D3DRS_STENCILPASS, 1, ValueKind::Range, 1, 8, true, false},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS, ValueKind::Range, 1, 8, true, false},
    {D3DRS_STENCILREF, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_STENCILMASK, 0xffffffffu, ValueKind::Any, 0, 0, true, false},
    {D3DRS_STENCILWRITEMASK, 0xffffffffu, ValueKind::Any, 0, 0, true, false},
    {D3DRS_TEXTUREFACTOR, 0xffffffffu, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP0, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP1, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP2, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP3, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP4, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP5, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP6, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_WRAP7, 0, ValueKind::Any, 0, 0, true, false},
    {D3DRS_CLIPPING, TRUE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_LIGHTING, TRUE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_AMBIENT, 0, ValueKind::Any, 0, 0, false, true},
    {D3DRS_FOGVERTEXMODE, 0, ValueKind::Range, 0, 3, false, true},
    {D3DRS_COLORVERTEX, TRUE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_LOCALVIEWER, TRUE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_NORMALIZENORMALS, FALSE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_DIFFUSEMATERIALSOURCE, 1, ValueKind::Range, 0, 2, false, true},
    {D3DRS_SPECULARMATERIALSOURCE, 2, ValueKind::Range, 0, 2, false, true},
    {D3DRS_AMBIENTMATERIALSOURCE, 0, ValueKind::Range, 0, 2, false, true},
    {D3DRS_EMISSIVEMATERIALSOURCE, 0, ValueKind::Range, 0, 2, false, true},
    {D3DRS_VERTEXBLEND, D3DVBF_DISABLE, ValueKind::VertexBlend, 0, 0, false, true},
    {D3DRS_CLIPPLANEENABLE, 0, ValueKind::Any, 0, 0, false, true},
    {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE, ValueKind::Any, 0, 0, false, false},
    {D3DRS_POINTSIZE, kOne, ValueKind::Any, 0, 0, false, true},
    {D3DRS_POINTSIZE_MIN, 0, ValueKind::Any, 0, 0, false, true},
    {D3DRS_POINTSPRITEENABLE, FALSE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_POINTSCALEENABLE, FALSE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_POINTSCALE_A, kOne, ValueKind::Any, 0, 0, false, true},
    {D3DRS_POINTSCALE_B, 0, ValueKind::Any, 0, 0, false, true},
    {D3DRS_POINTSCALE_C, 0, ValueKind::Any, 0, 0, false, true},
    {D3DRS_MULTISAMPLEANTIALIAS, TRUE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_MULTISAMPLEMASK, 0xffffffffu, ValueKind::Any, 0, 0, false, true},
    {D3DRS_PATCHEDGESTYLE, 0, ValueKind::Range, 0, 1, false, true},
    {D3DRS_PATCHSEGMENTS, kOne, ValueKind::Any, 0, 0, false, true},
    {D3DRS_DEBUGMONITORTOKEN, 0, ValueKind::Any, 0, 0, false, false},
    {D3DRS_POINTSIZE_MAX, kSixtyFour, ValueKind::Any, 0, 0, false, true},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE, ValueKind::Any, 0, 0, false, true},
    {D3DRS_COLORWRITEENABLE, 0xf, ValueKind::Any, 0, 0, true, false},
    {D3DRS_TWEENFACTOR, 0, ValueKind::Any, 0, 0, false, true},
    {D3DRS_BLENDOP, 1, ValueKind::Range, 1, 5, true, false},
};

// One row of the stage-state table, shared by all stages. It has a single block flag where render
// states have two, so a stage state is in exactly one of the pixel and vertex blocks.
struct StageStateInfo {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD defaultValue;  // for stages 1..7 where it differs, see DefaultStageValue
    ValueKind kind;
    DWORD low;
    DWORD high;
    bool vertex;  // vertex-state block; every other stage state is a pixel state
};

// TEXCOORDINDEX takes the stage's own index by default (see DefaultStageValue).
constexpr StageStateInfo kStageStates[] = {
    {D3DTSS_COLOROP, D3DTOP_MODULATE, ValueKind::Range, 1, 11, false},
    {D3DTSS_COLORARG1, D3DTA_TEXTURE, ValueKind::StageArg, 0, 0, false},
    {D3DTSS_COLORARG2, D3DTA_CURRENT, ValueKind::StageArg, 0, 0, false},
    {D3DTSS_ALPHAOP, D3DTOP_SELECTARG1, ValueKind::Range, 1, 11, false},
    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE, ValueKind::StageArg, 0, 0, false},
    {D3DTSS_ALPHAARG2, D3DTA_CURRENT, ValueKind::StageArg, 0, 0, false},
    {D3DTSS_BUMPENVMAT00, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_BUMPENVMAT01, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_BUMPENVMAT10, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_BUMPENVMAT11, 0, ValueKind::Any, 0, 0, false},
    // Only the plain index form: generated texture coordinates are not computed.
    {D3DTSS_TEXCOORDINDEX, 0, ValueKind::Range, 0, kStageCount - 1, true},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, ValueKind::Range, 1, 4, false},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, ValueKind::Range, 1, 4, false},
    {D3DTSS_BORDERCOLOR, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_MAGFILTER, D3DTEXF_POINT, ValueKind::Range, 1, 3, false},
    {D3DTSS_MINFILTER, D3DTEXF_POINT, ValueKind::Range, 1, 3, false},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE, ValueKind::Range, 0, 2, false},
    {D3DTSS_MIPMAPLODBIAS, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_MAXMIPLEVEL, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_MAXANISOTROPY, 1, ValueKind::Any, 0, 0, false},
    {D3DTSS_BUMPENVLSCALE, 0, ValueKind::Any, 0, 0, false},
    {D3DTSS_BUMPENVLOFFSET, 0, ValueKind::Any, 0, 0, false},
    // Texture transforms are not applied, so only DISABLE is accepted.
    {D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE, ValueKind::Range, 0, 0, true},
    {D3DTSS_ADDRESSW, D3DTADDRESS_WRAP, ValueKind::Range, 1, 4, false},
    {D3DTSS_COLORARG0, D3DTA_CURRENT, ValueKind::StageArg, 0, 0, false},
    {D3DTSS_ALPHAARG0, D3DTA_CURRENT, ValueKind::StageArg, 0, 0, false},
    {D3DTSS_RESULTARG, D3DTA_CURRENT, ValueKind::StageArg, 0, 0, false},
};

// A linear search that returns a pointer into the constant table, so the result stays valid and is
// not owned by the caller. Null means the device does not know the type, and the public checks
// rest on that.
const RenderStateInfo* FindRenderState(D3DRENDERSTATETYPE type) {
    for (const RenderStateInfo& info : kRenderStates)
        if (info.type == type) return &info;
    return nullptr;
}

const StageStateInfo* FindStageState(D3DTEXTURESTAGESTATETYPE type) {
    for (const StageStateInfo& info : kStageStates)
        if (info.type == type) return &info;
    return nullptr;
}

// Tests a value against a row's rule. The bounds are passed separately because the two row types
// differ.
bool ValueFits(ValueKind kind, DWORD low, DWORD high, DWORD value) {
    switch (kind) {
    case ValueKind::Any: return true;
    // Both ends are included: cull mode accepts 1, 2 and 3 but not 0. A row with both bounds 0
    // accepts nothing but 0.
    case ValueKind::Range: return value >= low && value <= high;
    // Stops at D3DBLEND_SRCALPHASAT, so the two BOTH... blend factors that follow it in Direct3D 8
    // are refused.
    case ValueKind::Blend: return value >= D3DBLEND_ZERO && value <= D3DBLEND_SRCALPHASAT;
    // The accepted values are not contiguous, which is why this has a kind of its own: 0 to 3 for
    // disabled and one to three weights, and 255 for tweening. 4 and 256 are both refused.
    case ValueKind::VertexBlend: return value <= 3 || value == 255;
    case ValueKind::StageArg:
        // The low bits select a source up to D3DTA_TEMP, and the only modifiers allowed are
        // complement and alpha replicate. D3DTA_TEXTURE with complement is 0x12: the selector is 2
        // and nothing is left over, so it passes. 0x06 fails the first test because its selector
        // lies past TEMP (5), and 0x42 fails the second because bit 0x40 is no known modifier.
        return (value & D3DTA_SELECTMASK) <= D3DTA_TEMP &&
               (value & ~(D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) == 0;
    }
    // Reached only by a kind outside the enumeration, which accepts nothing.
    return false;
}

// Gives the defaults that depend on the stage, and the table's value for the rest. Stage 0 starts
// with COLOROP as MODULATE and ALPHAOP as SELECTARG1; stage 3 starts with both as DISABLE,
// TEXCOORDINDEX as 3 and COLORARG1 as TEXTURE like every other stage.
DWORD DefaultStageValue(const StageStateInfo& info, DWORD stage) {
    if (info.type == D3DTSS_TEXCOORDINDEX) return stage;
    if (stage > 0 && (info.type == D3DTSS_COLOROP || info.type == D3DTSS_ALPHAOP)) return D3DTOP_DISABLE;
    return info.defaultValue;
}

}  // namespace

bool IsRenderState(D3DRENDERSTATETYPE type) { return FindRenderState(type) != nullptr; }

bool IsStageState(D3DTEXTURESTAGESTATETYPE type) { return FindStageState(type) != nullptr; }

// False for an unknown type as well as for a bad value. A caller that must tell the two apart asks
// IsRenderState first.
bool IsRenderStateValue(D3DRENDERSTATETYPE type, DWORD value) {
    const RenderStateInfo* info = FindRenderState(type);
    return info && ValueFits(info->kind, info->low, info->high, value);
}

bool IsStageStateValue(D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    const StageStateInfo* info = FindStageState(type);
    return info && ValueFits(info->kind, info->low, info->high, value);
}

// Maps the sparse transform types onto consecutive array slots. Only the first world matrix has
// one, so the further matrices of indexed blending return false. Texture transforms keep their
// order: D3DTS_TEXTURE2 becomes kTexture0Slot + 2. On false, `slot` is left unwritten, so the
// caller must test the result before using it.
bool TransformSlotOf(D3DTRANSFORMSTATETYPE type, TransformSlot* slot) {
    if (type == D3DTS_WORLD) {
        *slot = kWorldSlot;
    } else if (type == D3DTS_VIEW) {
        *slot = kViewSlot;
    } else if (type == D3DTS_PROJECTION) {
        *slot = kProjectionSlot;
    } else if (type >= D3DTS_TEXTURE0 && type <= D3DTS_TEXTURE7) {
        *slot = static_cast<TransformSlot>(kTexture0Slot + (type - D3DTS_TEXTURE0));
    } else {
        return false;
    }
    return true;
}

D3DMATRIX IdentityMatrix() {
    // The braces zero all sixteen elements, so only the diagonal has to be set.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

DWORD FloatBits(float value) {
    DWORD bits;
    // Copying the bytes keeps the bit pattern, where a cast would convert the number: 1.0f gives
    // 0x3f800000 and not 1. Reading the float through a DWORD pointer would break the aliasing
    // rules.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Builds the starting state from the tables. The viewport covers the whole width and height with
// the full depth range 0..1, so the sizes passed in should be the completed ones and not a 0 still
// to be filled in.
DeviceState DefaultState(UINT width, UINT height, bool softwareVertexProcessing) {
    DeviceState s;
    for (const RenderStateInfo& info : kRenderStates) s.render[info.type] = info.defaultValue;
    // Has to follow the loop, which writes the table's FALSE into this same entry and would
    // otherwise undo the caller's choice.
    s.render[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareVertexProcessing ? TRUE : FALSE;
    for (DWORD stage = 0; stage < kStageCount; ++stage)
        for (const StageStateInfo& info : kStageStates) s.stage[stage][info.type] = DefaultStageValue(info, stage);
    for (D3DMATRIX& m : s.transform) m = IdentityMatrix();
    s.viewport = D3DVIEWPORT8{0, 0, width, height, 0.0f, 1.0f};
    return s;
}

// Marks every state in both tables together with transforms, viewport, vertex shader, textures and
// stream. Array entries whose type is in no table keep what StateSelection starts with.
StateSelection SelectAll() {
    StateSelection sel;
    for (const RenderStateInfo& info : kRenderStates) sel.render[info.type] = true;
    for (auto& stage : sel.stage)
        for (const StageStateInfo& info : kStageStates) stage[info.type] = true;
    sel.transform.fill(true);
    sel.viewport = true;
    sel.vertexShader = true;
    sel.texture.fill(true);
    sel.stream = true;
    return sel;
}

// Chooses by the table flags alone and does not touch the selection's transforms, viewport, vertex
// shader, textures or stream.
StateSelection SelectPixelStates() {
    StateSelection sel;
    for (const RenderStateInfo& info : kRenderStates) sel.render[info.type] = info.pixel;
    for (auto& stage : sel.stage)
        for (const StageStateInfo& info : kStageStates) stage[info.type] = !info.vertex;
    return sel;
}

// The counterpart of SelectPixelStates. Render states flagged for both blocks, such as FOGENABLE,
// are selected by either function, whereas the stage states split without overlap.
StateSelection SelectVertexStates() {
    StateSelection sel;
    for (const RenderStateInfo& info : kRenderStates) sel.render[info.type] = info.vertex;
    for (auto& stage : sel.stage)
        for (const StageStateInfo& info : kStageStates) stage[info.type] = info.vertex;
    // The vertex shader has no table row, so it must be selected by hand.
    sel.vertexShader = true;
    return sel;
}

}  // namespace platform::d3d8
