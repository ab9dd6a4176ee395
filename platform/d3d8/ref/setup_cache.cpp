/*
 * Hands each draw its DrawSetup, calling BuildDrawSetup only when something other than the three
 * transforms differs from the copies kept at the last build. On a match only the transform is
 * refreshed, where needed, and the serial stays the same. Otherwise the setup is rebuilt, the
 * copies are renewed and the serial goes up.
 */
#include "platform/d3d8/ref/setup_cache.h"

#include <cstring>

#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

namespace {

// Bitwise, so 0.0 and -0.0 count as different, while a NaN with unchanged bits matches itself.
bool SameBits(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

}  // namespace

bool SetupCache::SameStates(const DeviceState& st, const RenderTarget& target) const {
    if (!valid_) return false;
    if (target.width != width_ || target.height != height_ || target.samples != samples_ ||
        target.format != format_)
        return false;
    if (st.vertexShader != vertexShader_ || !SameBits(&st.viewport, &viewport_, sizeof viewport_)) return false;
    if (!SameBits(st.render.data(), render_.data(), sizeof render_) ||
        !SameBits(st.stage.data(), stage_.data(), sizeof stage_))
        return false;
    // A texture is compared by what the setup reads of it, not by its address: a
    // texture released and another made in its place may share the address.
    for (uint32_t i = 0; i < setup_.stageCount; ++i) {
        // A stage with no texture compares as a default view, so binding or unbinding one forces a
        // rebuild.
        const TextureView now = st.texture[i] ? ViewOf(*st.texture[i]) : TextureView{};
        if (now != setup_.textures[i]) return false;
    }
    return true;
}

HRESULT SetupCache::Get(const DeviceState& st, const RenderTarget& target, DrawSetup* setup, uint64_t* serial) {
    const D3DMATRIX& world = st.transform[kWorldSlot];
    const D3DMATRIX& view = st.transform[kViewSlot];
    const D3DMATRIX& projection = st.transform[kProjectionSlot];
    if (SameStates(st, target)) {
        // Compared as bits, so that the combination is the one these very values give.
        const bool sameWorldView =
            SameBits(&world, &transforms_[0], sizeof world) && SameBits(&view, &transforms_[1], sizeof view);
        if (!sameWorldView) {
            worldView_ = WorldView(world, view);
            transforms_[0] = world;
            transforms_[1] = view;
        }
        // A new world or view must pass through here too, since the transform is made from
        // worldView_; a new projection alone reuses worldView_.
        if (!sameWorldView || !SameBits(&projection, &transforms_[2], sizeof projection)) {
            setup_.transform = WithProjection(worldView_, projection);
            transforms_[2] = projection;
        }
        *setup = setup_;
        *serial = serial_;
        return D3D_OK;
    }
    // BuildDrawSetup writes straight into setup_, so after a failure the old copies no longer
    // vouch for it, and the next Get must build again.
    valid_ = false;
    if (HRESULT hr = BuildDrawSetup(st, target, &setup_); FAILED(hr)) return hr;
    valid_ = true;
    // Raised only on success: the first setup gets 1, and a rebuild after Forget gets a new serial
    // even if no state changed.
    ++serial_;
    render_ = st.render;
    stage_ = st.stage;
    viewport_ = st.viewport;
    vertexShader_ = st.vertexShader;
    transforms_ = {world, view, projection};
    worldView_ = WorldView(world, view);
    width_ = target.width;
    height_ = target.height;
    samples_ = target.samples;
    format_ = target.format;
    *setup = setup_;
    *serial = serial_;
    return D3D_OK;
}

}  // namespace platform::d3d8::ref
