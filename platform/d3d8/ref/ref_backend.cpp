/*
 * Keeps the device's calls in order around a queue of draws. On the fast path Draw copies what it
 * needs through copies_ and queues it in fast_, so target_ can lag behind the calls already made.
 * Whatever reads or changes its pixels therefore flushes first, whereas CreateTarget throws the
 * queue away with the old pixels. Scalar draws go straight into target_ once the queue is drawn.
 */
#include "platform/d3d8/ref/ref_backend.h"

#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/ref_device.h"
#include "platform/d3d8/ref/resolve.h"
#include "platform/d3d8/ref/sample_positions.h"

#include <new>

namespace platform::d3d8::ref {
namespace {

// Runs `work`; when an allocation in it fails, empties `fast`'s queue and passes the
// failure on.
template <typename Work>
void ForgettingOnFailure(FastPath& fast, Work&& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        fast.Discard();
        throw;
    }
}

}  // namespace

void RefBackend::GetCaps(UINT adapter, D3DCAPS8* caps) { ref::GetCaps(adapter, caps); }

bool RefBackend::IsBackBufferFormat(D3DFORMAT format) { return ref::IsBackBufferFormat(format); }

bool RefBackend::IsMultiSampleType(D3DFORMAT, D3DMULTISAMPLE_TYPE type) { return ref::IsMultiSampleType(type); }

bool RefBackend::IsTextureFormat(D3DFORMAT format) { return ref::IsTextureFormat(format); }

void RefBackend::Flush() {
    if (fast_.Empty()) return;
    ForgettingOnFailure(fast_, [&] { fast_.Flush(&target_); });
    // Skipped when the flush throws; CreateTarget calls EndFlush unconditionally, so the copies
    // are still ended when the target is made anew.
    copies_.EndFlush();
}

const RenderTarget& RefBackend::Target() {
    Flush();
    // The caller may read samples through Pixel, which are stale in tiles still kept as uniform or
    // by pixel.
    target_.MaterialiseAll();
    return target_;
}

void RefBackend::SetShortcuts(const Shortcuts& shortcuts) {
    Flush();
    shortcuts_ = shortcuts;
    fast_.SetShortcuts(shortcuts);
    copies_.SetShortcuts(shortcuts);
    setups_.Forget();
}

HRESULT RefBackend::CreateTarget(const TargetDesc& desc) {
    // What is queued was meant for the target that goes.
    fast_.Discard();
    copies_.EndFlush();
    setups_.Forget();
    // The old target goes first, so that its memory serves the new one.
    target_ = RenderTarget{};
    try {
        target_.Allocate(desc.width, desc.height, desc.format, desc.multiSample);
    } catch (const std::bad_alloc&) {
        // Allocate sizes several arrays in turn, so a failure can leave the new width and height
        // beside missing storage. An empty target has size 0 x 0, and ReadSamples then answers
        // false for every position.
        target_ = RenderTarget{};
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

void RefBackend::Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) {
    Flush();
    for (size_t i = 0; i < count; ++i) target_.Clear(rects[i].x0, rects[i].y0, rects[i].x1, rects[i].y1, colour);
    // Clearing makes fully covered tiles uniform; with that shortcut off they are written out at
    // once, so none stays uniform after the call.
    if (!shortcuts_.uniformTiles) target_.MaterialiseAll();
}

HRESULT RefBackend::Draw(const DrawCall& call) {
    DrawSetup& setup = setup_;
    if (CurrentRasterPath() == RasterPath::Scalar) {
        // The definition of the result builds every setup from the states.
        BuildDrawSetup(*call.decoded, target_, &setup);
        // Draws queued earlier on the fast path must reach the target before this one, since
        // blending reads what they leave there.
        Flush();
        RunDraw(setup, call.type, call.primitiveCount, call.vertices, call.stride, &target_, &scratch_);
        return D3D_OK;
    }
    ForgettingOnFailure(fast_, [&] {
        uint64_t serial = 0;
        if (shortcuts_.sharedSetups) {
            setups_.Get(*call.state, *call.decoded, target_, &setup, &serial);
        } else {
            BuildDrawSetup(*call.decoded, target_, &setup);
        }
        // Needs the finished setup, which it is given to work on, and must precede fast_.Draw,
        // which takes that setup.
        copies_.Textures(*call.state, &setup);
        uint64_t content = 0;
        const uint8_t* vertices = copies_.Vertices(call, &content);
        fast_.Draw(setup, call.type, call.primitiveCount, vertices, call.stride, content, serial);
    });
    // Tested after queueing, so the flush includes the draw just added. It stands outside the
    // wrapper above because Flush has its own.
    if (fast_.Full()) Flush();
    return D3D_OK;
}

void RefBackend::Resolve(display::Image* image) {
    if (CurrentRasterPath() == RasterPath::Scalar) {
        Flush();
        ResolveTarget(target_, image);
        return;
    }
    // Noted beforehand, because the call below draws the queue. There is no early return as in
    // Flush: the image has to be resolved even when nothing was queued.
    const bool queued = !fast_.Empty();
    ForgettingOnFailure(fast_, [&] { fast_.FlushAndResolve(&target_, image); });
    if (queued) copies_.EndFlush();
}

bool RefBackend::ReadSamples(uint32_t x, uint32_t y, PixelSamples* samples) {
    Flush();
    if (x >= target_.width() || y >= target_.height()) return false;
    // Only the tile holding the pixel is made whole, so reading one pixel leaves the compact form
    // of the others alone.
    target_.MaterialiseTile(x / kTargetTile, y / kTargetTile);
    samples->format = target_.format();
    samples->colours.clear();
    samples->raw.clear();
    const Colour* pixel = target_.Pixel(x, y);
    for (uint32_t i = 0; i < target_.samples(); ++i) {
        samples->colours.push_back(ToD3DColor(pixel[i]));
        samples->raw.push_back(EncodeRaw(target_.format(), pixel[i]));
    }
    return true;
}

// Offsets are in sixteenths of a pixel from the centre: an offset of 4 becomes 0.25. Before any
// target is allocated samples() is 1, so the single-sample pattern is used.
bool RefBackend::SamplePositions(std::vector<SamplePosition>* positions) {
    positions->clear();
    for (const SampleOffset& offset : SamplePattern(target_.samples())) {
        positions->push_back({float(offset.x) / 16, float(offset.y) / 16});
    }
    return !positions->empty();
}

void RefBackend::ReportRules(DeviceRules* rules) {
    rules->subpixelBits = 8;
    rules->rounding = SnapRounding::NearestEven;
    rules->tieOwners = TieOwners{true, true, false, false};
    rules->textureSample = SamplePosition{0, 0};
    rules->filterExact = true;
}

}  // namespace platform::d3d8::ref
