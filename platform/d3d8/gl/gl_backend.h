// The hardware device's backend: the back buffer and every draw on one of the
// system's OpenGL drivers (driver.h, renderer.h), in a context of its own on that
// driver's EGL display (context.h).
//
// Textures keep their bytes in the core; the backend keeps a GL copy of level 0 of
// each texture it has drawn with (texture_cache.h) until the texture goes. A context
// the driver loses makes the backend lost; CreateTarget (on Reset) makes a new
// context, and everything the old one held is made again on use.
#pragma once

#include <memory>
#include <string>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/renderer.h"
#include "platform/d3d8/gl/texture_cache.h"

namespace platform::d3d8::gl {

class GlBackend final : public Backend {
public:
    // A backend on `driver` (which lives as long as the process) with a working
    // context, or null with the reason in `error`.
    static std::unique_ptr<GlBackend> Create(const DriverFacts& driver, std::string* error);
    ~GlBackend() override;

    void GetCaps(UINT adapter, D3DCAPS8* caps) override;
    bool IsBackBufferFormat(D3DFORMAT format) override;
    bool IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) override;
    bool IsTextureFormat(D3DFORMAT format) override;

    HRESULT CreateTarget(const TargetDesc& desc) override;
    void Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) override;
    HRESULT Draw(const DrawCall& call) override;
    void Resolve(display::Image* image) override;
    bool ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) override;
    // TargetSamplePositions, as the seam hands them on.
    bool SamplePositions(std::vector<SamplePosition>* positions) override;
    // The driver's GL_SUBPIXEL_BITS; OpenGL has no query for the rest.
    void ReportRules(DeviceRules* rules) override;
    void ResourceGone(uint64_t identity) override;
    bool Lost() override;

    // Where the driver puts the samples of a pixel of the target, in its sample order
    // (bit i of D3DRS_MULTISAMPLEMASK is sample i), in device positions; one at the
    // centre without multisampling.
    std::vector<DriverSamplePosition> TargetSamplePositions() const;

    // For tests: behave as if the driver had reset the context.
    void LoseContext() { lostByTest_ = true; }
    size_t ProgramCount() const { return renderer_ ? renderer_->Programs().Size() : 0; }
    size_t TextureCopyCount() const { return textures_.Size(); }

private:
    explicit GlBackend(const DriverFacts& driver) : driver_(driver) {}
    bool Current();
    void DropContext();

    const DriverFacts& driver_;
    std::unique_ptr<Context> context_;
    std::unique_ptr<Renderer> renderer_;
    TextureCache textures_;
    TargetDesc desc_;
    bool lostByTest_ = false;
};

}  // namespace platform::d3d8::gl
