#include "platform/d3d8/ref/early_rejection.h"

#include <span>

namespace platform::d3d8::ref {

SampleBoxTest::SampleBoxTest(const RasterConfig& config) {
    // The rasterizer's pattern: the centre alone when coverage is decided there.
    static constexpr SampleOffset kCentre[] = {{0, 0}};
    const std::span<const SampleOffset> pattern =
        config.centreOnly ? std::span<const SampleOffset>(kCentre) : SamplePattern(config.samples);
    if (pattern.empty()) return;
    const uint32_t allSamples = config.samples >= 32 ? ~0u : (1u << config.samples) - 1;
    if (config.centreOnly) {
        // A covered centre stands for every sample the mask keeps.
        keep_ = (allSamples & config.sampleMask) != 0 ? 1u : 0u;
    } else {
        keep_ = config.samples > 1 ? allSamples & config.sampleMask : 1u;
    }
    for (uint32_t first = 0; first < 16; ++first) {
        for (uint32_t span = 0; span < 16; ++span) {
            uint16_t columns = 0, rows = 0;
            for (size_t s = 0; s < pattern.size(); ++s) {
                if (((uint32_t(pattern[s].x) - first) & 15) <= span) columns |= uint16_t(1u << s);
                if (((uint32_t(pattern[s].y) - first) & 15) <= span) rows |= uint16_t(1u << s);
            }
            byColumn_[first][span] = columns;
            byRow_[first][span] = rows;
        }
    }
}

}  // namespace platform::d3d8::ref
