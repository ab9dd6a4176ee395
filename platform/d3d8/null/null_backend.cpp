/*
 * Answers capability and format queries with fixed values and remembers only the last target
 * description, from which Resolve sizes its black image.
 */
#include "platform/d3d8/null/null_backend.h"

#include <cstring>

namespace platform::d3d8 {

void NullBackend::GetCaps(UINT adapter, D3DCAPS8* caps) {
    // Whatever is not set below reports as zero, meaning unsupported.
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_SW;
    caps->AdapterOrdinal = adapter;
    caps->Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    caps->MaxTextureWidth = 4096;
    caps->MaxTextureHeight = 4096;
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxPrimitiveCount = 0xfffff;
    caps->MaxStreams = 1;
}

bool NullBackend::IsBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

// The format is ignored: a sample count is accepted or refused alike for every format.
bool NullBackend::IsMultiSampleType(D3DFORMAT, D3DMULTISAMPLE_TYPE type) {
    return type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_2_SAMPLES || type == D3DMULTISAMPLE_4_SAMPLES ||
           type == D3DMULTISAMPLE_8_SAMPLES || type == D3DMULTISAMPLE_16_SAMPLES;
}

bool NullBackend::IsTextureFormat(D3DFORMAT format) {
    return format == D3DFMT_A4R4G4B4 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ||
           format == D3DFMT_R5G6B5;
}

HRESULT NullBackend::CreateTarget(const TargetDesc& desc) {
    // A forced failure returns before anything changes, so the previous description and the lost
    // state both remain.
    if (failTargets_) return D3DERR_OUTOFVIDEOMEMORY;
    target_ = desc;
    lost_ = false;
    return D3D_OK;
}

void NullBackend::Resolve(display::Image* image) {
    image->width = target_.width;
    image->height = target_.height;
    // Widened to size_t before multiplying, so the pixel count is not computed in 32 bits where
    // size_t is larger.
    image->pixels.assign(size_t(target_.width) * target_.height, 0);
}

bool NullBackend::ReadSamples(uint32_t, uint32_t, PixelSamples*) { return false; }

}  // namespace platform::d3d8
