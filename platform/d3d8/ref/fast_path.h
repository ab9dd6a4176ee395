// The fast path of the pipeline: the same stages as RunDraw's scalar path, giving
// the same bytes, organised for speed.
//
// Draws are queued, then flushed together in two phases over a pool of threads:
//  1. The front end, over batches of consecutive primitives (a batch may span
//     draws; a large draw spans batches), a segment of one draw at a time
//     (segment_front_end.h): vertex positions, outcodes and snapping for whole runs
//     of vertices, primitive assembly, early rejection, clipping and setup. Each
//     surviving triangle is kept with copies of the vertex values the pixels read,
//     so nothing it needs lives in memory that later work reuses, and is binned to
//     the screen tiles its pixels may touch (binned_primitives.h).
//  2. Rasterization and pixels, over the target's tiles (render_target.h): each tile
//     takes the triangles binned to it batch by batch, in submission order, so every
//     pixel sees the same operations in the same order as on the scalar path.
//
// The caller keeps the vertex data and the textures a queued draw reads unchanged
// until it flushes.
//
// A frame drawn again as it was costs no front end: a batch whose segments have the
// same front-end inputs (front_end_inputs.h: among them the name of the vertex
// bytes, Draw's `content`) as that batch at the flush before keeps what it binned
// then. Its primitives are a function of those inputs alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8/ref/draw_times.h"
#include "platform/d3d8/ref/front_end_inputs.h"
#include "platform/d3d8/ref/off_screen.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/shortcuts.h"
#include "platform/display/display.h"
#include "platform/d3d8/ref/thread_pool.h"

namespace platform::d3d8::ref {

class FastPath {
public:
    FastPath();
    ~FastPath();
    FastPath(const FastPath&) = delete;
    FastPath& operator=(const FastPath&) = delete;

    // Queues `primitiveCount` triangles of `type` from `vertices` (as RunDraw).
    // A nonzero `content` promises that a later draw given the same value and
    // address reads the same bytes; 0 promises nothing. A nonzero `setupSerial`
    // promises that a later draw given the same value has a setup that differs in
    // its transform alone (SetupCache), so that the pixel path chosen for one
    // serves the other, and a run of such draws that read the same texture copies
    // is queued with one copy of the setup; 0 promises nothing.
    void Draw(const DrawSetup& setup, D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* vertices,
              uint32_t stride, uint64_t content = 0, uint64_t setupSerial = 0);
    // Draws everything queued into `target` and empties the queue.
    void Flush(RenderTarget* target);
    // ResolveTarget (resolve.h), its tiles spread over the threads.
    void Resolve(const RenderTarget& target, display::Image* image);
    // Flush, then Resolve, as one pass over the tiles: each tile is resolved as soon
    // as it is drawn, while its samples are still in the cache, instead of all of
    // them being read back from memory afterwards.
    void FlushAndResolve(RenderTarget* target, display::Image* image);
    // Empties the queue without drawing.
    void Discard();
    bool Empty() const;
    // True when so much is queued that it had better be drawn.
    bool Full() const;
    // The shortcuts the next draws take (shortcuts.h); the queue must be empty.
    // Nothing kept from earlier flushes is used again.
    void SetShortcuts(const Shortcuts& shortcuts);
    // Where the time of the flushes and resolves so far went.
    const DrawTimes& Times() const { return times_; }

private:
    struct SharedSetup;
    struct QueuedDraw;
    struct Segment;
    struct Batch;
    struct WorkerScratch;
    struct ThreadWork;

    SharedSetup& AddShared(const DrawSetup& setup);
    // Empties the queue.
    void ForgetDraws();
    void FormBatches();
    bool DescribeBatch(const Batch& batch, BatchInputs* inputs) const;
    void RunBatch(Batch& batch, WorkerScratch& scratch);
    void RunTile(int32_t tx, int32_t ty, RenderTarget* target) const;
    // Flush's work; with an image, every tile of the target is resolved into it
    // after its triangles are drawn.
    void DrawQueued(RenderTarget* target, display::Image* image);
    // Zeroes the threads' task times before a pass; adds them to times_ after it
    // and gives their sums.
    void StartWork();
    ThreadWork AddWork();
    // When a task of `thread` starts, and the clock when it ends.
    uint64_t TaskStart(uint32_t thread);
    uint64_t TaskEnd(uint32_t thread);

    // Draws of fewer primitives are queued without looking at their box
    // (off_screen.h): a box worked out anew reads every vertex once, about a third of
    // what the front end spends on them, and small draws are mostly the overlay's and
    // the probe's few large triangles, which are on the screen.
    static constexpr uint32_t kOffScreenMinPrimitives = 64;
    // The box of a run of vertices is worked out at its fourth draw in a row: it
    // costs about a tenth of a three-square frame of the probe, which draws its run
    // twice and has no tile off the screen, and the tiled mode draws its run a hundred
    // times and more.
    static constexpr uint32_t kOffScreenDrawsBeforeBox = 4;
    // A fullscreen frame of the probe at grid 32 queues about four million
    // primitives in about four thousand draws (some two thousand tiles of 2,048
    // triangles, each with its texture quad): the bounds are four and sixteen times
    // that, so that a frame is drawn in one flush, and keep the queue's draws under
    // about 11 MB.
    static constexpr uint64_t kMaxQueuedPrimitives = uint64_t(1) << 24;
    static constexpr size_t kMaxQueuedDraws = 1 << 16;

    std::vector<QueuedDraw> draws_;
    // The setups the queued draws share, the first sharedCount_ in use; the last of
    // them is that of the nonzero setup serial sharedSerial_, kept from one flush to
    // the next so that its pixel path is chosen once.
    std::vector<std::unique_ptr<SharedSetup>> shared_;
    size_t sharedCount_ = 0;
    uint64_t sharedSerial_ = 0;
    uint64_t queuedPrimitives_ = 0;
    std::vector<Segment> segments_;
    std::vector<std::unique_ptr<Batch>> batches_;
    uint32_t batchCount_ = 0;
    std::vector<std::unique_ptr<WorkerScratch>> scratch_;
    ThreadPool pool_;
    // The tiles of the target being flushed.
    int32_t tilesX_ = 0, tilesY_ = 0;
    Shortcuts shortcuts_;
    // The box of the positions last looked at, and the vertices it was worked out from.
    struct BoxKey {
        uint64_t content = 0;
        const uint8_t* data = nullptr;
        uint32_t stride = 0, count = 0;
        bool operator==(const BoxKey&) const = default;
    };
    BoxKey boxKey_;
    uint32_t boxDraws_ = 0;  // draws of boxKey_ in a row
    PositionBox box_;
    DrawTimes times_;
    std::vector<ThreadWork> work_;  // one per thread of the pool
};

}  // namespace platform::d3d8::ref
