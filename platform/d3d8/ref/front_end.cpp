/*
 * Fills the outcode and snapped-position arrays for a run of vertices, by vector kernel where one
 * is given and by scalar code for the rest. RunFrontEndWith flattens the setup into plain
 * constants, lets the kernel take the leading whole groups, and hands the remaining vertices to
 * RunScalar. Reserve must have made room first, as the writes go through raw pointers and
 * unchecked indices.
 */
#include "platform/d3d8/ref/front_end.h"

#include "platform/d3d8/ref/front_end_isa.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {
namespace {

// The bits that make a vertex unusable for setup without clipping.
constexpr Outcode kNotSnapped = kClipPlaneBits | kNotFiniteBit;

void RunScalar(const FrontEndSetup& setup, const uint8_t* data, uint32_t stride, uint32_t count,
               FrontEndVertices* out, size_t at) {
    for (uint32_t i = 0; i < count; ++i) {
        ProcessedVertex p;
        ProcessPosition(*setup.layout, *setup.transform, setup.clip->map, data + size_t(i) * stride, &p);
        const Outcode code = ComputeOutcode(*setup.clip, p);
        const size_t k = at + i;
        out->code[k] = code;
        // These are the same zeros the kernels write, so an entry does not depend on which path
        // reached it.
        if (code & kNotSnapped) {
            out->snapX[k] = 0;
            out->snapY[k] = 0;
        } else {
            out->snapX[k] = int32_t(SnapCoordinate(p.screen[0]));
            out->snapY[k] = int32_t(SnapCoordinate(p.screen[1]));
        }
    }
}

FrontEndConstants ConstantsOf(const FrontEndSetup& setup) {
    FrontEndConstants c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) c.m[i][j] = (*setup.transform)[i][j];
    const ClipSetup& clip = *setup.clip;
    const ScreenMap& map = clip.map;
    c.xScale = map.xScale;
    c.xOffset = map.xOffset;
    c.yScale = map.yScale;
    c.yOffset = map.yOffset;
    // As ComputeOutcode writes them.
    c.xLow = map.xOffset + kGuardBand;
    c.xHigh = kGuardBand - map.xOffset;
    c.yLow = map.yOffset + kGuardBand;
    c.yHigh = kGuardBand - map.yOffset;
    // The bounds are worked out here because the kernels may call no outside function.
    c.left = RejectLeft(clip);
    c.right = RejectRight(clip);
    c.top = RejectTop(clip);
    c.bottom = RejectBottom(clip);
    c.minW = kMinW;
    c.clipDepth = map.clipDepth;
    c.preTransformed = setup.layout->preTransformed;
    return c;
}

}  // namespace

void FrontEndVertices::Reserve(size_t count) {
    // Vector code reads whole vectors, a few entries past the last it uses.
    constexpr size_t kSlack = 64;
    // One size stands for all three arrays, as they grow together here. Growth can move the
    // storage, so pointers taken from data() earlier are then no longer valid.
    if (code.size() >= count + kSlack) return;
    code.resize(count + kSlack);
    snapX.resize(count + kSlack);
    snapY.resize(count + kSlack);
}

void RunFrontEnd(FrontEndLevel level, const FrontEndSetup& setup, const uint8_t* data, uint32_t stride,
                 uint32_t count, FrontEndVertices* out, size_t at) {
    RunFrontEndWith(KernelsOf(level), setup, data, stride, count, out, at);
}

void RunFrontEndWith(const FrontEndKernels* kernels, const FrontEndSetup& setup, const uint8_t* data, uint32_t stride,
                     uint32_t count, FrontEndVertices* out, size_t at) {
    uint32_t done = 0;
    if (kernels != nullptr && count > 0) {
        const FrontEndConstants constants = ConstantsOf(setup);
        FrontEndOutput o;
        o.code = out->code.data() + at;
        o.snapX = out->snapX.data() + at;
        o.snapY = out->snapY.data() + at;
        done = kernels->frontEnd(constants, data, stride, count, o);
    }
    // With 10 vertices and a kernel 4 wide, done is 8 and this fills entries at + 8 and at + 9;
    // without a kernel done is 0 and it does the whole run.
    RunScalar(setup, data + size_t(done) * stride, stride, count - done, out, at + done);
}

}  // namespace platform::d3d8::ref
