// The front end of one segment of a draw (a run of its primitives), from the vertex
// bytes to the binned primitives (binned_primitives.h): vertex positions, outcodes
// and snapping for runs of vertices at once (front_end.h), primitive assembly, early
// rejection of triangles whose bounding box holds no sample (early_rejection.h; for
// lists the first look of list_looks.h), clipping and setup, and the dropping of a
// small triangle that covers none of its box's samples. What it reads of the draw is
// its SegmentInputs (front_end_inputs.h) and the vertex bytes those name; of the
// shortcuts (shortcuts.h) it takes vectorKernels, boxRejection, coverageRejection,
// listLooks and onePixelFragments.
//
// A triangle list is taken in chunks small enough that the front end's output is
// still in the cache when the rejection reads it; a strip or fan is taken whole.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/ref/binned_primitives.h"
#include "platform/d3d8/ref/clipping.h"
#include "platform/d3d8/ref/early_rejection.h"
#include "platform/d3d8/ref/front_end.h"
#include "platform/d3d8/ref/front_end_inputs.h"
#include "platform/d3d8/ref/tile_rasterizer.h"

namespace platform::d3d8::ref {

// The triangles of a list that the front end and the early rejection take at once:
// few enough that the front end's output for them (18 KB) is still in the
// first-level cache when the rejection reads it. (Swept, shortcuts.h, on the moving
// frames: any chunk from 256 to 8192 triangles gave the same frame times within 5%;
// 64 made the tiled window at 4 samples 1.14 times as slow.)
constexpr uint32_t kListChunk = 512;

// The vertices the front end holds at once for primitives [first, end) of `type`:
// a list chunk's, or the whole run of a strip or fan (and a fan's centre).
uint32_t FrontEndRunVertices(D3DPRIMITIVETYPE type, uint32_t first, uint32_t end);

// A worker's storage for the front end, kept from one segment to the next so that
// a warm frame allocates nothing. It holds nothing the binned primitives read.
struct FrontEndScratch {
    FrontEndVertices vertices;
    std::vector<uint32_t> owned;  // per vertex of the run: its copy in the batch, or kNoVertex
    std::vector<uint32_t> look;   // triangles of a list chunk that pass the first look
    std::vector<SetupTriangle> setup;
    ClippedPolygon polygon;
    std::vector<const ProcessedVertex*> corners;
    // The sample pattern and early rejection of `patternOf`, made again only when a
    // segment's raster configuration differs.
    RasterConfig patternOf;
    TilePattern pattern{patternOf};
    SampleBoxTest box{patternOf};

    FrontEndScratch();
    // Makes room for segments of up to `vertices` vertices at once (FrontEndRunVertices).
    void Reserve(uint32_t vertices);
};

class SegmentFrontEnd {
public:
    SegmentFrontEnd(const SegmentInputs& in, const Shortcuts& shortcuts, FrontEndScratch* scratch,
                    BinnedPrimitives* out);
    SegmentFrontEnd(const SegmentFrontEnd&) = delete;
    SegmentFrontEnd& operator=(const SegmentFrontEnd&) = delete;

    // Adds the segment's primitives to the output, in submission order.
    void Bin();

private:
    // Where draw vertex `vertex` is in the front end's arrays.
    uint32_t Slot(uint32_t vertex) const { return fan_ && vertex == 0 ? run_ : vertex - base_; }
    // Draw vertex `vertex` as the scalar stages process it.
    ProcessedVertex Position(uint32_t vertex) const;
    // The batch's copy of draw vertex `vertex`, made once per run; kNoVertex when
    // the pixels read no attributes.
    uint32_t Own(uint32_t vertex);
    // A copy of a vertex that clipping made.
    uint32_t OwnCopy(const ProcessedVertex& v);

    // Triangle k of the draw, from its outcodes.
    void SetUpTriangle(uint32_t k);
    // A triangle inside every clip plane, its corners the draw vertices `corner`
    // with snapped positions (sx, sy). `looked`: the first look found that its box
    // may hold a sample and that a small one covers one.
    void SetUpInside(const int64_t sx[3], const int64_t sy[3], const uint32_t corner[3], uint32_t flat,
                     bool looked);
    // A triangle that crosses a clip plane.
    void SetUpClipped(const uint32_t corner[3], int flatCorner, uint32_t flat);
    // Bins a set-up triangle (corners clockwise, twice its area, its vertices'
    // copies) as a triangle, a fragment, or not at all when it can reach no sample.
    void BinTriangle(const std::array<int64_t, 3>& x, const std::array<int64_t, 3>& y, int64_t area2,
                     const std::array<uint32_t, 3>& v, uint32_t flat, bool looked);
    void BinList();

    const SegmentInputs& in_;
    const Shortcuts& shortcuts_;
    FrontEndScratch& scratch_;
    BinnedPrimitives& out_;
    const FrontEndLevel level_;
    const FrontEndSetup setup_;
    const bool fan_;
    const bool keepVertices_;  // the pixels read the vertices' attributes
    // The vertices the front end processes at once, from the run's first (a fan's
    // centre after them).
    uint32_t run_ = 0;
    // The draw vertex at entry 0 of the front end's arrays: the run's first, or the
    // list chunk's.
    uint32_t base_ = 0;
};

}  // namespace platform::d3d8::ref
