// What a device backend gives the device core (platform/d3d8/core/device.h): only
// what differs from one kind of device to another. The core does everything else
// (reference counting, present parameters, Reset and its refusals, the lost and
// not-reset states, render and stage state, state blocks, resources in system
// memory, locks, scenes, and the checks of every argument) and calls the backend
// with work it has already validated.
//
// A backend has:
// - answers: its caps, and the back-buffer formats, sample counts and texture
//   formats it renders and samples (asked before its render target exists);
// - the render target: made on device creation and on every Reset;
// - Clear of rectangles already clipped to the viewport and the back buffer;
// - Draw of a validated call;
// - the resolved image, which the core presents through the window services, and
//   the raw samples of a pixel for inspection;
// - where it takes the samples of a pixel, as it would tell a user, and the rules
//   it says it rasterises and samples textures by;
// - whether it has been lost (a GPU context can be): the core then answers
//   D3DERR_DEVICELOST, then D3DERR_DEVICENOTRESET, and Reset makes the target anew.
//
// Resources stay in the core's system memory. A backend that keeps copies of them
// (in GPU memory) keys them by the resource's Identity(), which no other resource of
// the device shares, and compares versions: a texture level's LevelVersion and a
// vertex buffer's Version change on every unlock, so it uploads only what changed.
// When a resource goes (its references are gone and its data freed) the core calls
// ResourceGone with its identity, and the backend drops what it keeps of it. (The
// object itself stays at its address, an inert shell, until the device is destroyed:
// see core/resources.h.)
//
// A backend call whose allocation fails may let std::bad_alloc out, having left no
// half-done work that a later call would use: the core answers the call with
// D3DERR_OUTOFVIDEOMEMORY (CreateTarget) or E_OUTOFMEMORY, and a device whose
// drawing failed is lost until a Reset makes the target anew (core/out_of_memory.h).
//
// Backends are not thread-safe; the core calls them from the thread that uses the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/resources.h"
#include "platform/d3d8/core/state.h"
#include "platform/d3d8/core/vertex_format.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_rules.h"
#include "platform/d3d8/sample_positions.h"
#include "platform/display/display.h"

namespace platform::d3d8 {

// The pixels [x0, x1) x [y0, y1); never empty, always inside the back buffer.
struct PixelRect {
    uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelRect&) const = default;
};

// One draw, checked by the core: a triangle type, at least one primitive, a vertex
// format that decodes, a stride of at least one vertex, every vertex readable and
// fill mode solid.
struct DrawCall {
    const DeviceState* state = nullptr;  // the device's state as the draw sees it
    const DecodedDraw* decoded = nullptr;  // what the draw means, decoded from `state`
    const VertexLayout* layout = nullptr;  // state->vertexShader, decoded
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t primitiveCount = 0;
    uint32_t vertexCount = 0;  // VertexCountFor(type, primitiveCount)
    const uint8_t* vertices = nullptr;  // vertexCount vertices, `stride` bytes apart
    uint32_t stride = 0;
    // DrawPrimitive: the buffer on stream 0 and the first vertex `vertices` points at;
    // DrawPrimitiveUP: null and 0 (the vertices are the caller's memory).
    const VertexBuffer* buffer = nullptr;
    uint32_t startVertex = 0;
};

// The samples of one pixel of the back buffer.
struct PixelSamples {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // In the order of the standard sample positions; one entry without multisampling.
    std::vector<D3DCOLOR> colours;  // 0xAARRGGBB, narrow channels expanded; 0xFF alpha where the format has none
    std::vector<uint32_t> raw;      // the same samples in the format's own bits
};

class Backend {
public:
    virtual ~Backend() = default;

    // ---- answers ---------------------------------------------------------------------
    // The caps of the device on `adapter`; GetDeviceCaps of the device returns them.
    virtual void GetCaps(UINT adapter, D3DCAPS8* caps) = 0;
    virtual bool IsBackBufferFormat(D3DFORMAT format) = 0;
    // Only asked for formats IsBackBufferFormat accepts.
    virtual bool IsMultiSampleType(D3DFORMAT format, D3DMULTISAMPLE_TYPE type) = 0;
    virtual bool IsTextureFormat(D3DFORMAT format) = 0;

    // ---- the render target -----------------------------------------------------------
    // Makes the back buffer, replacing any earlier one (device creation, Reset, and
    // after a loss). Its contents start black (alpha 0 where the format has alpha).
    // A failure refuses the creation or Reset with this result.
    virtual HRESULT CreateTarget(const TargetDesc& desc) = 0;
    // Sets the pixels of each rectangle to `colour` (every sample, rounded to the
    // target's precision, without dither).
    virtual void Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) = 0;
    // A failure is returned to the application as it is.
    virtual HRESULT Draw(const DrawCall& call) = 0;
    // The resolved back buffer, 0x00RRGGBB pixels: what Present shows.
    virtual void Resolve(display::Image* image) = 0;
    // The samples of pixel (x, y), which the core has checked lies inside the target;
    // false when the backend cannot read them.
    virtual bool ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) = 0;
    // Where the samples of a pixel of the target lie, as the backend knows them (its
    // own table, or what its driver says), in pixels from the pixel centre, +x right,
    // +y down, in sample order: index i is the sample bit i of D3DRS_MULTISAMPLEMASK
    // selects. One position without multisampling. False when it cannot tell.
    virtual bool SamplePositions(std::vector<SamplePosition>* positions) = 0;
    // The rules the backend knows it follows (its own, or what its driver says);
    // what it cannot tell stays absent in `rules`, which starts empty. A backend
    // that says nothing leaves this as it is.
    virtual void ReportRules(DeviceRules* rules) { (void)rules; }

    // The resource of this identity has gone: any copy of it can go too.
    virtual void ResourceGone(uint64_t identity) { (void)identity; }

    // True once the target or context has been lost; false again after CreateTarget
    // has made it anew. The core asks before presenting and on TestCooperativeLevel.
    virtual bool Lost() = 0;
};

}  // namespace platform::d3d8
