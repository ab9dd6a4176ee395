// The rasterizer's narrowing of a large triangle's rows (RowNarrowing,
// tile_rasterizer.h): on every row, the pixels it keeps must be exactly those where
// no edge is past every sample, and the pixels it hands on as a run exactly those
// with every sample in, as the samples themselves say. And the rasterizer built on
// it must give every pixel of the rectangle the samples the edge functions cover.
// Thin and huge triangles, rows at the rectangle's edges, vertices and edges on
// pixel and sample rows, at every sample pattern.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d8/ref/tile_rasterizer.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;
using namespace platform::d3d8::ref::tile_rasterizer_detail;

// The rectangle the rasterizer works in: one screen tile, pixels [32, 64)^2.
constexpr int32_t kLeft = 32, kTop = 32, kRight = 64, kBottom = 64;

struct Corner {
    double x, y;  // pixels
};

struct Case {
    const char* name;
    std::array<Corner, 3> corners;
};

const Case kCases[] = {
    {"a sliver a fifth of a pixel high", {{{30, 40.1}, {70, 40.3}, {30, 40.2}}}},
    {"a sliver a fifth of a pixel wide", {{{40.2, 20}, {40.4, 20}, {40.3, 80}}}},
    {"a thin diagonal", {{{28, 28}, {70, 69.9}, {70, 70}}}},
    {"vertices on rows of pixel centres", {{{33, 35}, {60, 35}, {45, 50}}}},
    {"an edge along a row of samples", {{{33, 40.375}, {61, 40.375}, {47, 55.125}}}},
    {"an edge along the rectangle's first row", {{{20, 32}, {80, 32}, {50, 90}}}},
    {"an edge on the rectangle's bottom boundary", {{{20, 63.5}, {80, 63.5}, {50, 10}}}},
    {"an edge on the next rectangle's first row", {{{20, 64}, {80, 64}, {50, 10}}}},
    {"an edge along the rectangle's first column", {{{32, 20}, {32, 80}, {70, 50}}}},
    {"an edge along the rectangle's last column", {{{63, 20}, {63, 80}, {10, 50}}}},
    {"a steep edge", {{{33.1, 10}, {34, 90}, {62, 50}}}},
    {"edges at 45 degrees through sample positions", {{{30.125, 30.375}, {66.125, 66.375}, {66.125, 30.375}}}},
    {"a huge triangle over the whole rectangle", {{{-1e6, -1e6}, {1e6, -1e6}, {0, 1e6}}}},
    {"a huge triangle whose edge crosses the rectangle", {{{-1e6, 40.3}, {1e6, 47.7}, {0, 1e6}}}},
    {"a huge thin triangle", {{{-1e6, 50.1}, {1e6, 50.2}, {-1e6, 50.15}}}},
    {"a huge triangle with a corner inside", {{{47.3, 41.6}, {1e6, 2e5}, {-3e5, 1e6}}}},
};

struct Pattern {
    const char* name;
    RasterConfig config;
};

const Pattern kPatterns[] = {
    {"1 sample", {1, false, 1, kLeft, kTop, kRight, kBottom}},
    {"2 samples", {2, false, 3, kLeft, kTop, kRight, kBottom}},
    {"4 samples", {4, false, 0xf, kLeft, kTop, kRight, kBottom}},
    {"8 samples, some masked", {8, false, 0x5a, kLeft, kTop, kRight, kBottom}},
    {"16 samples", {16, false, 0xffff, kLeft, kTop, kRight, kBottom}},
    {"4 samples, antialiasing off", {4, true, 0xf, kLeft, kTop, kRight, kBottom}},
};

int64_t Snap(double v) { return int64_t(std::llround(v * 256)); }

// The triangle set up clockwise, or false when it is flat.
bool SetUpTriangle(const std::array<Corner, 3>& c, SetupTriangle* t) {
    const int64_t sx[3] = {Snap(c[0].x), Snap(c[1].x), Snap(c[2].x)};
    const int64_t sy[3] = {Snap(c[0].y), Snap(c[1].y), Snap(c[2].y)};
    std::array<int, 3> o;
    int64_t area2;
    if (!OrderSnappedTriangle(sx, sy, D3DCULL_NONE, &o, &area2)) return false;
    *t = MakeSetupTriangle({sx[o[0]], sx[o[1]], sx[o[2]]}, {sy[o[0]], sy[o[1]], sy[o[2]]}, {}, nullptr, area2);
    return true;
}

int64_t Edge(const SetupTriangle& t, int i, int64_t px, int64_t py) {
    return t.a[i] * px * 256 + t.b[i] * py * 256 + t.c[i];
}

// The samples of pixel (px, py) inside every edge, one sample at a time.
uint32_t Covered(const TilePattern& p, const SetupTriangle& t, int64_t px, int64_t py) {
    uint32_t mask = 0;
    for (uint32_t s = 0; s < p.count; ++s) {
        bool in = true;
        for (int i = 0; i < 3; ++i)
            in = in && t.a[i] * (px * 256 + p.ox[s]) + t.b[i] * (py * 256 + p.oy[s]) + t.c[i] + t.bias[i] >= 0;
        if (in) mask |= 1u << s;
    }
    return mask;
}

// Every pixel the rasterizer hands on, with its samples.
struct RecordingSink {
    std::map<std::pair<int32_t, int32_t>, uint32_t> masks;
    bool twice = false;

    void Put(int32_t x, int32_t y, uint32_t mask) { twice = !masks.emplace(std::pair{x, y}, mask).second || twice; }
    void Fragment(const SetupTriangle&, int32_t x, int32_t y, const int64_t*, uint32_t mask) { Put(x, y, mask); }
    void Run(const SetupTriangle&, int32_t x0, int32_t x1, int32_t y, const int64_t*, uint32_t mask) {
        for (int32_t x = x0; x <= x1; ++x) Put(x, y, mask);
    }
    bool ShadesFirst() const { return false; }
    template <typename Cut>
    void ShadeCut(const SetupTriangle&, int32_t x, int32_t y, const int64_t*, Cut cut) {
        Put(x, y, cut());
    }
};

// Checks one triangle at one pattern; an empty string when all is well.
std::string Check(const SetupTriangle& t, const Pattern& pattern) {
    const TilePattern p(pattern.config);
    const SampleBoxTest box(pattern.config);
    RowSetup rs;
    rs.xMin = std::min({t.x[0], t.x[1], t.x[2]}), rs.xMax = std::max({t.x[0], t.x[1], t.x[2]});
    rs.yMin = std::min({t.y[0], t.y[1], t.y[2]}), rs.yMax = std::max({t.y[0], t.y[1], t.y[2]});
    rs.large = true;
    rs.SampleBounds(p, t);
    const PixelSpan r = PixelsReached(p, rs.xMin, rs.xMax, rs.yMin, rs.yMax, kLeft, kTop, kRight, kBottom);
    const uint32_t all = (1u << p.count) - 1;
    if (r.x0 <= r.x1 && r.y0 <= r.y1) {
        RowNarrowing narrow;
        narrow.Start(t, rs, r.x0, r.y0);
        for (int64_t py = r.y0; py <= r.y1; ++py) {
            if (py > r.y0) narrow.NextRow(t);
            const std::string row = "row " + std::to_string(py);
            int64_t e[3];
            for (int i = 0; i < 3; ++i) e[i] = Edge(t, i, r.x0, py);
            int64_t first = r.x0, last = r.x1;
            narrow.Reached(t, rs, e, &first, &last);
            int64_t inFirst = first, inLast = last;
            if (first <= last) narrow.Inside(t, rs, e, &inFirst, &inLast);
            for (int64_t px = r.x0; px <= r.x1; ++px) {
                bool reached = true, inside = true;
                for (int i = 0; i < 3; ++i) {
                    reached = reached && Edge(t, i, px, py) + rs.most[i] >= 0;
                    inside = inside && Edge(t, i, px, py) + rs.least[i] >= 0;
                }
                const std::string at = row + ", pixel " + std::to_string(px);
                if (reached != (px >= first && px <= last)) return at + ": kept is not where no edge is past all samples";
                if (inside != (first <= last && px >= inFirst && px <= inLast))
                    return at + ": the run is not where every sample is in";
                const uint32_t covered = Covered(p, t, px, py);
                if (!reached && covered != 0) return at + ": a pixel left out has a sample in";
                if (inside && covered != all) return at + ": a pixel of the run has a sample out";
            }
        }
    }
    RecordingSink sink;
    RasterizeInRect(p, box, Shortcuts{}, kLeft, kTop, kRight, kBottom, t, sink);
    if (sink.twice) return "a pixel handed on twice";
    for (int32_t py = kTop; py < kBottom; ++py) {
        for (int32_t px = kLeft; px < kRight; ++px) {
            const uint32_t want = KeptSamples(p, Covered(p, t, px, py));
            const auto got = sink.masks.find({px, py});
            const uint32_t mask = got == sink.masks.end() ? 0 : got->second;
            if (mask != want)
                return "pixel " + std::to_string(px) + ", " + std::to_string(py) + " rasterized with samples " +
                       std::to_string(mask) + ", covers " + std::to_string(want);
        }
    }
    return "";
}

TEST(RowNarrowing, KeepsExactlyThePixelsTheBoundsSay) {
    for (const Case& c : kCases) {
        SetupTriangle t;
        ASSERT_TRUE(SetUpTriangle(c.corners, &t)) << c.name;
        for (const Pattern& pattern : kPatterns) {
            const std::string fault = Check(t, pattern);
            EXPECT_EQ(fault, "") << c.name << ", " << pattern.name;
        }
    }
}

TEST(RowNarrowing, KeepsExactlyThePixelsTheBoundsSayForRandomTriangles) {
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0;
    while (checked < 400) {
        // Corners around the rectangle, their spread from a pixel to the guard band's
        // size, on the snapping grid or off it.
        const double spread = std::pow(2.0, 20 * unit(rng));
        std::array<Corner, 3> c;
        for (Corner& k : c) {
            k.x = 48 + (unit(rng) - 0.5) * spread;
            k.y = 48 + (unit(rng) - 0.5) * spread;
            if (unit(rng) < 0.3) k.y = std::round(k.y * 16) / 16;  // on a row of sample positions
        }
        SetupTriangle t;
        if (!SetUpTriangle(c, &t)) continue;
        const Pattern& pattern = kPatterns[checked % std::size(kPatterns)];
        const std::string fault = Check(t, pattern);
        ASSERT_EQ(fault, "") << "triangle (" << c[0].x << ", " << c[0].y << ") (" << c[1].x << ", " << c[1].y
                             << ") (" << c[2].x << ", " << c[2].y << "), " << pattern.name;
        ++checked;
    }
}

}  // namespace
}  // namespace reftest
