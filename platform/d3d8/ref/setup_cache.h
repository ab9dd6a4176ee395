// The setup of the last draw (BuildDrawSetup), kept with the states it was built
// from. A draw whose states are the same but for its transforms (the probe's tiles:
// one projection each, thousands of draws a frame) takes that setup again with its
// own transform product (which the core keeps from draw to draw), instead of
// building it anew.
#pragma once

#include <array>
#include <cstdint>

#include "platform/d3d8/core/state.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"

namespace platform::d3d8::ref {

class SetupCache {
public:
    // BuildDrawSetup's setup for `state` and `target`. `serial` names the setup but
    // for its transform: two draws given the same serial have setups that differ
    // in `transform` alone.
    void Get(const DeviceState& state, const DecodedDraw& draw, const RenderTarget& target, DrawSetup* setup,
             uint64_t* serial);
    // The next Get builds anew (the target changed).
    void Forget() { valid_ = false; }

private:
    bool SameStates(const DeviceState& state, const RenderTarget& target) const;

    bool valid_ = false;
    uint64_t serial_ = 0;
    DrawSetup setup_;
    // What setup_ was built from.
    std::array<DWORD, kRenderStateSlots> render_{};
    std::array<std::array<DWORD, kStageStateSlots>, kStageCount> stage_{};
    D3DVIEWPORT8 viewport_{};
    DWORD vertexShader_ = 0;
    uint32_t width_ = 0, height_ = 0, samples_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
};

}  // namespace platform::d3d8::ref
