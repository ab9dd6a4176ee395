// What the fast path's front end hands to the tiles: the primitives of a batch that
// may reach a sample, each with the tiles it may touch, in submission order, and the
// bins that list each tile's primitives in that order.
//
// A primitive is a set-up triangle, or a fragment: a triangle of a draw of one
// colour whose samples reach a single pixel is binned as that pixel and the samples
// it covers, which is all a tile needs of it. Nothing here points into memory that
// later work reuses: a triangle's vertices are the batch's own copies.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/d3d8/ref/triangle_setup.h"
#include "platform/d3d8/ref/vertex_processing.h"

namespace platform::d3d8::ref {

// A triangle's vertex that the pixels do not read (the draw has no attributes).
constexpr uint32_t kNoVertex = ~0u;

// Tiles [x0, x1] x [y0, y1] (inclusive); empty when x0 > x1.
struct TileRect {
    int32_t x0, y0, x1, y1;
};

// A set-up triangle: its snapped corners (clockwise), twice its area, and its
// vertices among the batch's copies (kNoVertex when the draw has no attributes).
struct BinnedTriangle {
    std::array<int32_t, 3> x, y;
    int64_t area2;
    std::array<uint32_t, 3> v;
    uint32_t flat;
    uint32_t draw;  // the draw's place in the queue
};

// A triangle of a draw of one colour whose samples reach pixel (x, y) alone.
struct BinnedFragment {
    int32_t x, y;
    uint32_t covered;  // the samples it covers, before KeptSamples (never 0)
    uint32_t draw;
};

// An entry of a bin: the index of a triangle, or with kFragmentEntry set that of a
// fragment.
constexpr uint32_t kFragmentEntry = 1u << 31;

// A primitive as binning takes it: its entry and the tiles it may touch.
struct PlacedEntry {
    TileRect tiles;
    uint32_t entry;
};

struct BinnedPrimitives {
    std::vector<BinnedTriangle> triangles;
    std::vector<BinnedFragment> fragments;
    // The copies of the vertices the triangles read, and their attributes, each
    // copy's as many as its draw has, in one array: the copies are written every
    // frame after other threads read them in the frame before, so each cache line
    // less is one transfer less between the threads' caches (a copy with room for
    // every attribute took 272 bytes; a draw with one set of texture coordinates
    // has 10 attributes, 8 for its two colours and 2 for the set: 80 bytes).
    std::vector<ProcessedVertex> vertices;
    std::vector<uint32_t> attributeStart;
    std::vector<double> attributes;
    // Every primitive in submission order.
    std::vector<PlacedEntry> placed;
    // The tiles any primitive may touch (grown as primitives are added).
    TileRect touched{0, 0, -1, -1};
    // Bins over the tiles of `touched`, row by row: local tile i holds
    // entries[offsets[i] .. offsets[i + 1]) (FillBins).
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> entries;

    // Empties the lists, for a target of tilesX x tilesY tiles.
    void Clear(int32_t tilesX, int32_t tilesY);
    // Adds a primitive that may touch `tiles`.
    void Add(uint32_t entry, const TileRect& tiles) {
        placed.push_back(PlacedEntry{tiles, entry});
        touched.x0 = std::min(touched.x0, tiles.x0);
        touched.y0 = std::min(touched.y0, tiles.y0);
        touched.x1 = std::max(touched.x1, tiles.x1);
        touched.y1 = std::max(touched.y1, tiles.y1);
    }
    // Adds a copy of `v` with room for `count` attributes; returns where the caller
    // writes them (valid until the next copy), and the copy's index in *index.
    double* AddVertex(const ProcessedVertex& v, uint32_t count, uint32_t* index) {
        *index = uint32_t(vertices.size());
        vertices.push_back(v);
        const size_t start = attributes.size();
        attributeStart.push_back(uint32_t(start));
        attributes.resize(start + count);
        return attributes.data() + start;
    }
    // Points the copies' attributes at their place in `attributes`, once no more are added.
    void SettleVertices();
    // Fills the bins from the primitives, each bin in submission order.
    void FillBins();
    // The entries of tile (tx, ty): [*begin, *end) of `entries`, empty outside `touched`.
    void Bin(int32_t tx, int32_t ty, uint32_t* begin, uint32_t* end) const {
        const TileRect& u = touched;
        if (tx < u.x0 || tx > u.x1 || ty < u.y0 || ty > u.y1) {
            *begin = *end = 0;
            return;
        }
        const size_t local = size_t(ty - u.y0) * size_t(u.x1 - u.x0 + 1) + size_t(tx - u.x0);
        *begin = offsets[local];
        *end = offsets[local + 1];
    }
};

}  // namespace platform::d3d8::ref
