/*
 * Describes a device by filling a D3DCAPS8 with fixed values; the adapter number is the one input
 * that varies. The structure is cleared first and then set field by field, so a capability that is
 * not set reads as 0. The constants above the function supply bits which the assignments combine.
 */
#include "platform/d3d8/core/fixed_function_caps.h"

#include <cstring>

namespace platform::d3d8 {
namespace {

// Capability bits beyond those the shared declarations name.
constexpr DWORD kMiscCullNone = 0x00000010u;
constexpr DWORD kMiscCullCw = 0x00000020u;
constexpr DWORD kMiscCullCcw = 0x00000040u;
constexpr DWORD kMiscColourWriteEnable = 0x00000080u;
constexpr DWORD kMiscTssArgTemp = 0x00000400u;
constexpr DWORD kMiscBlendOp = 0x00000800u;
// One bit for each compare function: eight functions, so the low eight bits.
constexpr DWORD kCmpAll = 0xffu;                     // NEVER .. ALWAYS
// Eleven blend factors, one bit each, give 0x7ff.
constexpr DWORD kBlendAll = 0x7ffu;                  // ZERO .. SRCALPHASAT
constexpr DWORD kShadeColourGouraud = 0x00000008u;
constexpr DWORD kShadeAlphaGouraud = 0x00004000u;
// Eleven operations in this range too, one bit each.
constexpr DWORD kTextureOpsAll = 0x7ffu;              // DISABLE .. ADDSMOOTH
constexpr DWORD kAddressMirror = 0x00000002u;
constexpr DWORD kAddressBorder = 0x00000008u;
constexpr DWORD kAddressIndependentUV = 0x00000010u;
constexpr DWORD kFvfTexCoordCount = 8;  // low 16 bits: texture coordinate sets

}  // namespace

void FixedFunctionCaps(UINT adapter, D3DCAPS8* caps) {
    // Fields not assigned below, the texture size limits among them, keep this 0.
    std::memset(caps, 0, sizeof *caps);
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps->CursorCaps = 0;  // the device draws no cursor
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
    caps->PrimitiveMiscCaps =
        kMiscCullNone | kMiscCullCw | kMiscCullCcw | kMiscColourWriteEnable | kMiscTssArgTemp | kMiscBlendOp;
    caps->RasterCaps = D3DPRASTERCAPS_DITHER;
    caps->ZCmpCaps = 0;  // no depth buffer
    caps->SrcBlendCaps = kBlendAll;
    caps->DestBlendCaps = kBlendAll;
    caps->AlphaCmpCaps = kCmpAll;
    caps->ShadeCaps = kShadeColourGouraud | kShadeAlphaGouraud;
    // The power-of-two and square-only bits state restrictions, so leaving them out is what
    // permits other sizes.
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA;  // any size, not only powers of two
    caps->TextureFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP | kAddressMirror | kAddressBorder | kAddressIndependentUV;
    caps->MaxTextureRepeat = 0;  // unlimited
    // 1 means no anisotropy, in line with the filter bits above, which offer only point and
    // linear.
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1e10f;
    caps->FVFCaps = kFvfTexCoordCount;
    caps->TextureOpCaps = kTextureOpsAll;
    // Eight stages, matching the eight coordinate sets in `FVFCaps`.
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = 0xfffff;
    caps->MaxVertexIndex = 0xffffff;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 1024;
}

}  // namespace platform::d3d8
