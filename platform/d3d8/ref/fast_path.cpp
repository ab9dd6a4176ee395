#include "platform/d3d8/ref/fast_path.h"

#include <algorithm>
#include <bit>

#include "platform/d3d8/ref/list_looks.h"
#include "platform/d3d8/ref/pixel_paths.h"
#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/resolve.h"
#include "platform/d3d8/ref/tile_rasterizer.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {
namespace {

constexpr uint32_t kNoVertex = ~0u;
// Batches are no smaller than this many primitives, so that handing them out
// costs little beside the work.
constexpr uint32_t kMinBatchPrimitives = 512;
// The triangles of a list that the front end and the early rejection take at once.
constexpr uint32_t kListChunk = 512;
// The words DescribeBatch gives a segment, at most.
constexpr size_t kSegmentWords = 64;

}  // namespace

// The setup of a run of draws whose setups differ in their transforms alone (the
// probe's tiles: one projection each, thousands of draws a frame), with the pixel
// path chosen for it. The run's draws share it, so that the queue holds one copy
// and the tiles read the same one for every triangle of the run.
struct FastPath::SharedSetup {
    DrawSetup setup;  // its transform is one draw's of the run: the draws keep their own
    PixelDraw pixels;
    bool writes = false;  // whether a draw of it can write a sample

    explicit SharedSetup(const DrawSetup& s) : setup(s), pixels(s) {}
};

struct FastPath::QueuedDraw {
    const SharedSetup* shared;
    Matrix transform;  // the draw's own
    D3DPRIMITIVETYPE type;
    uint32_t primitiveCount;
    const uint8_t* data;
    uint32_t stride;
    uint64_t content;   // names the bytes at data (Draw); 0 names nothing
    bool keepVertices;  // the pixels read the vertices' attributes

    // Every state of the draw but its transform.
    const DrawSetup& setup() const { return shared->setup; }
    const PixelDraw& pixels() const { return shared->pixels; }
};

// Primitives [first, end) of one draw.
struct FastPath::Segment {
    uint32_t draw;
    uint32_t first, end;
};

// A set-up triangle as the tiles take it: its snapped corners (clockwise), twice
// its area and its vertices among the batch's own copies. A triangle of a draw of
// one colour whose samples reach one pixel is binned as that pixel and the samples
// it covers, which is all the tile needs of it.
struct BinnedTriangle {
    std::array<int32_t, 3> x, y;
    int64_t area2;
    std::array<uint32_t, 3> v;
    uint32_t flat;
    uint32_t draw;
    uint32_t covered;  // nonzero: the samples of pixel (px, py) it covers, before KeptSamples
    int32_t px, py;
};

// A vertex a binned triangle reads, with its attributes.
struct OwnedVertex {
    ProcessedVertex v;
    AttributeSet attr;
};

struct TileRect {
    int32_t x0, y0, x1, y1;  // inclusive
};

struct FastPath::Batch {
    uint32_t firstSegment = 0, endSegment = 0;
    std::vector<BinnedTriangle> triangles;
    std::vector<TileRect> rects;  // tiles each triangle may touch
    std::vector<OwnedVertex> vertices;
    // Bins over the tiles [x0, x1] x [y0, y1] this batch touches (grown as
    // triangles are binned): the triangles of local tile i are
    // entries[offsets[i] .. offsets[i + 1]).
    TileRect touched{0, 0, -1, -1};
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> entries;
    // What the batch was binned from (DescribeBatch), when that could be told.
    std::vector<uint64_t> inputs;
    bool kept = false;
};

struct FastPath::WorkerScratch {
    FrontEndVertices vertices;
    std::vector<uint32_t> owned;  // per vertex of the segment: its copy in the batch
    std::vector<uint32_t> look;   // triangles of a list chunk that pass the first rejection
    std::vector<SetupTriangle> setup;
    ClippedPolygon polygon;
    std::vector<const ProcessedVertex*> corners;
    std::vector<uint64_t> inputs;
};

FastPath::FastPath() = default;
FastPath::~FastPath() = default;

namespace {

// Whether two setups of one serial read the same textures: the copies a draw reads
// may differ where a texture was written between draws.
bool SameTextures(const DrawSetup& a, const DrawSetup& b) {
    for (uint32_t i = 0; i < a.stageCount; ++i)
        if (a.textures[i] != b.textures[i]) return false;
    return true;
}

}  // namespace

FastPath::SharedSetup& FastPath::AddShared(const DrawSetup& setup) {
    if (sharedCount_ == shared_.size()) {
        shared_.push_back(std::make_unique<SharedSetup>(setup));
    } else {
        *shared_[sharedCount_] = SharedSetup(setup);
    }
    return *shared_[sharedCount_++];
}

void FastPath::Draw(const DrawSetup& setup, D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* vertices,
                    uint32_t stride, uint64_t content, uint64_t setupSerial) {
    if (VertexCountFor(type, primitiveCount) < 3) return;
    SharedSetup* shared = nullptr;
    if (setupSerial != 0 && setupSerial == sharedSerial_ && sharedCount_ > 0) {
        SharedSetup& last = *shared_[sharedCount_ - 1];
        // A draw that cannot write a sample is left out.
        if (!last.writes) return;
        if (SameTextures(last.setup, setup)) {
            shared = &last;
        } else {
            // The pixel path chosen for the serial serves this setup too.
            const PixelDraw pixels = last.pixels;
            shared = &AddShared(setup);
            shared->pixels = pixels;
            shared->writes = true;
        }
    } else {
        shared = &AddShared(setup);
        shared->writes = ChoosePixelPath(shared->setup, shortcuts_, &shared->pixels);
        sharedSerial_ = setupSerial;
        if (!shared->writes) return;
    }
    draws_.push_back(QueuedDraw{shared, setup.transform, type, primitiveCount, vertices, stride, content,
                                setup.clip.attributeCount > 0});
    queuedPrimitives_ += primitiveCount;
}

void FastPath::ForgetDraws() {
    draws_.clear();
    queuedPrimitives_ = 0;
    // The last shared setup stays for the next draws of its serial; the others are
    // free for reuse.
    if (sharedCount_ > 0) {
        std::swap(shared_[0], shared_[sharedCount_ - 1]);
        sharedCount_ = 1;
    }
}

void FastPath::Discard() { ForgetDraws(); }

void FastPath::SetShortcuts(const Shortcuts& shortcuts) {
    shortcuts_ = shortcuts;
    // The pixel path chosen for the last serial, and the batches kept, were made
    // with the shortcuts before.
    sharedSerial_ = 0;
    for (const std::unique_ptr<Batch>& b : batches_) b->kept = false;
}

bool FastPath::Empty() const { return draws_.empty(); }

bool FastPath::Full() const {
    return queuedPrimitives_ >= kMaxQueuedPrimitives || draws_.size() >= kMaxQueuedDraws;
}

void FastPath::FormBatches() {
    uint64_t total = 0;
    for (const QueuedDraw& d : draws_) total += d.primitiveCount;
    const uint64_t threads = pool_.Threads();
    const uint64_t wanted = std::max<uint64_t>(1, std::min<uint64_t>(4 * threads, total / kMinBatchPrimitives));
    const uint64_t perBatch = (total + wanted - 1) / wanted;

    segments_.clear();
    batchCount_ = 0;
    auto next = [&]() -> Batch& {
        if (batchCount_ == batches_.size()) batches_.push_back(std::make_unique<Batch>());
        Batch& b = *batches_[batchCount_++];
        b.firstSegment = b.endSegment = uint32_t(segments_.size());
        return b;
    };
    Batch* batch = &next();
    uint64_t filled = 0;
    for (uint32_t d = 0; d < draws_.size(); ++d) {
        // Draws whose vertex bytes have a name and draws whose bytes have none (the
        // overlay's text, after the probe's tiles) start batches of their own once
        // the batch holds a good part of its share, so that a frame drawn again
        // keeps as many batches as it can (DescribeBatch).
        if (d > 0 && (draws_[d].content != 0) != (draws_[d - 1].content != 0) && filled >= perBatch / 8 &&
            filled > 0) {
            batch = &next();
            filled = 0;
        }
        uint32_t first = 0;
        const uint32_t count = draws_[d].primitiveCount;
        while (first < count) {
            if (filled == perBatch) {
                batch = &next();
                filled = 0;
            }
            const uint32_t take = uint32_t(std::min<uint64_t>(count - first, perBatch - filled));
            segments_.push_back({d, first, first + take});
            batch->endSegment = uint32_t(segments_.size());
            first += take;
            filled += take;
        }
    }
}

// The vertices a worker's scratch holds at once for a segment: a list chunk's, or
// the whole run of a strip or fan (and a fan's centre).
uint32_t FastPath::ScratchVertices(D3DPRIMITIVETYPE type, const Segment& seg) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP: return seg.end + 2 - seg.first;
    case D3DPT_TRIANGLEFAN: return seg.end + 2 - seg.first;  // the run from first + 1, and the centre
    default: return 3 * std::min(seg.end - seg.first, kListChunk);
    }
}

void FastPath::RunSegment(const Segment& seg, Batch& batch, WorkerScratch& scratch) {
    const QueuedDraw& d = draws_[seg.draw];
    const DrawSetup& s = d.setup();
    // The vertices the segment's primitives read: a run, and for fans the centre.
    uint32_t first, end;
    switch (d.type) {
    case D3DPT_TRIANGLESTRIP: first = seg.first, end = seg.end + 2; break;
    case D3DPT_TRIANGLEFAN: first = seg.first + 1, end = seg.end + 2; break;
    default: first = 3 * seg.first, end = 3 * seg.end; break;
    }
    const bool list = d.type == D3DPT_TRIANGLELIST;
    // A list's vertices are taken a chunk at a time (below), the others all at once.
    const uint32_t run = list ? 3 * std::min(seg.end - seg.first, kListChunk) : end - first;
    const bool fan = d.type == D3DPT_TRIANGLEFAN;
    const uint32_t local = ScratchVertices(d.type, seg);
    FrontEndVertices& fv = scratch.vertices;
    fv.Reserve(local);
    const FrontEndSetup fe{&s.layout, &d.transform, &s.clip};
    const FrontEndLevel level = shortcuts_.vectorKernels ? BestFrontEndLevel() : FrontEndLevel::Scalar;
    RunFrontEnd(level, fe, d.data + size_t(first) * d.stride, d.stride, run, &fv, 0);
    if (fan) RunFrontEnd(level, fe, d.data, d.stride, 1, &fv, run);
    // The first vertex in the arrays: the run's first, or the list chunk's.
    uint32_t base = first;
    auto slot = [&](uint32_t vertex) { return fan && vertex == 0 ? run : vertex - base; };
    if (d.keepVertices) scratch.owned.assign(local, kNoVertex);

    // Draw vertex `vertex` as the scalar stages process it.
    auto position = [&](uint32_t vertex) {
        ProcessedVertex p;
        ProcessPosition(s.layout, d.transform, s.clip.map, d.data + size_t(vertex) * d.stride, &p);
        return p;
    };
    // The batch's copy of draw vertex `vertex`, made once per segment.
    auto own = [&](uint32_t vertex) -> uint32_t {
        if (!d.keepVertices) return kNoVertex;
        uint32_t& index = scratch.owned[slot(vertex)];
        if (index == kNoVertex) {
            index = uint32_t(batch.vertices.size());
            OwnedVertex& o = batch.vertices.emplace_back();
            o.v = position(vertex);
            ProcessAttributes(s.layout, d.data + size_t(vertex) * d.stride, o.attr.data());
        }
        return index;
    };
    auto ownCopy = [&](const ProcessedVertex& v) -> uint32_t {
        if (!d.keepVertices) return kNoVertex;
        const uint32_t index = uint32_t(batch.vertices.size());
        OwnedVertex& o = batch.vertices.emplace_back();
        o.v = v;
        std::copy(v.attr, v.attr + s.clip.attributeCount, o.attr.begin());
        return index;
    };
    // Bins a set-up triangle: its snapped corners clockwise, twice its area, and its
    // vertices' copies. `looked` tells that MayCoverSample is known to hold.
    auto emit = [&](const std::array<int64_t, 3>& x, const std::array<int64_t, 3>& y, int64_t area2,
                    const std::array<uint32_t, 3>& v, uint32_t flat, bool looked) {
        const int64_t xMin = std::min({x[0], x[1], x[2]}), xMax = std::max({x[0], x[1], x[2]});
        const int64_t yMin = std::min({y[0], y[1], y[2]}), yMax = std::max({y[0], y[1], y[2]});
        if (!looked && shortcuts_.coverageRejection && !MayCoverSample(d.pixels().pattern, d.pixels().box, x, y, xMin, xMax, yMin, yMax)) return;
        // The pixels the rasterizer visits.
        const PixelSpan r = PixelsReached(d.pixels().pattern, xMin, xMax, yMin, yMax, s.raster.left, s.raster.top,
                                          s.raster.right, s.raster.bottom);
        if (r.x0 > r.x1 || r.y0 > r.y1) return;
        uint32_t covered = 0;
        if (d.pixels().oneColour && shortcuts_.onePixelFragments && r.x0 == r.x1 && r.y0 == r.y1) {
            const SetupTriangle t = MakeSetupTriangle(x, y, {}, nullptr, area2);
            int64_t e[3];
            EdgesAtPixel(t, r.x0, r.y0, e);
            covered = OnePixelCoverage(d.pixels().pattern, d.pixels().box, t, r.x0, r.y0, e);
            // It covers no sample: the rasterizer would hand on nothing.
            if (covered == 0) return;
        }
        BinnedTriangle& b = batch.triangles.emplace_back();
        for (int i = 0; i < 3; ++i) {
            b.x[i] = int32_t(x[i]);
            b.y[i] = int32_t(y[i]);
        }
        b.area2 = area2;
        b.v = v;
        b.flat = flat;
        b.draw = seg.draw;
        b.covered = covered;
        b.px = int32_t(r.x0);
        b.py = int32_t(r.y0);
        const TileRect tiles{int32_t(r.x0 / kTargetTile), int32_t(r.y0 / kTargetTile), int32_t(r.x1 / kTargetTile),
                             int32_t(r.y1 / kTargetTile)};
        batch.rects.push_back(tiles);
        TileRect& u = batch.touched;
        u.x0 = std::min(u.x0, tiles.x0);
        u.y0 = std::min(u.y0, tiles.y0);
        u.x1 = std::max(u.x1, tiles.x1);
        u.y1 = std::max(u.y1, tiles.y1);
    };

    // Triangle k, from its outcodes to its bins.
    auto triangle = [&](uint32_t k) {
        const AssembledTriangle tri = AssembleTriangle(d.type, k);
        const uint32_t corner[3] = {tri.v0, tri.v1, tri.v2};
        const uint32_t at[3] = {slot(tri.v0), slot(tri.v1), slot(tri.v2)};
        const int flatCorner = tri.flat == tri.v0 ? 0 : tri.flat == tri.v1 ? 1 : 2;
        switch (Classify(fv.code[at[0]], fv.code[at[1]], fv.code[at[2]])) {
        case ClipResult::Reject: break;
        case ClipResult::Inside: {
            const int64_t sx[3] = {fv.snapX[at[0]], fv.snapX[at[1]], fv.snapX[at[2]]};
            const int64_t sy[3] = {fv.snapY[at[0]], fv.snapY[at[1]], fv.snapY[at[2]]};
            if (shortcuts_.boxRejection && !d.pixels().box.MayCover(std::min({sx[0], sx[1], sx[2]}), std::max({sx[0], sx[1], sx[2]}),
                                       std::min({sy[0], sy[1], sy[2]}), std::max({sy[0], sy[1], sy[2]})))
                break;
            std::array<int, 3> o;
            int64_t area2;
            if (!OrderSnappedTriangle(sx, sy, s.cull, &o, &area2)) break;
            emit({sx[o[0]], sx[o[1]], sx[o[2]]}, {sy[o[0]], sy[o[1]], sy[o[2]]}, area2,
                 {own(corner[o[0]]), own(corner[o[1]]), own(corner[o[2]])}, own(tri.flat), false);
            break;
        }
        case ClipResult::Clipped: {
            ProcessedVertex pv[3];
            AttributeSet attr[3];
            for (int i = 0; i < 3; ++i) {
                pv[i] = position(corner[i]);
                if (s.clip.attributeCount > 0) {
                    ProcessAttributes(s.layout, d.data + size_t(corner[i]) * d.stride, attr[i].data());
                    pv[i].attr = attr[i].data();
                }
            }
            ClipTriangle(s.clip, pv[0], pv[1], pv[2], &scratch.polygon);
            scratch.corners.clear();
            for (const ProcessedVertex& v : scratch.polygon.vertices) scratch.corners.push_back(&v);
            scratch.setup.clear();
            SetupPolygon(scratch.corners, &pv[flatCorner], s.cull, &scratch.setup);
            for (const SetupTriangle& t : scratch.setup)
                emit(t.x, t.y, t.area2, {ownCopy(*t.v[0]), ownCopy(*t.v[1]), ownCopy(*t.v[2])}, own(tri.flat),
                     false);
            break;
        }
        }
    };

    if (d.type != D3DPT_TRIANGLELIST) {
        for (uint32_t k = seg.first; k < seg.end; ++k) triangle(k);
        return;
    }
    // Most of a list's triangles end at the early rejection. A list is taken in
    // chunks small enough that the front end's output is still in the cache when
    // the rejection reads it. The first look (list_looks.h) lists the triangles
    // that need a closer look; the rest of the work then follows only for those,
    // in order.
    const Outcode* code = fv.code.data();
    const int32_t* snapX = fv.snapX.data();
    const int32_t* snapY = fv.snapY.data();
    uint32_t* look = scratch.look.data();
    // The first look stands on both rejections.
    const bool looks = shortcuts_.listLooks && shortcuts_.boxRejection && shortcuts_.coverageRejection;
    for (uint32_t k0 = seg.first; k0 < seg.end; k0 += kListChunk) {
        const uint32_t n = std::min(seg.end - k0, kListChunk);
        base = 3 * k0;
        if (k0 != seg.first) {
            RunFrontEnd(level, fe, d.data + size_t(base) * d.stride, d.stride, 3 * n, &fv, 0);
            if (d.keepVertices) std::fill_n(scratch.owned.begin(), 3 * n, kNoVertex);
        }
        if (!looks) {
            for (uint32_t t = 0; t < n; ++t) triangle(k0 + t);
            continue;
        }
        const uint32_t looked = ListLooks(level, fv, n, d.pixels().pattern, d.pixels().box, s.cull, look);
        for (uint32_t j = 0; j < looked; ++j) {
            const uint32_t t = look[j], i = 3 * t;
            if ((code[i] | code[i + 1] | code[i + 2]) & (kClipPlaneBits | kNotFiniteBit)) {
                triangle(k0 + t);
                continue;
            }
            // Inside every clip plane, and its box may hold a sample. The first look
            // found that a small box's triangle covers a sample; for a larger one
            // MayCoverSample holds anyway.
            const int64_t sx[3] = {snapX[i], snapX[i + 1], snapX[i + 2]};
            const int64_t sy[3] = {snapY[i], snapY[i + 1], snapY[i + 2]};
            std::array<int, 3> o;
            int64_t area2;
            if (!OrderSnappedTriangle(sx, sy, s.cull, &o, &area2)) continue;
            const uint32_t v = base + i;
            const uint32_t flat = own(v);
            emit({sx[o[0]], sx[o[1]], sx[o[2]]}, {sy[o[0]], sy[o[1]], sy[o[2]]}, area2,
                 {own(v + uint32_t(o[0])), own(v + uint32_t(o[1])), own(v + uint32_t(o[2]))}, flat, true);
        }
    }
}

void FastPath::BinBatch(Batch& batch) const {
    const TileRect& u = batch.touched;
    if (u.x0 > u.x1) return;
    const int32_t w = u.x1 - u.x0 + 1;
    const size_t tiles = size_t(w) * size_t(u.y1 - u.y0 + 1);
    // Most triangles touch a single tile.
    auto single = [](const TileRect& r) { return r.x0 == r.x1 && r.y0 == r.y1; };
    batch.offsets.assign(tiles + 1, 0);
    uint32_t* count = batch.offsets.data() + 1;
    for (const TileRect& r : batch.rects) {
        if (single(r)) {
            ++count[size_t(r.y0 - u.y0) * w + (r.x0 - u.x0)];
            continue;
        }
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) ++count[size_t(y - u.y0) * w + (x - u.x0)];
    }
    for (size_t i = 0; i < tiles; ++i) batch.offsets[i + 1] += batch.offsets[i];
    batch.entries.resize(batch.offsets[tiles]);
    // Filled in triangle order, so each bin keeps the submission order.
    uint32_t* fill = batch.offsets.data();  // advanced, then restored below
    uint32_t* entries = batch.entries.data();
    for (uint32_t t = 0; t < batch.rects.size(); ++t) {
        const TileRect& r = batch.rects[t];
        if (single(r)) {
            entries[fill[size_t(r.y0 - u.y0) * w + (r.x0 - u.x0)]++] = t;
            continue;
        }
        for (int32_t y = r.y0; y <= r.y1; ++y)
            for (int32_t x = r.x0; x <= r.x1; ++x) entries[fill[size_t(y - u.y0) * w + (x - u.x0)]++] = t;
    }
    // Each offset now holds where the next bin starts; shift back by one bin.
    for (size_t i = tiles; i > 0; --i) fill[i] = fill[i - 1];
    fill[0] = 0;
}

// Everything the front end reads to bin `batch`, bit for bit: the target's tiles,
// and for each segment its primitives, the draw's place in the queue, the named
// vertex bytes, whether it has one colour, and the states that reach positions,
// attributes, clipping, culling and which samples a triangle may cover. False when
// a draw's bytes have no name.
bool FastPath::DescribeBatch(const Batch& batch, std::vector<uint64_t>* inputs) const {
    // A field added to one of these must be described below too.
    static_assert(sizeof(VertexLayout) == 88 && sizeof(ClipSetup) == 80 && sizeof(ScreenMap) == 56 &&
                  sizeof(RasterConfig) == 28);
    inputs->clear();
    for (uint32_t i = batch.firstSegment; i < batch.endSegment; ++i)
        if (draws_[segments_[i].draw].content == 0) return false;
    inputs->push_back(uint64_t(uint32_t(tilesX_)) << 32 | uint32_t(tilesY_));
    auto add = [&](uint64_t word) { inputs->push_back(word); };
    auto real = [&](double value) { add(std::bit_cast<uint64_t>(value)); };
    for (uint32_t i = batch.firstSegment; i < batch.endSegment; ++i) {
        const Segment& seg = segments_[i];
        const QueuedDraw& d = draws_[seg.draw];
        add(seg.draw);
        add(uint64_t(seg.first) << 32 | seg.end);
        add(d.content);
        add(reinterpret_cast<uintptr_t>(d.data));
        add(uint64_t(d.stride) << 32 | uint32_t(d.type));
        // Whether its one-pixel triangles are binned as fragments.
        add(d.pixels().oneColour);
        const DrawSetup& s = d.setup();
        const VertexLayout& l = s.layout;
        add(uint64_t(l.fvf) << 32 | l.size);
        add(uint64_t(l.preTransformed) | uint64_t(l.hasDiffuse) << 1 | uint64_t(l.hasSpecular) << 2 |
            uint64_t(l.texCoordSets) << 32);
        add(uint64_t(l.diffuseOffset) << 32 | l.specularOffset);
        for (uint32_t t = 0; t < kMaxTexCoordSets; ++t) add(uint64_t(l.texOffset[t]) << 32 | l.texComponents[t]);
        for (const auto& row : d.transform)
            for (double m : row) real(m);
        const ScreenMap& map = s.clip.map;
        for (double m : {map.xScale, map.xOffset, map.yScale, map.yOffset, map.zScale, map.zOffset}) real(m);
        add(uint64_t(map.clipDepth) << 32 | s.clip.attributeCount);
        add(uint64_t(uint32_t(s.clip.left)) << 32 | uint32_t(s.clip.top));
        add(uint64_t(uint32_t(s.clip.right)) << 32 | uint32_t(s.clip.bottom));
        const RasterConfig& r = s.raster;
        add(uint64_t(r.samples) << 32 | r.sampleMask);
        add(uint64_t(r.centreOnly) << 32 | uint32_t(s.cull));
        add(uint64_t(uint32_t(r.left)) << 32 | uint32_t(r.top));
        add(uint64_t(uint32_t(r.right)) << 32 | uint32_t(r.bottom));
    }
    return true;
}

void FastPath::RunBatch(Batch& batch, WorkerScratch& scratch) {
    const bool described = shortcuts_.keptBins && DescribeBatch(batch, &scratch.inputs);
    if (described && batch.kept && scratch.inputs == batch.inputs) return;
    batch.kept = false;
    batch.triangles.clear();
    batch.rects.clear();
    batch.vertices.clear();
    batch.touched = TileRect{tilesX_, tilesY_, -1, -1};
    for (uint32_t i = batch.firstSegment; i < batch.endSegment; ++i) RunSegment(segments_[i], batch, scratch);
    for (OwnedVertex& o : batch.vertices) o.v.attr = o.attr.data();
    BinBatch(batch);
    if (described) {
        batch.inputs.assign(scratch.inputs.begin(), scratch.inputs.end());
        batch.kept = true;
    }
}

void FastPath::RunTile(int32_t tx, int32_t ty, RenderTarget* target) const {
    const int32_t left = tx * int32_t(kTargetTile), top = ty * int32_t(kTargetTile);
    const int32_t right = std::min(left + int32_t(kTargetTile), int32_t(target->width));
    const int32_t bottom = std::min(top + int32_t(kTargetTile), int32_t(target->height));
    for (uint32_t b = 0; b < batchCount_; ++b) {
        const Batch& batch = *batches_[b];
        const TileRect& u = batch.touched;
        if (tx < u.x0 || tx > u.x1 || ty < u.y0 || ty > u.y1) continue;
        const size_t local = size_t(ty - u.y0) * size_t(u.x1 - u.x0 + 1) + size_t(tx - u.x0);
        if (batch.offsets[local] < batch.offsets[local + 1] &&
            !(shortcuts_.twoColourPixels && KeepTileByPixel(target, uint32_t(tx), uint32_t(ty))))
            MaterialiseTile(target, uint32_t(tx), uint32_t(ty));
        for (uint32_t e = batch.offsets[local]; e < batch.offsets[local + 1]; ++e) {
            const BinnedTriangle& bt = batch.triangles[batch.entries[e]];
            const QueuedDraw& d = draws_[bt.draw];
            if (bt.covered != 0 && d.pixels().oneColour) {
                const uint32_t mask = KeptSamples(d.pixels().pattern, bt.covered);
                if (mask != 0) d.pixels().PutFragment(d.setup().merge, bt.px, bt.py, mask, target);
                continue;
            }
            auto vertex = [&](uint32_t i) { return i == kNoVertex ? nullptr : &batch.vertices[i].v; };
            const SetupTriangle t = MakeSetupTriangle({bt.x[0], bt.x[1], bt.x[2]}, {bt.y[0], bt.y[1], bt.y[2]},
                                                      {vertex(bt.v[0]), vertex(bt.v[1]), vertex(bt.v[2])},
                                                      vertex(bt.flat), bt.area2);
            const RasterConfig& config = d.setup().raster;
            d.pixels().draw(d.setup(), d.pixels(), t, std::max(config.left, left), std::max(config.top, top),
                          std::min(config.right, right), std::min(config.bottom, bottom), target);
        }
    }
}

void FastPath::Resolve(const RenderTarget& target, display::Image* image) {
    pool_.Resize(ThreadCount());
    PrepareImage(target, image);
    pool_.Run(target.tilesX * target.tilesY, [&](uint32_t i, uint32_t) {
        ResolveTile(target, i % target.tilesX, i / target.tilesX, image);
    });
}

void FastPath::Flush(RenderTarget* target) {
    if (draws_.empty()) return;
    DrawQueued(target, nullptr);
}

void FastPath::FlushAndResolve(RenderTarget* target, display::Image* image) {
    if (draws_.empty()) {
        Resolve(*target, image);
        return;
    }
    PrepareImage(*target, image);
    DrawQueued(target, image);
}

void FastPath::DrawQueued(RenderTarget* target, display::Image* image) {
    pool_.Resize(ThreadCount());
    while (scratch_.size() < pool_.Threads()) {
        scratch_.push_back(std::make_unique<WorkerScratch>());
        WorkerScratch& w = *scratch_.back();
        w.look.resize(kListChunk);
        w.setup.reserve(kMaxCorners);
        w.corners.reserve(kMaxCorners);
        w.polygon.vertices.reserve(kMaxCorners);
    }
    tilesX_ = int32_t((target->width + kTargetTile - 1) / kTargetTile);
    tilesY_ = int32_t((target->height + kTargetTile - 1) / kTargetTile);

    FormBatches();
    // Every worker's scratch is made large enough for any segment of this flush,
    // whichever thread takes it, so that a warm frame allocates nothing.
    uint32_t most = 0, mostSegments = 0;
    for (const Segment& seg : segments_) most = std::max(most, ScratchVertices(draws_[seg.draw].type, seg));
    for (uint32_t b = 0; b < batchCount_; ++b)
        mostSegments = std::max(mostSegments, batches_[b]->endSegment - batches_[b]->firstSegment);
    for (const std::unique_ptr<WorkerScratch>& w : scratch_) {
        w->vertices.Reserve(most);
        w->owned.reserve(most);
        w->inputs.reserve(1 + kSegmentWords * mostSegments);
    }
    pool_.Run(batchCount_, [&](uint32_t b, uint32_t thread) { RunBatch(*batches_[b], *scratch_[thread]); });

    TileRect all{tilesX_, tilesY_, -1, -1};
    for (uint32_t b = 0; b < batchCount_; ++b) {
        const TileRect& u = batches_[b]->touched;
        if (u.x0 > u.x1) continue;
        all.x0 = std::min(all.x0, u.x0);
        all.y0 = std::min(all.y0, u.y0);
        all.x1 = std::max(all.x1, u.x1);
        all.y1 = std::max(all.y1, u.y1);
    }
    if (image != nullptr) {
        const uint32_t w = target->tilesX;
        pool_.Run(w * target->tilesY, [&](uint32_t i, uint32_t) {
            const int32_t tx = int32_t(i % w), ty = int32_t(i / w);
            if (tx >= all.x0 && tx <= all.x1 && ty >= all.y0 && ty <= all.y1) RunTile(tx, ty, target);
            ResolveTile(*target, uint32_t(tx), uint32_t(ty), image);
        });
    } else if (all.x0 <= all.x1) {
        const uint32_t w = uint32_t(all.x1 - all.x0 + 1);
        const uint32_t tiles = w * uint32_t(all.y1 - all.y0 + 1);
        pool_.Run(tiles, [&](uint32_t i, uint32_t) {
            RunTile(all.x0 + int32_t(i % w), all.y0 + int32_t(i / w), target);
        });
    }
    ForgetDraws();
}

}  // namespace platform::d3d8::ref
