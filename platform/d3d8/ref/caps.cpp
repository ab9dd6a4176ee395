// What the reference device reports about itself: capabilities and the formats and
// sample counts it accepts. The capabilities name only what the device really does.
#include <cstring>

#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/ref_device.h"

namespace platform::d3d8::ref {
namespace {

// Capability bits beyond those the shared declarations name.
constexpr DWORD kPresentIntervalImmediate = 0x80000000u;
constexpr DWORD kPresentIntervalOne = 0x00000001u;
constexpr DWORD kMiscCullNone = 0x00000010u;
constexpr DWORD kMiscCullCw = 0x00000020u;
constexpr DWORD kMiscCullCcw = 0x00000040u;
constexpr DWORD kMiscColourWriteEnable = 0x00000080u;
constexpr DWORD kMiscTssArgTemp = 0x00000400u;
constexpr DWORD kMiscBlendOp = 0x00000800u;
constexpr DWORD kCmpAll = 0xffu;                     // NEVER .. ALWAYS
constexpr DWORD kBlendAll = 0x7ffu;                  // ZERO .. SRCALPHASAT
constexpr DWORD kShadeColourGouraud = 0x00000008u;
constexpr DWORD kShadeAlphaGouraud = 0x00004000u;
constexpr DWORD kTextureOpsAll = 0x7ffu;              // DISABLE .. ADDSMOOTH
constexpr DWORD kAddressMirror = 0x00000002u;
constexpr DWORD kAddressBorder = 0x00000008u;
constexpr DWORD kAddressIndependentUV = 0x00000010u;
constexpr DWORD kFvfTexCoordCount = 8;  // low 16 bits: texture coordinate sets

}  // namespace

void GetCaps(UINT adapter, D3DCAPS8* caps) {
    if (!caps) return;
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_REF;
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps->PresentationIntervals = kPresentIntervalImmediate | kPresentIntervalOne;
    caps->CursorCaps = 0;  // the device draws no cursor
    // No hardware transform and lighting: vertices are processed in software.
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
    caps->PrimitiveMiscCaps =
        kMiscCullNone | kMiscCullCw | kMiscCullCcw | kMiscColourWriteEnable | kMiscTssArgTemp | kMiscBlendOp;
    caps->RasterCaps = D3DPRASTERCAPS_DITHER;
    caps->ZCmpCaps = 0;  // no depth buffer
    caps->SrcBlendCaps = kBlendAll;
    caps->DestBlendCaps = kBlendAll;
    caps->AlphaCmpCaps = kCmpAll;
    caps->ShadeCaps = kShadeColourGouraud | kShadeAlphaGouraud;
    caps->TextureCaps = D3DPTEXTURECAPS_ALPHA;  // any size, not only powers of two
    caps->TextureFilterCaps =
        D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps->TextureAddressCaps =
        D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_CLAMP | kAddressMirror | kAddressBorder | kAddressIndependentUV;
    caps->MaxTextureWidth = 4096;
    caps->MaxTextureHeight = 4096;
    caps->MaxTextureRepeat = 0;  // unlimited
    caps->MaxTextureAspectRatio = 4096;
    caps->MaxAnisotropy = 1;
    caps->MaxVertexW = 1e10f;
    caps->GuardBandLeft = float(-kGuardBand);
    caps->GuardBandTop = float(-kGuardBand);
    caps->GuardBandRight = float(kGuardBand);
    caps->GuardBandBottom = float(kGuardBand);
    caps->FVFCaps = kFvfTexCoordCount;
    caps->TextureOpCaps = kTextureOpsAll;
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxPointSize = 1.0f;
    caps->MaxPrimitiveCount = 0xfffff;
    caps->MaxVertexIndex = 0xffffff;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 1024;
}

bool IsBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

bool IsTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
           format == D3DFMT_R5G6B5;
}

bool IsMultiSampleType(D3DMULTISAMPLE_TYPE type) {
    return type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_2_SAMPLES || type == D3DMULTISAMPLE_4_SAMPLES ||
           type == D3DMULTISAMPLE_8_SAMPLES || type == D3DMULTISAMPLE_16_SAMPLES;
}

}  // namespace platform::d3d8::ref
