// A backend that draws nothing: clears and draws are accepted and leave no trace,
// and the resolved image is black. The device core above it keeps every state,
// resource and refusal as for any device, so the core's behaviour can be tested
// without pixels.
//
// It answers like the reference device (the same back-buffer and texture formats,
// sample counts 0, 2, 4, 8 and 16, textures up to 4096) but reports itself as a
// software device. A test can make it lost, as a GPU context can be, and make its
// next render targets fail.
#pragma once

#include "platform/d3d8/backend.h"

namespace platform::d3d8 {

class NullBackend final : public Backend {
public:
    void GetCaps(UINT adapter, D3DCAPS8* caps) override;
    bool IsBackBufferFormat(D3DFORMAT format) override;
    bool IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) override;
    bool IsTextureFormat(D3DFORMAT format) override;

    HRESULT CreateTarget(const TargetDesc& desc) override;
    void Clear(const PixelRect*, size_t, D3DCOLOR) override {}
    HRESULT Draw(const DrawCall&) override { return D3D_OK; }
    void Resolve(display::Image* image) override;
    bool ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) override;
    // It takes no samples, so it tells no positions.
    bool SamplePositions(std::vector<SamplePosition>*) override { return false; }
    bool Lost() override { return lost_; }

    // Loses the target, as a lost GPU context would; the next CreateTarget mends it.
    void Lose() { lost_ = true; }
    // While set, CreateTarget fails with D3DERR_OUTOFVIDEOMEMORY.
    void FailTargets(bool fail) { failTargets_ = fail; }
    const TargetDesc& Target() const { return target_; }

private:
    TargetDesc target_;
    bool lost_ = false;
    bool failTargets_ = false;
};

}  // namespace platform::d3d8
