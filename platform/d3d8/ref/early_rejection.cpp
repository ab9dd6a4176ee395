/*
 * Fills, once per sample pattern, the tables that turn a box's first lattice position and span
 * into a mask of samples, one for x and one for y. The constructor picks the tables matching the
 * raster configuration and works out which samples can reach the sink.
 */
#include "platform/d3d8/ref/early_rejection.h"

#include <span>

namespace platform::d3d8::ref {
namespace {

SampleBoxTest::Tables Build(std::span<const SampleOffset> pattern) {
    SampleBoxTest::Tables t;
    for (size_t s = 0; s < pattern.size(); ++s) t.all |= 1u << s;
    for (uint32_t first = 0; first < 16; ++first) {
        for (uint32_t span = 0; span < 16; ++span) {
            uint32_t columns = 0, rows = 0;
            for (size_t s = 0; s < pattern.size(); ++s) {
                // The difference wraps modulo 16: offset 0 seen from first 14 gives 2, so spans of
                // 2 or more include it.
                if (((uint32_t(pattern[s].x) - first) & 15) <= span) columns |= 1u << s;
                if (((uint32_t(pattern[s].y) - first) & 15) <= span) rows |= 1u << s;
            }
            t.byColumn[first * 16 + span] = columns;
            t.byRow[first * 16 + span] = rows;
        }
    }
    return t;
}

// The rasterizer's patterns: the centre alone (coverage decided there), and the
// patterns of 1, 2, 4, 8 and 16 samples; an empty one for other counts.
const SampleBoxTest::Tables& TablesFor(const RasterConfig& config) {
    static constexpr SampleOffset kCentre[] = {{0, 0}};
    // Built on the first call and alive until exit, so tests may hold plain pointers to them.
    static const SampleBoxTest::Tables tables[] = {
        Build(kCentre),          Build(SamplePattern(1)),  Build(SamplePattern(2)), Build(SamplePattern(4)),
        Build(SamplePattern(8)), Build(SamplePattern(16)), Build({}),
    };
    if (config.centreOnly) return tables[0];
    switch (config.samples) {
    case 1: return tables[1];
    case 2: return tables[2];
    case 4: return tables[3];
    case 8: return tables[4];
    case 16: return tables[5];
    default: return tables[6];
    }
}

}  // namespace

SampleBoxTest::SampleBoxTest(const RasterConfig& config) : tables_(&TablesFor(config)) {
    // With an empty pattern keep_ stays 0 and MayCover rejects every box.
    if (tables_->all == 0) return;
    // Shifting by 32 would be undefined, hence the separate case; 4 samples give 15.
    const uint32_t allSamples = config.samples >= 32 ? ~0u : (1u << config.samples) - 1;
    if (config.centreOnly) {
        // A covered centre stands for every sample the mask keeps.
        keep_ = (allSamples & config.sampleMask) != 0 ? 1u : 0u;
    } else {
        // With one sample the mask is not consulted.
        keep_ = config.samples > 1 ? allSamples & config.sampleMask : 1u;
    }
}

}  // namespace platform::d3d8::ref
