// What the reference device reports about itself: capabilities and the formats and
// sample counts it accepts. The capabilities name only what the device really does.
#include "platform/d3d8/core/fixed_function_caps.h"
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/ref_device.h"

namespace platform::d3d8::ref {

void GetCaps(UINT adapter, D3DCAPS8* caps) {
    if (!caps) return;
    FixedFunctionCaps(adapter, caps);
    caps->DeviceType = D3DDEVTYPE_REF;
    // No hardware transform and lighting: vertices are processed in software.
    caps->MaxTextureWidth = 4096;
    caps->MaxTextureHeight = 4096;
    caps->MaxTextureAspectRatio = 4096;
    caps->GuardBandLeft = float(-kGuardBand);
    caps->GuardBandTop = float(-kGuardBand);
    caps->GuardBandRight = float(kGuardBand);
    caps->GuardBandBottom = float(kGuardBand);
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
