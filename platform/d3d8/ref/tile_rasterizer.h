// The fast path's rasterizer: the coverage of RasterizeTriangle (rasterizer.h), for
// one triangle within one rectangle of pixels (a screen tile inside the scissor),
// handed to a sink whose type is known at compile time. The edge functions are the
// same 64-bit integers, evaluated at the same sample positions, so every fragment
// and mask is the scalar rasterizer's.
//
// Each pixel has only the samples tested that may lie in the triangle's bounding
// box: a sample outside the box is not covered. The probe's tiny triangles test one
// or two samples where the scalar rasterizer tests every sample of every pixel they
// reach.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d8/ref/early_rejection.h"
#include "platform/d3d8/ref/rasterizer.h"
#include "platform/d3d8/ref/shortcuts.h"

namespace platform::d3d8::ref {

// A draw's sample pattern as the rasterizer uses it.
struct TilePattern {
    uint32_t count = 0;                  // samples in the pattern (the centre alone counts one)
    std::array<int64_t, 16> ox{}, oy{};  // offsets from the pixel centre, snapped units
    int64_t minOx = 0, maxOx = 0, minOy = 0, maxOy = 0;
    uint32_t allSamples = 0;  // every sample of the target
    bool centreOnly = false;
    bool masked = false;  // the sample mask applies (more than one sample)
    uint32_t sampleMask = 0;

    explicit TilePattern(const RasterConfig& config) {
        static constexpr SampleOffset kCentre[] = {{0, 0}};
        const std::span<const SampleOffset> pattern =
            config.centreOnly ? std::span<const SampleOffset>(kCentre) : SamplePattern(config.samples);
        count = uint32_t(pattern.size());
        for (uint32_t s = 0; s < count; ++s) {
            ox[s] = int64_t(pattern[s].x) * 16;
            oy[s] = int64_t(pattern[s].y) * 16;
            minOx = std::min(minOx, ox[s]);
            maxOx = std::max(maxOx, ox[s]);
            minOy = std::min(minOy, oy[s]);
            maxOy = std::max(maxOy, oy[s]);
        }
        allSamples = config.samples >= 32 ? ~0u : (1u << config.samples) - 1;
        centreOnly = config.centreOnly;
        masked = config.samples > 1;
        sampleMask = config.sampleMask;
    }
};

// Floor division by a pixel (256 snapped units).
// (An arithmetic shift rounds toward minus infinity.)
inline int64_t FloorPixel(int64_t a) { return a >> 8; }

// The pixels [x0, x1] x [y0, y1] whose samples can reach the triangle's bounding
// box, within [left, right) x [top, bottom); empty when x0 > x1 or y0 > y1.
struct PixelSpan {
    int64_t x0, y0, x1, y1;
};

inline PixelSpan PixelsReached(const TilePattern& p, int64_t xMin, int64_t xMax, int64_t yMin, int64_t yMax,
                               int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return PixelSpan{std::max<int64_t>(left, -FloorPixel(-(xMin - p.maxOx))),
                     std::max<int64_t>(top, -FloorPixel(-(yMin - p.maxOy))),
                     std::min<int64_t>(right - 1, FloorPixel(xMax - p.minOx)),
                     std::min<int64_t>(bottom - 1, FloorPixel(yMax - p.minOy))};
}

// What the pattern keeps of the samples `mask` a triangle covers in a pixel: with
// antialiasing off a covered centre covers every sample, and the sample mask applies.
inline uint32_t KeptSamples(const TilePattern& p, uint32_t mask) {
    if (p.centreOnly && mask) mask = p.allSamples;
    if (p.masked) mask &= p.sampleMask;
    return mask;
}

// The edge values of `t` at the centre of pixel (px, py).
inline void EdgesAtPixel(const SetupTriangle& t, int64_t px, int64_t py, int64_t e[3]) {
    for (int i = 0; i < 3; ++i) e[i] = t.a[i] * px * 256 + t.b[i] * py * 256 + t.c[i];
}

// The samples of a pixel that `t` covers (before KeptSamples), when the part
// [x0, x1] x [y0, y1] of the triangle's box that the pixel's samples reach lies
// within one pixel's reach, so that each candidate is one sample of this pixel; e
// holds the edge values at its centre.
inline uint32_t CoveredCandidates(const TilePattern& p, const SampleBoxTest& box, const SetupTriangle& t,
                                  const int64_t e[3], int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    uint32_t mask = 0;
    for (uint32_t c = box.Candidates(x0, x1, y0, y1); c != 0; c &= c - 1) {
        const uint32_t s = uint32_t(__builtin_ctz(c));
        bool in = true;
        for (int i = 0; i < 3; ++i) in = in && e[i] + t.a[i] * p.ox[s] + t.b[i] * p.oy[s] + t.bias[i] >= 0;
        if (in) mask |= 1u << s;
    }
    return mask;
}

// The samples of pixel (px, py) that `t` covers (before KeptSamples), for a
// triangle whose samples reach no other pixel (PixelsReached gives that one); e
// holds the edge values at its centre (EdgesAtPixel).
inline uint32_t OnePixelCoverage(const TilePattern& p, const SampleBoxTest& box, const SetupTriangle& t, int64_t px,
                                 int64_t py, const int64_t e[3]) {
    const int64_t xMin = std::min({t.x[0], t.x[1], t.x[2]}), xMax = std::max({t.x[0], t.x[1], t.x[2]});
    const int64_t yMin = std::min({t.y[0], t.y[1], t.y[2]}), yMax = std::max({t.y[0], t.y[1], t.y[2]});
    const int64_t y0 = std::max(yMin, py * 256 + p.minOy), y1 = std::min(yMax, py * 256 + p.maxOy);
    const int64_t x0 = std::max(xMin, px * 256 + p.minOx), x1 = std::min(xMax, px * 256 + p.maxOx);
    if (y0 > y1 || x0 > x1) return 0;
    return CoveredCandidates(p, box, t, e, x0, x1, y0, y1);
}

namespace tile_rasterizer_detail {

// n / d rounded down, for n >= 0 and d > 0. A 64-bit integer division takes tens
// of cycles on many processors, and rows take up to four; below 2^52 the quotient
// of the two doubles is within one of the answer (its error is under a half), and
// the remainder says which.
inline int64_t Quotient(int64_t n, int64_t d) {
    constexpr int64_t kExact = int64_t(1) << 52;
    if (n >= kExact || d >= kExact) return n / d;
    const int64_t q = int64_t(double(n) / double(d));
    const int64_t r = n - q * d;
    return r < 0 ? q - 1 : r >= d ? q + 1 : q;
}

// What a triangle's rows share: its box, and each sample's edge values relative to
// the centre's with their least and greatest (worked out for large triangles only).
struct RowSetup {
    int64_t xMin, xMax, yMin, yMax;
    bool large;
    // Edge i's value at sample s relative to the centre's, with the fill rule's
    // bias, is byEdge[i][s] (an odd count has one more, 0).
    alignas(16) std::array<std::array<int64_t, 16>, 3> byEdge;
    // The least and the greatest of byEdge[i][0 .. count) (RowNarrowing).
    std::array<int64_t, 3> least{}, most{};

    // Works out byEdge, least and most.
    void SampleBounds(const TilePattern& p, const SetupTriangle& t) {
        for (uint32_t s = 0; s < p.count; ++s) {
            for (int i = 0; i < 3; ++i) {
                const int64_t d = t.a[i] * p.ox[s] + t.b[i] * p.oy[s] + t.bias[i];
                byEdge[i][s] = d;
                least[i] = s == 0 ? d : std::min(least[i], d);
                most[i] = s == 0 ? d : std::max(most[i], d);
            }
        }
        if (p.count & 1)
            for (int i = 0; i < 3; ++i) byEdge[i][p.count] = 0;
    }
};

// The samples s (bits) whose edge value e + d[s] is not negative, of the first
// `count` (the bits above may be set as well).
inline uint32_t SamplesIn(int64_t e, const std::array<int64_t, 16>& d, uint32_t count) {
#if defined(__SSE2__)
    // Two samples at a time: the sum's sign bit says which are out.
    const __m128i ev = _mm_set1_epi64x(e);
    uint32_t out = 0;
    for (uint32_t s = 0; s < count; s += 2) {
        __m128i v;
        std::memcpy(&v, &d[s], sizeof v);
        out |= uint32_t(_mm_movemask_pd(_mm_castsi128_pd(_mm_add_epi64(ev, v)))) << s;
    }
    return ~out;
#else
    uint32_t in = 0;
    for (uint32_t s = 0; s < count; ++s) in |= uint32_t(e + d[s] >= 0) << s;
    return in;
#endif
}

// floor(n / d) for d > 0 and any n, by the same means as Quotient.
inline int64_t FloorQuotient(int64_t n, int64_t d) { return n >= 0 ? Quotient(n, d) : -Quotient(-n + d - 1, d); }

// floor((e + bound) / |step|) for one edge, where e is its value at the centre of
// the rectangle's first pixel of a row, stepped from one row to the next without
// dividing: e moves by the same amount every row, so the quotient moves by that
// amount's quotient and one more whenever the remainders add up to the divisor.
struct EdgeWalk {
    int64_t q = 0, r = 0;    // the quotient and the remainder, 0 <= r < d
    int64_t dq = 0, dr = 0;  // what a row adds to them
    int64_t d = 1;

    void Start(int64_t n, int64_t divisor, int64_t perRow) {
        d = divisor;
        q = FloorQuotient(n, d);
        r = n - q * d;
        dq = FloorQuotient(perRow, d);
        dr = perRow - dq * d;
    }
    void Step() {
        q += dq;
        r += dr;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

// The narrowing of a large triangle's rows, and why it is exact.
//
// Sample s of pixel px is covered when e_i(px) + d_i[s] >= 0 for every edge i,
// where e_i(px) is the edge's value at the pixel's centre and d_i[s] its change
// from there to the sample, with the fill rule's bias (RowSetup::byEdge). Two
// bounds of each edge's d_i decide most pixels of a large triangle without
// looking at their samples:
//  - most_i, the greatest d_i[s]. Where e_i(px) + most_i < 0 for some edge, every
//    sample is outside that edge: the pixel has no fragment, and Pixels leaves it
//    out by the same test. So a row may be narrowed to the pixels where
//    e_i(px) + most_i >= 0 for every edge (Reached).
//  - least_i, the least d_i[s]. Where e_i(px) + least_i >= 0 for every edge, every
//    sample is inside all three: the pixel's mask is the full one, as Pixels would
//    find, so such pixels may go to the sink as a run (Inside). Since least_i <=
//    most_i they lie within the narrowed row.
// Along a row e_i(px) = e_i(x0) + 256 a_i (px - x0) moves by a constant step, so
// the pixels where e_i(px) + bound_i >= 0 are one end of the row, for n_i =
// e_i(x0) + bound_i:
//  - a_i > 0: px >= x0 - floor(n_i / (256 a_i));
//  - a_i < 0: px <= x0 + floor(n_i / (256 |a_i|));
//  - a_i = 0: every pixel of the row when n_i >= 0, else none;
// and the pixels meeting all three edges are one interval. The floors are exact,
// not estimates: each EdgeWalk starts with an exact floor division (FloorQuotient,
// quotient_test.cpp) at the first row and moves from row to row by the row's change
// of n_i, 256 b_i, carrying the remainder. So the narrowed row holds exactly the
// pixels that meet the bounds, neither more (which would only cost time) nor fewer
// (which would lose fragments). The values are the scalar rasterizer's edge values
// at pixel centres plus changes of less than a pixel, and fit 64 bits as those do.
// tests/ref/row_narrowing_test.cpp checks both bounds against every sample of every
// pixel, for thin and huge triangles, rows at the rectangle's edges and vertices on
// pixel and sample rows.
struct RowNarrowing {
    int64_t x0 = 0;  // the rectangle's first column, where the walks start
    std::array<EdgeWalk, 3> reached, inside;  // floor(n_i / |256 a_i|) for most_i and least_i

    // Starts at row py0 of the rectangle whose first column is x0.
    void Start(const SetupTriangle& t, const RowSetup& rs, int64_t first, int64_t py0) {
        x0 = first;
        for (int i = 0; i < 3; ++i) {
            const int64_t step = t.a[i] * 256, e = t.a[i] * x0 * 256 + t.b[i] * py0 * 256 + t.c[i];
            if (step == 0) continue;
            const int64_t d = step > 0 ? step : -step;
            reached[i].Start(e + rs.most[i], d, t.b[i] * 256);
            inside[i].Start(e + rs.least[i], d, t.b[i] * 256);
        }
    }
    // Moves to the next row.
    void NextRow(const SetupTriangle& t) {
        for (int i = 0; i < 3; ++i) {
            if (t.a[i] == 0) continue;
            reached[i].Step();
            inside[i].Step();
        }
    }
    // Narrows the row's pixels [*first, *last] to those where e_i + most_i >= 0 for
    // every edge; e holds the edge values at a pixel of the row (read only for an
    // edge that does not move along it).
    void Reached(const SetupTriangle& t, const RowSetup& rs, const int64_t e[3], int64_t* first,
                 int64_t* last) const {
        Keep(t, reached, e, rs.most, first, last);
    }
    // The same with least_i: the pixels with every sample in.
    void Inside(const SetupTriangle& t, const RowSetup& rs, const int64_t e[3], int64_t* first,
                int64_t* last) const {
        Keep(t, inside, e, rs.least, first, last);
    }

private:
    void Keep(const SetupTriangle& t, const std::array<EdgeWalk, 3>& walk, const int64_t e[3],
              const std::array<int64_t, 3>& bound, int64_t* first, int64_t* last) const {
        for (int i = 0; i < 3; ++i) {
            if (t.a[i] > 0) *first = std::max(*first, x0 - walk[i].q);
            if (t.a[i] < 0) *last = std::min(*last, x0 + walk[i].q);
            if (t.a[i] == 0 && e[i] + bound[i] < 0) *last = *first - 1;
        }
    }
};

// Pixels [first, last] of row py, one at a time, where e holds the edge values at
// pixel first's centre and [y0, y1] is the part of the box the row's samples reach.
template <typename Sink>
void Pixels(const TilePattern& p, const SampleBoxTest& box, const SetupTriangle& t, const RowSetup& r, int64_t y0,
            int64_t y1, int64_t py, int64_t first, int64_t last, int64_t e[3], Sink& sink) {
    for (int64_t px = first; px <= last; ++px, e[0] += t.a[0] * 256, e[1] += t.a[1] * 256, e[2] += t.a[2] * 256) {
        const int64_t x0 = std::max(r.xMin, px * 256 + p.minOx), x1 = std::min(r.xMax, px * 256 + p.maxOx);
        if (x0 > x1) continue;
        uint32_t mask = 0;
        if (r.large) {
            if (e[0] + r.most[0] < 0 || e[1] + r.most[1] < 0 || e[2] + r.most[2] < 0) continue;
            if (e[0] + r.least[0] >= 0 && e[1] + r.least[1] >= 0 && e[2] + r.least[2] >= 0) {
                mask = KeptSamples(p, p.count >= 32 ? ~0u : (1u << p.count) - 1);
                if (mask) sink.Fragment(t, int32_t(px), int32_t(py), e, mask);
                continue;
            }
            // Only the edges that some sample is not past divide the pixel; each
            // leaves the samples on its inner side. A sample inside all three lies in
            // the triangle's box, so the box's candidates need no test of their own.
            auto cut = [&] {
                uint32_t in = p.count >= 32 ? ~0u : (1u << p.count) - 1;
                for (int i = 0; i < 3; ++i) {
                    if (e[i] + r.least[i] >= 0) continue;
                    in &= SamplesIn(e[i], r.byEdge[i], p.count);
                }
                return KeptSamples(p, in);
            };
            if (sink.ShadesFirst()) {
                sink.ShadeCut(t, int32_t(px), int32_t(py), e, cut);
                continue;
            }
            mask = cut();
        } else {
            mask = KeptSamples(p, CoveredCandidates(p, box, t, e, x0, x1, y0, y1));
        }
        if (mask) sink.Fragment(t, int32_t(px), int32_t(py), e, mask);
    }
}

}  // namespace tile_rasterizer_detail

// A sink takes fragments one at a time (Fragment), and runs of pixels of a row that
// have every sample in (Run), which it draws as it would draw those pixels'
// fragments from left to right. A pixel of a large triangle cut by an edge goes to
// ShadeCut instead when the sink's ShadesFirst says so: the sink shades it, and
// asks for its samples only if the colour is written. Of the shortcuts it takes
// onePixelTriangles and fullPixelRuns.
template <typename Sink>
void RasterizeInRect(const TilePattern& p, const SampleBoxTest& box, const Shortcuts& shortcuts, int32_t left,
                     int32_t top, int32_t right, int32_t bottom, const SetupTriangle& t, Sink& sink) {
    using namespace tile_rasterizer_detail;
    if (p.count == 0) return;
    RowSetup rs;
    rs.xMin = std::min({t.x[0], t.x[1], t.x[2]}), rs.xMax = std::max({t.x[0], t.x[1], t.x[2]});
    rs.yMin = std::min({t.y[0], t.y[1], t.y[2]}), rs.yMax = std::max({t.y[0], t.y[1], t.y[2]});
    const PixelSpan r = PixelsReached(p, rs.xMin, rs.xMax, rs.yMin, rs.yMax, left, top, right, bottom);
    if (r.x0 > r.x1 || r.y0 > r.y1) return;
    if (shortcuts.onePixelTriangles && r.x0 == r.x1 && r.y0 == r.y1) {
        // One pixel to look at (the probe's squares are such).
        int64_t e[3];
        EdgesAtPixel(t, r.x0, r.y0, e);
        const uint32_t mask = KeptSamples(p, OnePixelCoverage(p, box, t, r.x0, r.y0, e));
        if (mask != 0) sink.Fragment(t, int32_t(r.x0), int32_t(r.y0), e, mask);
        return;
    }
    // Each sample's edge values relative to the centre's, worked out ahead for
    // triangles that reach many pixels and as needed for the others. Their least
    // and greatest decide most pixels of a large triangle at once: every sample of
    // the pixel in, or none. Working them out costs about what testing a pixel's
    // candidates costs, so a triangle that reaches four pixels or fewer tests its
    // candidates instead. Swept (shortcuts.h): any bound from 2 to 16 pixels gave
    // the same frame times within 7%; taking every triangle of more than one pixel
    // as large made the fullscreen frame at 16 samples 1.27 times as slow.
    rs.large = (r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > 4;
    if (rs.large) rs.SampleBounds(p, t);
    const bool runs = shortcuts.fullPixelRuns;
    // The mask of a pixel with every sample in.
    const uint32_t full = KeptSamples(p, p.count >= 32 ? ~0u : (1u << p.count) - 1);
    // A large triangle's rows are narrowed to the pixels its samples may reach, and
    // the pixels with every sample in found among them (RowNarrowing).
    RowNarrowing narrow;
    if (rs.large) narrow.Start(t, rs, r.x0, r.y0);
    for (int64_t py = r.y0; py <= r.y1; ++py) {
        if (rs.large && py > r.y0) narrow.NextRow(t);
        // The part of the box this row's samples can reach.
        const int64_t y0 = std::max(rs.yMin, py * 256 + p.minOy), y1 = std::min(rs.yMax, py * 256 + p.maxOy);
        if (y0 > y1) continue;
        int64_t e[3];
        for (int i = 0; i < 3; ++i) e[i] = t.a[i] * r.x0 * 256 + t.b[i] * py * 256 + t.c[i];
        int64_t first = r.x0, last = r.x1;
        if (rs.large) {
            // The pixels of the row where no edge is past every sample. The others
            // fail the first test in Pixels.
            narrow.Reached(t, rs, e, &first, &last);
            if (first > last) continue;
            for (int i = 0; i < 3; ++i) e[i] += t.a[i] * 256 * (first - r.x0);
            // A row of a few pixels is not worth looking for a run in. (Swept,
            // shortcuts.h: looking in rows of two pixels or more, up to nine or
            // more, changed the frame times by 7% at most, within the noise of
            // the runs; four or more stays.)
            if (runs && last - first >= 3) {
                // The run of pixels with every sample in lies between those an edge
                // has not passed yet and those it has left, in the same way.
                int64_t inFirst = first, inLast = last;
                narrow.Inside(t, rs, e, &inFirst, &inLast);
                if (full != 0 && inLast - inFirst >= 1) {
                    int64_t at[3];
                    for (int i = 0; i < 3; ++i) at[i] = e[i] + t.a[i] * 256 * (inFirst - first);
                    Pixels(p, box, t, rs, y0, y1, py, first, inFirst - 1, e, sink);
                    sink.Run(t, int32_t(inFirst), int32_t(inLast), int32_t(py), at, full);
                    for (int i = 0; i < 3; ++i) at[i] += t.a[i] * 256 * (inLast + 1 - inFirst);
                    Pixels(p, box, t, rs, y0, y1, py, inLast + 1, last, at, sink);
                    continue;
                }
            }
        }
        Pixels(p, box, t, rs, y0, y1, py, first, last, e, sink);
    }
}

}  // namespace platform::d3d8::ref
