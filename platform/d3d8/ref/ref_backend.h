// The reference device's backend: its back buffer in system memory, drawn by the
// pipeline (pipeline.h), cleared, resolved and read sample by sample. It is never lost.
//
// When memory runs out, CreateTarget answers D3DERR_OUTOFVIDEOMEMORY and leaves no
// target. A failed allocation of any other call forgets the queued draws, so that
// nothing half-queued is drawn later, and reaches the device core as std::bad_alloc:
// the core answers the call with E_OUTOFMEMORY and the device is lost until a Reset
// makes the target anew (core/out_of_memory.h).
//
// On the scalar path each draw is drawn when it is called. On the fast path draws
// are queued (reading copies of what they need, draw_copies.h) and drawn together
// when their picture is needed: before a clear, a resolve, a read of samples, or
// when the queue has grown large. The path is chosen when a draw is called; a
// change of path draws what is queued first.
#pragma once

#include <memory>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/ref/draw_copies.h"
#include "platform/d3d8/ref/fast_path.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/setup_cache.h"
#include "platform/d3d8/ref/shortcuts.h"

namespace platform::d3d8::ref {

class RefBackend final : public Backend {
public:
    void GetCaps(UINT adapter, D3DCAPS8* caps) override;
    bool IsBackBufferFormat(D3DFORMAT format) override;
    bool IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) override;
    bool IsTextureFormat(D3DFORMAT format) override;

    HRESULT CreateTarget(const TargetDesc& desc) override;
    void Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) override;
    HRESULT Draw(const DrawCall& call) override;
    void Resolve(display::Image* image) override;
    bool ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) override;
    bool SamplePositions(std::vector<SamplePosition>* positions) override;
    // Its own rules: 1/256 pixel, ties to even (triangle_setup.h); the top-left rule
    // (rasterizer.h); point sampling at the pixel centre and exact linear weights
    // (sampler.h).
    void ReportRules(DeviceRules* rules) override;
    bool Lost() override { return false; }

    // The back buffer with every queued draw drawn, every tile whole.
    const RenderTarget& Target();
    // The fast path's shortcuts from the next draw on (shortcuts.h): what is queued
    // is drawn first.
    void SetShortcuts(const Shortcuts& shortcuts);
    // Where the fast path's time went (draw_times.h).
    const DrawTimes& Times() const { return fast_.Times(); }

private:
    void Flush();

    RenderTarget target_;
    SetupCache setups_;
    DrawSetup setup_;  // the draw's, kept to spare building one on the stack per draw
    DrawScratch scratch_;
    FastPath fast_;
    DrawCopies copies_;
    Shortcuts shortcuts_;
};

}  // namespace platform::d3d8::ref
