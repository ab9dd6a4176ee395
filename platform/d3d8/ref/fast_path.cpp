#include "platform/d3d8/ref/fast_path.h"

#include <algorithm>
#include <chrono>

#include "platform/d3d8/ref/off_screen.h"
#include "platform/d3d8/ref/pixel_paths.h"
#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/resolve.h"
#include "platform/d3d8/ref/segment_front_end.h"
#include "platform/d3d8/ref/tile_rasterizer.h"
#include "platform/d3d8/ref/triangle_setup.h"

namespace platform::d3d8::ref {
namespace {

// Batches are no smaller than this many primitives, so that handing them out
// costs little beside the work. (Swept on four threads, shortcuts.h: any floor from
// 64 to 8192 gave the probe's frames the same times within the runs' noise, about
// 10%; they hold hundreds of thousands of primitives, so the batches per thread
// decide there, and the floor only keeps a small frame from being cut finer.)
constexpr uint32_t kMinBatchPrimitives = 512;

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

struct FastPath::Batch {
    uint32_t firstSegment = 0, endSegment = 0;
    BinnedPrimitives binned;
    // What the batch was binned from, kept when every draw's bytes have a name.
    BatchInputs inputs;
    bool kept = false;
};

struct FastPath::WorkerScratch {
    FrontEndScratch frontEnd;
    BatchInputs inputs;
};

// The time one thread spent in the tasks of the current pass, on a cache line of
// its own so that the threads do not contend for it. A thread's next task starts
// when its last one ended (`last`, 0 before its first), so that the clock is read
// once a task, not twice: what lies between them is the claim of the next task.
struct alignas(64) FastPath::ThreadWork {
    uint64_t frontEnd = 0, tiles = 0, resolve = 0;
    uint64_t last = 0;
};

FastPath::FastPath() = default;
FastPath::~FastPath() = default;

namespace {

// The monotonic clock in nanoseconds.
uint64_t Now() {
    return uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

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
    const uint32_t vertexCount = uint32_t(VertexCountFor(type, primitiveCount));
    if (vertexCount < 3) return;
    if (shortcuts_.offScreenDraws && content != 0 && primitiveCount >= kOffScreenMinPrimitives) {
        // The box of named bytes is worked out once, when they have been drawn a few
        // times in a row: the probe's tiled mode draws one run of its vertices with a
        // transform per tile, its three squares twice.
        const BoxKey key{content, vertices, stride, vertexCount};
        if (!(key == boxKey_)) {
            boxKey_ = key;
            boxDraws_ = 0;
        }
        if (boxDraws_ < kOffScreenDrawsBeforeBox && ++boxDraws_ == kOffScreenDrawsBeforeBox)
            box_ = BoxOfPositions(vertices, stride, vertexCount);
        if (boxDraws_ == kOffScreenDrawsBeforeBox && PastOneEdge(setup.layout, setup.transform, setup.clip, box_))
            return;
    }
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
    // Four batches per thread, so that a thread done early takes another while the
    // others work: a frame's batches differ in cost, as most of the probe's
    // triangles end at the early rejection and the overlay's are drawn. (Swept on
    // four threads, shortcuts.h: from 1 to 16 per thread the frame times were the
    // same within the runs' noise, about 10%.)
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
        // keeps as many batches as it can (DescribeBatch). A part under an eighth of
        // its share stays in the batch before: at most that much is binned again
        // every frame, and no batch is made smaller. (Swept on four threads,
        // shortcuts.h: never starting a batch of its own made the tiled window and
        // the fullscreen frame drawn again about 1.2 times as slow; any part from a
        // half down to none gave the same times within the runs' noise.)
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

// Everything the front end reads to bin `batch` (front_end_inputs.h); true when
// every draw's bytes have a name, so that the inputs tell whether it bins what it
// binned before.
bool FastPath::DescribeBatch(const Batch& batch, BatchInputs* inputs) const {
    inputs->tilesX = tilesX_;
    inputs->tilesY = tilesY_;
    inputs->shortcuts = shortcuts_;
    inputs->segments.clear();
    bool named = true;
    for (uint32_t i = batch.firstSegment; i < batch.endSegment; ++i) {
        const Segment& seg = segments_[i];
        const QueuedDraw& d = draws_[seg.draw];
        const DrawSetup& s = d.setup();
        SegmentInputs& in = inputs->segments.emplace_back();
        in.draw = seg.draw;
        in.first = seg.first;
        in.end = seg.end;
        in.type = d.type;
        in.data = d.data;
        in.stride = d.stride;
        in.content = d.content;
        in.layout = s.layout;
        in.transform.m = d.transform;
        in.clip = s.clip;
        in.raster = s.raster;
        in.cull = s.cull;
        in.oneColour = d.pixels().oneColour;
        named = named && d.content != 0;
    }
    return named;
}

void FastPath::RunBatch(Batch& batch, WorkerScratch& scratch) {
    const bool named = DescribeBatch(batch, &scratch.inputs);
    const bool keep = named && shortcuts_.keptBins;
    if (keep && batch.kept && scratch.inputs == batch.inputs) return;
    batch.kept = false;
    BinnedPrimitives& binned = batch.binned;
    binned.Clear(tilesX_, tilesY_);
    for (const SegmentInputs& in : scratch.inputs.segments)
        SegmentFrontEnd(in, scratch.inputs.shortcuts, &scratch.frontEnd, &binned).Bin();
    binned.SettleVertices();
    binned.FillBins();
    if (keep) {
        batch.inputs = scratch.inputs;
        batch.kept = true;
    }
}

void FastPath::RunTile(int32_t tx, int32_t ty, RenderTarget* target) const {
    const int32_t left = tx * int32_t(kTargetTile), top = ty * int32_t(kTargetTile);
    const int32_t right = std::min(left + int32_t(kTargetTile), int32_t(target->width()));
    const int32_t bottom = std::min(top + int32_t(kTargetTile), int32_t(target->height()));
    for (uint32_t b = 0; b < batchCount_; ++b) {
        const BinnedPrimitives& binned = batches_[b]->binned;
        uint32_t begin, end;
        binned.Bin(tx, ty, &begin, &end);
        if (begin < end && !(shortcuts_.twoColourPixels && target->KeepTileByPixel(uint32_t(tx), uint32_t(ty))))
            target->MaterialiseTile(uint32_t(tx), uint32_t(ty));
        for (uint32_t e = begin; e < end; ++e) {
            const uint32_t entry = binned.entries[e];
            if (entry & kFragmentEntry) {
                const BinnedFragment& f = binned.fragments[entry & ~kFragmentEntry];
                const QueuedDraw& d = draws_[f.draw];
                const uint32_t mask = KeptSamples(d.pixels().pattern, f.covered);
                if (mask != 0) d.pixels().PutFragment(d.setup().merge, f.x, f.y, mask, target);
                continue;
            }
            const BinnedTriangle& bt = binned.triangles[entry];
            const QueuedDraw& d = draws_[bt.draw];
            auto vertex = [&](uint32_t i) { return i == kNoVertex ? nullptr : &binned.vertices[i]; };
            const SetupTriangle t = MakeSetupTriangle({bt.x[0], bt.x[1], bt.x[2]}, {bt.y[0], bt.y[1], bt.y[2]},
                                                      {vertex(bt.v[0]), vertex(bt.v[1]), vertex(bt.v[2])},
                                                      vertex(bt.flat), bt.area2);
            const RasterConfig& config = d.setup().raster;
            d.pixels().draw(d.setup(), d.pixels(), t, std::max(config.left, left), std::max(config.top, top),
                            std::min(config.right, right), std::min(config.bottom, bottom), target);
        }
    }
}

void FastPath::StartWork() { work_.assign(pool_.Threads(), ThreadWork{}); }

uint64_t FastPath::TaskStart(uint32_t thread) {
    const uint64_t last = work_[thread].last;
    return last != 0 ? last : Now();
}

uint64_t FastPath::TaskEnd(uint32_t thread) { return work_[thread].last = Now(); }

FastPath::ThreadWork FastPath::AddWork() {
    ThreadWork sum;
    for (const ThreadWork& w : work_) {
        sum.frontEnd += w.frontEnd;
        sum.tiles += w.tiles;
        sum.resolve += w.resolve;
    }
    times_.frontEnd.work += sum.frontEnd;
    times_.tiles.work += sum.tiles;
    times_.resolve.work += sum.resolve;
    return sum;
}

void FastPath::Resolve(const RenderTarget& target, display::Image* image) {
    pool_.Resize(ThreadCount());
    PrepareImage(target, image);
    StartWork();
    const uint64_t start = Now();
    pool_.Run(target.tilesX() * target.tilesY(), [&](uint32_t i, uint32_t thread) {
        const uint64_t begin = TaskStart(thread);
        ResolveTile(target, i % target.tilesX(), i / target.tilesX(), image);
        work_[thread].resolve += TaskEnd(thread) - begin;
    });
    times_.resolve.wall += Now() - start;
    ++times_.resolves;
    AddWork();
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
    while (scratch_.size() < pool_.Threads()) scratch_.push_back(std::make_unique<WorkerScratch>());
    tilesX_ = int32_t((target->width() + kTargetTile - 1) / kTargetTile);
    tilesY_ = int32_t((target->height() + kTargetTile - 1) / kTargetTile);

    StartWork();
    const uint64_t start = Now();
    FormBatches();
    // Every worker's scratch is made large enough for any segment of this flush,
    // whichever thread takes it, so that a warm frame allocates nothing.
    uint32_t most = 0, mostSegments = 0;
    for (const Segment& seg : segments_)
        most = std::max(most, FrontEndRunVertices(draws_[seg.draw].type, seg.first, seg.end));
    for (uint32_t b = 0; b < batchCount_; ++b)
        mostSegments = std::max(mostSegments, batches_[b]->endSegment - batches_[b]->firstSegment);
    for (const std::unique_ptr<WorkerScratch>& w : scratch_) {
        w->frontEnd.Reserve(most);
        w->inputs.segments.reserve(mostSegments);
    }
    pool_.Run(batchCount_, [&](uint32_t b, uint32_t thread) {
        const uint64_t begin = TaskStart(thread);
        RunBatch(*batches_[b], *scratch_[thread]);
        work_[thread].frontEnd += TaskEnd(thread) - begin;
    }, ThreadPool::Next::Soon);
    const uint64_t binned = Now();
    times_.frontEnd.wall += binned - start;
    // A thread's wait between the passes is neither pass's work.
    for (ThreadWork& w : work_) w.last = 0;

    TileRect all{tilesX_, tilesY_, -1, -1};
    for (uint32_t b = 0; b < batchCount_; ++b) {
        const TileRect& u = batches_[b]->binned.touched;
        if (u.x0 > u.x1) continue;
        all.x0 = std::min(all.x0, u.x0);
        all.y0 = std::min(all.y0, u.y0);
        all.x1 = std::max(all.x1, u.x1);
        all.y1 = std::max(all.y1, u.y1);
    }
    if (image != nullptr) {
        const uint32_t w = target->tilesX();
        pool_.Run(w * target->tilesY(), [&](uint32_t i, uint32_t thread) {
            const int32_t tx = int32_t(i % w), ty = int32_t(i / w);
            const uint64_t begin = TaskStart(thread);
            if (tx >= all.x0 && tx <= all.x1 && ty >= all.y0 && ty <= all.y1) RunTile(tx, ty, target);
            const uint64_t drawn = Now();
            ResolveTile(*target, uint32_t(tx), uint32_t(ty), image);
            work_[thread].tiles += drawn - begin;
            work_[thread].resolve += TaskEnd(thread) - drawn;
        });
    } else if (all.x0 <= all.x1) {
        const uint32_t w = uint32_t(all.x1 - all.x0 + 1);
        const uint32_t tiles = w * uint32_t(all.y1 - all.y0 + 1);
        pool_.Run(tiles, [&](uint32_t i, uint32_t thread) {
            const uint64_t begin = TaskStart(thread);
            RunTile(all.x0 + int32_t(i % w), all.y0 + int32_t(i / w), target);
            work_[thread].tiles += TaskEnd(thread) - begin;
        });
    }
    const uint64_t wall = Now() - binned;
    const ThreadWork work = AddWork();
    if (image != nullptr) {
        // The wait for both, shared as the threads' time was.
        const uint64_t worked = work.tiles + work.resolve;
        const uint64_t tiles = worked == 0 ? 0 : uint64_t(double(wall) * double(work.tiles) / double(worked));
        times_.tiles.wall += tiles;
        times_.resolve.wall += wall - tiles;
        ++times_.resolves;
    } else {
        times_.tiles.wall += wall;
    }
    ++times_.flushes;
    ForgetDraws();
}

}  // namespace platform::d3d8::ref
