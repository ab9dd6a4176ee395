/*
 * Strips and fans go triangle by triangle through SetUpTriangle, while lists go chunk by chunk
 * through BinList, which can send triangles straight to SetUpInside. Triangles inside the clip
 * planes use the snapped positions in the scratch arrays; clipped ones are processed again from
 * the vertex bytes. Both paths end in BinTriangle, which writes the triangles and fragments. The
 * scratch arrays, base_ and the owned table describe one run of vertices and must change together,
 * since Slot indexes them all.
 */
#include "platform/d3d8/ref/segment_front_end.h"

#include <algorithm>

#include "platform/d3d8/ref/list_looks.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {

// A strip's triangles [first, end) read vertices first to end + 1: for [4, 7) those are 4 to 8, so
// 7 + 2 - 4 = 5. The same fan range reads 5 to 8 and vertex 0, also 5. A list needs room for its
// largest chunk, as later chunks overwrite the same entries.
uint32_t FrontEndRunVertices(D3DPRIMITIVETYPE type, uint32_t first, uint32_t end) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP: return end + 2 - first;
    case D3DPT_TRIANGLEFAN: return end + 2 - first;  // the run from first + 1, and the centre
    default: return 3 * std::min(end - first, kListChunk);
    }
}

// look is resized, not just reserved, because BinList hands its raw pointer to ListLooks to fill
// with up to a whole chunk of indices.
FrontEndScratch::FrontEndScratch() {
    look.resize(kListChunk);
    setup.reserve(kMaxCorners);
    corners.reserve(kMaxCorners);
    polygon.vertices.reserve(kMaxCorners);
}

// owned gets capacity here; Bin gives it its size and its kNoVertex entries.
void FrontEndScratch::Reserve(uint32_t count) {
    vertices.Reserve(count);
    owned.reserve(count);
}

// The inputs, shortcuts, scratch and output are held by reference, and setup_ points into `in`, so
// they must outlive this object.
SegmentFrontEnd::SegmentFrontEnd(const SegmentInputs& in, const Shortcuts& shortcuts, FrontEndScratch* scratch,
                                 BinnedPrimitives* out)
    : in_(in),
      shortcuts_(shortcuts),
      scratch_(*scratch),
      out_(*out),
      level_(shortcuts.vectorKernels ? BestFrontEndLevel() : FrontEndLevel::Scalar),
      setup_{&in.layout, &in.transform.m, &in.clip},
      fan_(in.type == D3DPT_TRIANGLEFAN),
      keepVertices_(in.clip.attributeCount > 0) {
    if (!(scratch_.patternOf == in.raster)) {
        scratch_.patternOf = in.raster;
        scratch_.pattern = TilePattern(in.raster);
        scratch_.box = SampleBoxTest(in.raster);
    }
}

// Works from the vertex bytes and not from the scratch arrays, so it does not depend on which run
// they hold.
ProcessedVertex SegmentFrontEnd::Position(uint32_t vertex) const {
    ProcessedVertex p;
    ProcessPosition(in_.layout, in_.transform.m, in_.clip.map, in_.data + size_t(vertex) * in_.stride, &p);
    return p;
}

// index refers to the entry in owned, and AddVertex writes the new number through it, so the next
// call for this vertex returns the same copy. The attributes go straight into the storage
// AddVertex returned.
uint32_t SegmentFrontEnd::Own(uint32_t vertex) {
    if (!keepVertices_) return kNoVertex;
    uint32_t& index = scratch_.owned[Slot(vertex)];
    if (index == kNoVertex) {
        double* attr = out_.AddVertex(Position(vertex), in_.clip.attributeCount, &index);
        ProcessAttributes(in_.layout, in_.data + size_t(vertex) * in_.stride, attr);
    }
    return index;
}

// Vertices from clipping have no draw vertex number to look up in owned, so a corner that two
// clipped triangles share is copied for each.
uint32_t SegmentFrontEnd::OwnCopy(const ProcessedVertex& v) {
    if (!keepVertices_) return kNoVertex;
    uint32_t index;
    double* attr = out_.AddVertex(v, in_.clip.attributeCount, &index);
    std::copy(v.attr, v.attr + in_.clip.attributeCount, attr);
    return index;
}

void SegmentFrontEnd::Bin() {
    // The vertices the segment's primitives read: a run, and for fans the centre.
    uint32_t first = 0, end = 0;
    switch (in_.type) {
    case D3DPT_TRIANGLESTRIP: first = in_.first, end = in_.end + 2; break;
    case D3DPT_TRIANGLEFAN: first = in_.first + 1, end = in_.end + 2; break;
    default: first = 3 * in_.first, end = 3 * in_.end; break;
    }
    const bool list = in_.type == D3DPT_TRIANGLELIST;
    // A list's vertices are taken a chunk at a time (BinList), the others all at once.
    run_ = list ? 3 * std::min(in_.end - in_.first, kListChunk) : end - first;
    base_ = first;
    // For fan triangles [4, 7), first is 5, end is 9 and run_ is 4: vertex 7 sits at entry 7 - 5 =
    // 2, the centre at entry 4 after the run, and held is 5.
    const uint32_t held = FrontEndRunVertices(in_.type, in_.first, in_.end);
    scratch_.vertices.Reserve(held);
    RunFrontEnd(level_, setup_, in_.data + size_t(first) * in_.stride, in_.stride, run_, &scratch_.vertices, 0);
    if (fan_) RunFrontEnd(level_, setup_, in_.data, in_.stride, 1, &scratch_.vertices, run_);
    // Entries left by an earlier segment name copies of other vertices, so they are cleared before
    // the first Own.
    if (keepVertices_) scratch_.owned.assign(held, kNoVertex);
    if (list) {
        BinList();
        return;
    }
    for (uint32_t k = in_.first; k < in_.end; ++k) SetUpTriangle(k);
}

// The outcodes choose the path. The snapped arrays are read only when all three corners are
// inside; a clipped triangle passes on its vertex numbers and which corner, 0 to 2, gives the flat
// values.
void SegmentFrontEnd::SetUpTriangle(uint32_t k) {
    const FrontEndVertices& fv = scratch_.vertices;
    const AssembledTriangle tri = AssembleTriangle(in_.type, k);
    const uint32_t corner[3] = {tri.v0, tri.v1, tri.v2};
    const uint32_t at[3] = {Slot(tri.v0), Slot(tri.v1), Slot(tri.v2)};
    switch (Classify(fv.code[at[0]], fv.code[at[1]], fv.code[at[2]])) {
    case ClipResult::Reject: return;
    case ClipResult::Inside: {
        const int64_t sx[3] = {fv.snapX[at[0]], fv.snapX[at[1]], fv.snapX[at[2]]};
        const int64_t sy[3] = {fv.snapY[at[0]], fv.snapY[at[1]], fv.snapY[at[2]]};
        SetUpInside(sx, sy, corner, tri.flat, false);
        return;
    }
    case ClipResult::Clipped:
        SetUpClipped(corner, tri.flat == tri.v0 ? 0 : tri.flat == tri.v1 ? 1 : 2, tri.flat);
        return;
    }
}

// Tests run before copies: a triangle that the box test or OrderSnappedTriangle turns away adds no
// vertices to the batch. o lists the corners in their new order, so positions and copies must both
// be picked through it; the flat vertex keeps its own number.
void SegmentFrontEnd::SetUpInside(const int64_t sx[3], const int64_t sy[3], const uint32_t corner[3], uint32_t flat,
                                  bool looked) {
    if (!looked && shortcuts_.boxRejection &&
        !scratch_.box.MayCover(std::min({sx[0], sx[1], sx[2]}), std::max({sx[0], sx[1], sx[2]}),
                                          std::min({sy[0], sy[1], sy[2]}), std::max({sy[0], sy[1], sy[2]})))
        return;
    std::array<int, 3> o;
    int64_t area2;
    if (!OrderSnappedTriangle(sx, sy, in_.cull, &o, &area2)) return;
    std::array<uint32_t, 3> v{kNoVertex, kNoVertex, kNoVertex};
    uint32_t flatCopy = kNoVertex;
    if (keepVertices_) {
        v = {Own(corner[o[0]]), Own(corner[o[1]]), Own(corner[o[2]])};
        flatCopy = Own(flat);
    }
    BinTriangle({sx[o[0]], sx[o[1]], sx[o[2]]}, {sy[o[0]], sy[o[1]], sy[o[2]]}, area2, v, flatCopy, looked);
}

// pv points at the local attr arrays and scratch_.corners at the polygon's vertices, so neither
// may change until the loop has copied what it bins. Own(flat) can be called for each piece, as it
// copies the vertex once per run. The pieces pass looked as false because no first look saw them.
void SegmentFrontEnd::SetUpClipped(const uint32_t corner[3], int flatCorner, uint32_t flat) {
    ProcessedVertex pv[3];
    AttributeSet attr[3];
    for (int i = 0; i < 3; ++i) {
        pv[i] = Position(corner[i]);
        if (keepVertices_) {
            ProcessAttributes(in_.layout, in_.data + size_t(corner[i]) * in_.stride, attr[i].data());
            pv[i].attr = attr[i].data();
        }
    }
    ClipTriangle(in_.clip, pv[0], pv[1], pv[2], &scratch_.polygon);
    scratch_.corners.clear();
    for (const ProcessedVertex& v : scratch_.polygon.vertices) scratch_.corners.push_back(&v);
    scratch_.setup.clear();
    SetupPolygon(scratch_.corners, &pv[flatCorner], in_.cull, &scratch_.setup);
    for (const SetupTriangle& t : scratch_.setup)
        BinTriangle(t.x, t.y, t.area2, {OwnCopy(*t.v[0]), OwnCopy(*t.v[1]), OwnCopy(*t.v[2])}, Own(flat), false);
}

// The order matters: coverage rejection and the empty span return before anything is added. An
// entry and its record are then added together, so the index in the entry is the list's size
// before the append.
void SegmentFrontEnd::BinTriangle(const std::array<int64_t, 3>& x, const std::array<int64_t, 3>& y, int64_t area2,
                                  const std::array<uint32_t, 3>& v, uint32_t flat, bool looked) {
    const TilePattern& pattern = scratch_.pattern;
    const int64_t xMin = std::min({x[0], x[1], x[2]}), xMax = std::max({x[0], x[1], x[2]});
    const int64_t yMin = std::min({y[0], y[1], y[2]}), yMax = std::max({y[0], y[1], y[2]});
    if (!looked && shortcuts_.coverageRejection && !MayCoverSample(pattern, scratch_.box, x, y, xMin, xMax, yMin, yMax))
        return;
    // The pixels the rasterizer visits.
    const RasterConfig& r = in_.raster;
    const PixelSpan span = PixelsReached(pattern, xMin, xMax, yMin, yMax, r.left, r.top, r.right, r.bottom);
    if (span.x0 > span.x1 || span.y0 > span.y1) return;
    // Both ends of the span are inclusive, so the tile rectangle is too: a span inside one tile
    // gives x0 == x1 and y0 == y1.
    const TileRect tiles{int32_t(span.x0 / kTargetTile), int32_t(span.y0 / kTargetTile),
                         int32_t(span.x1 / kTargetTile), int32_t(span.y1 / kTargetTile)};
    // With one colour and one pixel, the coverage mask is all that is needed, so the setup
    // triangle is built without vertices, just for its edge values.
    if (in_.oneColour && shortcuts_.onePixelFragments && span.x0 == span.x1 && span.y0 == span.y1) {
        const SetupTriangle t = MakeSetupTriangle(x, y, {}, nullptr, area2);
        int64_t e[3];
        EdgesAtPixel(t, span.x0, span.y0, e);
        const uint32_t covered = OnePixelCoverage(pattern, scratch_.box, t, span.x0, span.y0, e);
        // It covers no sample: the rasterizer would hand on nothing.
        if (covered == 0) return;
        // kFragmentEntry marks the index as one into fragments; a plain index, as below, is one
        // into triangles.
        out_.Add(kFragmentEntry | uint32_t(out_.fragments.size()), tiles);
        out_.fragments.push_back(BinnedFragment{int32_t(span.x0), int32_t(span.y0), covered, in_.draw});
        return;
    }
    out_.Add(uint32_t(out_.triangles.size()), tiles);
    BinnedTriangle& b = out_.triangles.emplace_back();
    for (int i = 0; i < 3; ++i) {
        // The record holds 32-bit positions, so the snapped coordinates must fit in that range.
        b.x[i] = int32_t(x[i]);
        b.y[i] = int32_t(y[i]);
    }
    b.area2 = area2;
    b.v = v;
    b.flat = flat;
    b.draw = in_.draw;
}

void SegmentFrontEnd::BinList() {
    // Most of a list's triangles end at the early rejection. The first look
    // (list_looks.h) lists the triangles of a chunk that need a closer look; the
    // rest of the work then follows only for those, in order.
    const FrontEndVertices& fv = scratch_.vertices;
    uint32_t* look = scratch_.look.data();
    // The first look stands on both rejections.
    const bool looks = shortcuts_.listLooks && shortcuts_.boxRejection && shortcuts_.coverageRejection;
    for (uint32_t k0 = in_.first; k0 < in_.end; k0 += kListChunk) {
        const uint32_t n = std::min(in_.end - k0, kListChunk);
        // For 1200 triangles from 0 the chunks hold 512, 512 and 176, and base_ is 0, 1536 and
        // 3072. Bin has already processed the first chunk.
        base_ = 3 * k0;
        if (k0 != in_.first) {
            RunFrontEnd(level_, setup_, in_.data + size_t(base_) * in_.stride, in_.stride, 3 * n,
                        &scratch_.vertices, 0);
            // The same slots now stand for other draw vertices; without this, Own would return
            // copies from the chunk before.
            if (keepVertices_) std::fill_n(scratch_.owned.begin(), 3 * n, kNoVertex);
        }
        if (!looks) {
            for (uint32_t t = 0; t < n; ++t) SetUpTriangle(k0 + t);
            continue;
        }
        const uint32_t looked = ListLooks(level_, fv, n, scratch_.pattern, scratch_.box, in_.cull, look);
        for (uint32_t j = 0; j < looked; ++j) {
            const uint32_t t = look[j], i = 3 * t;
            // One corner outside a plane or not finite is enough to need the full classification.
            if ((fv.code[i] | fv.code[i + 1] | fv.code[i + 2]) & (kClipPlaneBits | kNotFiniteBit)) {
                SetUpTriangle(k0 + t);
                continue;
            }
            // Inside every clip plane, and its box may hold a sample. The first look
            // found that a small box's triangle covers a sample; for a larger one
            // MayCoverSample holds anyway.
            const int64_t sx[3] = {fv.snapX[i], fv.snapX[i + 1], fv.snapX[i + 2]};
            const int64_t sy[3] = {fv.snapY[i], fv.snapY[i + 1], fv.snapY[i + 2]};
            // With base_ 1536 and t = 2, v is 1542, the first vertex of triangle 514 and also its
            // flat vertex.
            const uint32_t v = base_ + i;
            const uint32_t corner[3] = {v, v + 1, v + 2};
            SetUpInside(sx, sy, corner, v, true);
        }
    }
}

}  // namespace platform::d3d8::ref
