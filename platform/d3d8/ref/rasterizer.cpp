/*
 * Finds the covered samples of each pixel in a triangle's bounding box, cut to the scissor, by
 * stepping three integer edge functions along each row. Sample offsets become edge-value offsets
 * once per triangle, so testing a sample takes one addition and one sign check per edge. Covered
 * pixels reach the sink row by row, left to right.
 */
#include "platform/d3d8/ref/rasterizer.h"

#include <algorithm>
#include <array>

namespace platform::d3d8::ref {
namespace {

constexpr int64_t kPixel = 256;  // one pixel in snapped units
constexpr int64_t kSampleUnit = 16;  // sample offsets are in 1/16 pixel

// Floor division for a positive divisor.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void RasterizeTriangle(const RasterConfig& config, const SetupTriangle& t, FragmentSink& sink) {
    static constexpr SampleOffset kCentre[] = {{0, 0}};
    const std::span<const SampleOffset> pattern =
        config.centreOnly ? std::span<const SampleOffset>(kCentre) : SamplePattern(config.samples);
    if (pattern.empty()) return;
    // Shifting a 32-bit one by 32 is undefined, so that count takes the full mask directly.
    const uint32_t allSamples = config.samples >= 32 ? ~0u : (1u << config.samples) - 1;

    // Offsets of each sample's edge values from the pixel centre's.
    std::array<std::array<int64_t, 3>, 16> delta{};
    int64_t minOx = 0, maxOx = 0, minOy = 0, maxOy = 0;
    for (size_t s = 0; s < pattern.size(); ++s) {
        // Sixteenths become snapped units: an offset of 4 gives 64, a quarter of the 256 units in
        // a pixel.
        const int64_t ox = pattern[s].x * kSampleUnit, oy = pattern[s].y * kSampleUnit;
        minOx = std::min(minOx, ox);
        maxOx = std::max(maxOx, ox);
        minOy = std::min(minOy, oy);
        maxOy = std::max(maxOy, oy);
        // The bias is added here and not to e, so coverage is a plain test against zero while the
        // sink still gets unbiased centre values.
        for (int i = 0; i < 3; ++i) delta[s][i] = t.a[i] * ox + t.b[i] * oy + t.bias[i];
    }

    // Pixels whose samples can reach the triangle's bounding box.
    const int64_t xMin = std::min({t.x[0], t.x[1], t.x[2]}), xMax = std::max({t.x[0], t.x[1], t.x[2]});
    const int64_t yMin = std::min({t.y[0], t.y[1], t.y[2]}), yMax = std::max({t.y[0], t.y[1], t.y[2]});
    // Negating around FloorDiv rounds up: for xMin - maxOx = 300, FloorDiv(-300, 256) is -2, so
    // the first column is 2, whose centre at 512 is the first not left of 300.
    const int64_t px0 = std::max<int64_t>(config.left, -FloorDiv(-(xMin - maxOx), kPixel));
    const int64_t px1 = std::min<int64_t>(config.right - 1, FloorDiv(xMax - minOx, kPixel));
    const int64_t py0 = std::max<int64_t>(config.top, -FloorDiv(-(yMin - maxOy), kPixel));
    const int64_t py1 = std::min<int64_t>(config.bottom - 1, FloorDiv(yMax - minOy, kPixel));
    if (px0 > px1 || py0 > py1) return;

    for (int64_t py = py0; py <= py1; ++py) {
        int64_t e[3];
        for (int i = 0; i < 3; ++i) e[i] = t.a[i] * px0 * kPixel + t.b[i] * py * kPixel + t.c[i];
        for (int64_t px = px0; px <= px1; ++px) {
            uint32_t mask = 0;
            for (size_t s = 0; s < pattern.size(); ++s) {
                if (e[0] + delta[s][0] >= 0 && e[1] + delta[s][1] >= 0 && e[2] + delta[s][2] >= 0)
                    mask |= 1u << s;
            }
            // The centre's single bit widens to all samples before the sample mask is applied; the
            // other way round, the mask's removed samples would come back.
            if (config.centreOnly && mask) mask = allSamples;
            if (config.samples > 1) mask &= config.sampleMask;
            if (mask) sink.Fragment(t, int32_t(px), int32_t(py), e, mask);
            for (int i = 0; i < 3; ++i) e[i] += t.a[i] * kPixel;
        }
    }
}

}  // namespace platform::d3d8::ref
