#include "platform/d3d8/ref/front_end.h"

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
        for (int j = 0; j < 4; ++j) {
            out->clip[j][k] = p.clip[j];
            out->screen[j][k] = p.screen[j];
        }
        out->code[k] = code;
        if (code & kNotSnapped) {
            out->snapX[k] = 0;
            out->snapY[k] = 0;
        } else {
            out->snapX[k] = int32_t(SnapCoordinate(p.screen[0]));
            out->snapY[k] = int32_t(SnapCoordinate(p.screen[1]));
        }
    }
}

}  // namespace

void FrontEndVertices::Reserve(size_t count) {
    if (code.size() >= count) return;
    for (int j = 0; j < 4; ++j) {
        clip[j].resize(count);
        screen[j].resize(count);
    }
    code.resize(count);
    snapX.resize(count);
    snapY.resize(count);
}

ProcessedVertex FrontEndVertices::Vertex(size_t i) const {
    ProcessedVertex p;
    for (int j = 0; j < 4; ++j) {
        p.clip[j] = clip[j][i];
        p.screen[j] = screen[j][i];
    }
    p.finite = (code[i] & kNotFiniteBit) == 0;
    return p;
}

FrontEndLevel BestFrontEndLevel() { return FrontEndLevel::Scalar; }

void RunFrontEnd(const FrontEndSetup& setup, const uint8_t* data, uint32_t stride, uint32_t count,
                 FrontEndVertices* out, size_t at) {
    RunScalar(setup, data, stride, count, out, at);
}

}  // namespace platform::d3d8::ref
