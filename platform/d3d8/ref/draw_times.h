// Where the fast path's time goes, summed since the device was made, in
// nanoseconds of the monotonic clock. For each stage it keeps the wall time the
// calling (application) thread spent waiting for the stage's passes over the
// threads, and the time the threads spent in the stage's tasks together. The clock
// is read per pass, once per task (a batch of the front end, a screen tile; a
// thread's next task starts when its last one ended) and once more between a tile's
// drawing and its resolve, never per triangle or pixel.
//
// A flush that resolves draws each tile and then resolves it in one pass; the
// caller waits for both at once, and its wait is shared between the tiles and the
// resolve as the threads' time in that pass was.
//
// A frame's application time is what is left of its wall time outside the passes:
// the API calls, the device's setup of each draw and the copies of what the draws
// read. The front end includes the vertices' positions, which the fast path works
// out on the threads. The scalar path keeps no times.
#pragma once

#include <cstdint>

namespace platform::d3d8::ref {

struct StageTime {
    uint64_t wall = 0;  // as the caller waited for it
    uint64_t work = 0;  // in its tasks, summed over the threads
};

struct DrawTimes {
    uint64_t flushes = 0;   // flushes of queued draws, the resolving ones included
    uint64_t resolves = 0;  // resolves of the back buffer into a picture
    StageTime frontEnd;     // vertex positions, rejection, clipping, setup and binning
    StageTime tiles;        // rasterization and pixels
    StageTime resolve;      // the resolve into the picture
};

}  // namespace platform::d3d8::ref
