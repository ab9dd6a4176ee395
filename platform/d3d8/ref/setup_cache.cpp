/*
 * Keeps the last draw setup built, with copies of the states it was built from, and hands out
 * copies of it while those states stay the same. Get asks SameStates first and rebuilds on a
 * difference. The serial changes with each rebuild, so an equal serial means the same setup apart
 * from the transform.
 */
#include "platform/d3d8/ref/setup_cache.h"

#include <cstring>


namespace platform::d3d8::ref {

namespace {

bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

}  // namespace

bool SetupCache::SameStates(const DeviceState& st, const RenderTarget& target) const {
    if (!valid_) return false;
    if (target.width() != width_ || target.height() != height_ || target.samples() != samples_ ||
        target.format() != format_)
        return false;
    if (st.vertexShader != vertexShader_ || !SameBits(&st.viewport, &viewport_, sizeof viewport_)) return false;
    // Bitwise comparison may tell equal values apart, such as 0.0 and -0.0, which costs just a
    // rebuild.
    if (!SameBits(st.render.data(), render_.data(), sizeof render_) ||
        !SameBits(st.stage.data(), stage_.data(), sizeof stage_))
        return false;
    // A texture is compared by what the setup reads of it, not by its address: a
    // texture released and another made in its place may share the address.
    for (uint32_t i = 0; i < setup_.stageCount; ++i) {
        // An unset stage compares as an empty view; stages past stageCount are ignored.
        const TextureView now = st.texture[i] ? ViewOf(*st.texture[i]) : TextureView{};
        if (now != setup_.textures[i]) return false;
    }
    return true;
}

// draw must be decoded from st, since the setup is built from one and remembered under the other.
void SetupCache::Get(const DeviceState& st, const DecodedDraw& draw, const RenderTarget& target, DrawSetup* setup,
                     uint64_t* serial) {
    if (SameStates(st, target)) {
        // The transform is not compared, so a hit must take it from the current draw.
        setup_.transform = draw.transform;
        *setup = setup_;
        *serial = serial_;
        return;
    }
    BuildDrawSetup(draw, target, &setup_);
    valid_ = true;
    ++serial_;
    render_ = st.render;
    stage_ = st.stage;
    viewport_ = st.viewport;
    vertexShader_ = st.vertexShader;
    width_ = target.width();
    height_ = target.height();
    samples_ = target.samples();
    format_ = target.format();
    *setup = setup_;
    *serial = serial_;
}

}  // namespace platform::d3d8::ref
