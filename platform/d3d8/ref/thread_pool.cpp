#include "platform/d3d8/ref/thread_pool.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <system_error>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace platform::d3d8::ref {
namespace {

// How long an idle thread looks for work before it sleeps when the caller's gaps
// between Run()s have been long of late.
constexpr std::chrono::nanoseconds kSpin = std::chrono::microseconds(5);
// The longest gap between Run()s the threads spin through. A sleeping thread here
// runs again 30 to 110 us after it is woken, later the deeper in the wake-up tree,
// so a frame whose threads all slept starts about 100 us late; spinning through a
// gap costs each thread the gap. Frames drawn one after another leave 30 to 200 us
// of the application's work between the last pass of one and the first of the
// next (bench/probe_frames.cpp, app_ms); frames paced by a 60 Hz display leave
// 16 ms, where the threads sleep at once. Measured on 15 threads, moving frames of
// the window: 1.05 to 1.4 times as fast as with a spin of 5 us always, and the same
// within 5 % as with 200 us always, for the same processor time a frame
// (process_cpu_ms), which paced frames do not spend.
constexpr std::chrono::nanoseconds kLongestSpin = std::chrono::microseconds(500);
// How long the threads wait spinning for the Run() that a Run() said follows at
// once; a bound, so that a caller that does not come back costs no more than this.
constexpr std::chrono::nanoseconds kSpinSoon = std::chrono::milliseconds(2);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// How long a spinning thread keeps the processor before it lets other runnable
// threads have it between its looks: on a machine with more threads to run than
// processors, a spinning thread would otherwise hold back the work it waits for.
// Three probes at once on 15 threads each, on 15 processors, moving frames: with
// the yield 1.6 to 1.7 times as fast as without; alone on the machine, the same
// within 4 %.
constexpr std::chrono::nanoseconds kYieldAfter = std::chrono::microseconds(20);

// Spins until `done()` holds or `spin` is up; true when it holds.
template <typename Done>
bool SpinUntil(std::chrono::nanoseconds spin, Done done) {
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 1;; ++i) {
        if (done()) return true;
        Pause();
        if ((i & 63) != 0) continue;
        const auto spent = std::chrono::steady_clock::now() - start;
        if (spent > spin) return false;
        if (spent > kYieldAfter) std::this_thread::yield();
    }
}

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

uint64_t GenerationOf(uint64_t ticket) { return ticket >> 32; }

}  // namespace

ThreadPool::ThreadPool() : ThreadPool(StartThread) {}

ThreadPool::ThreadPool(ThreadStarter starter) : starter_(std::move(starter)) { gaps_.fill(std::chrono::seconds(1)); }

std::chrono::nanoseconds ThreadPool::IdleSpin() const {
    const std::chrono::nanoseconds longest = *std::max_element(gaps_.begin(), gaps_.end());
    // Half as long again as the longest gap, so that one a little longer still finds
    // the threads awake.
    if (longest > kLongestSpin) return kSpin;
    return std::min(longest + longest / 2, kLongestSpin);
}

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::Stop() {
    stopping_.store(true);
    // A change of the ticket ends the threads' waits, and they then see the flag.
    ticket_.fetch_add(uint64_t(1) << 32);
    for (const std::unique_ptr<Worker>& w : workers_) WakeWorker(*w);
    for (const std::unique_ptr<Worker>& w : workers_) w->thread.join();
    workers_.clear();
    stopping_.store(false);
    generation_ = GenerationOf(ticket_.load());
}

void ThreadPool::Resize(uint32_t threads) {
    if (threads < 1) threads = 1;
    if (threads == asked_) return;
    asked_ = threads;
    if (threads == Threads()) return;
    Stop();
    // Threads start from the generation of now, whenever they get to run.
    const uint64_t start = GenerationOf(ticket_.load());
    try {
        // Room for every thread first: a started thread must never be let go unjoined.
        workers_.reserve(threads - 1);
        ranges_ = std::make_unique<Range[]>(threads);
    } catch (const std::bad_alloc&) {
        return;  // the caller runs every task
    }
    for (uint32_t i = 1; i < threads; ++i) {
        try {
            auto w = std::make_unique<Worker>();
            Worker* self = w.get();
            w->thread = starter_([this, self, i, start] { WorkerLoop(*self, i, start); });
            workers_.push_back(std::move(w));
        } catch (const std::system_error&) {
            return;  // the threads started so far do the work
        } catch (const std::bad_alloc&) {
            return;
        }
    }
}

void ThreadPool::RunTask(uint32_t task, uint32_t thread) {
    try {
        fn_(context_, task, thread);
    } catch (...) {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (!failure_) failure_ = std::current_exception();
    }
    Finish();
}

bool ThreadPool::Claim(uint64_t generation, uint32_t thread, uint32_t* task) {
    const uint32_t threads = Threads();
    for (uint32_t i = 0; i < threads; ++i) {
        Range& range = ranges_[(thread + i) % threads];
        uint64_t w = range.word.load();
        for (;;) {
            // A range of another generation: this thread looks at a Run() that has ended.
            if (GenerationOf(w) != generation) return false;
            const uint32_t next = uint32_t((w >> 16) & 0xffff), end = uint32_t(w & 0xffff);
            if (next >= end) break;
            if (range.word.compare_exchange_weak(w, w + (uint64_t(1) << 16))) {
                *task = next;
                return true;
            }
        }
    }
    return false;
}

// A sleeper sets `asleep` and then looks at the ticket once more; a waker changes
// the ticket and then looks at `asleep`. Both in sequentially consistent order, so
// either the sleeper sees the new ticket or its waker sees it asleep.
void ThreadPool::WakeWorker(Worker& w) {
    if (!w.asleep.load()) return;
    w.wakes.fetch_add(1);
    w.wakes.notify_one();
}

void ThreadPool::WakeChildren(uint32_t thread, uint32_t count) {
    const uint32_t threads = Threads();
    for (uint32_t child = 2 * thread + 1; child <= 2 * thread + 2; ++child)
        if (child < threads && child < count) WakeWorker(*workers_[child - 1]);
}

void ThreadPool::Finish() {
    if (remaining_.fetch_sub(1) == 1 && callerWaits_.load()) remaining_.notify_one();
}

void ThreadPool::WorkerLoop(Worker& self, uint32_t index, uint64_t seen) {
    for (;;) {
        const uint64_t t = ticket_.load();
        if (GenerationOf(t) == seen) {
            const std::chrono::nanoseconds spin(spin_.load(std::memory_order_relaxed));
            if (!SpinUntil(spin, [&] { return GenerationOf(ticket_.load()) != seen; })) {
                const uint32_t wakes = self.wakes.load();
                self.asleep.store(true);
                if (GenerationOf(ticket_.load()) == seen) self.wakes.wait(wakes);
                self.asleep.store(false);
            }
            continue;
        }
        if (stopping_.load()) return;
        seen = GenerationOf(t);
        WakeChildren(index, uint32_t(t & 0xffff));
        uint32_t task;
        while (Claim(seen, index, &task)) RunTask(task, index);
    }
}

void ThreadPool::RunBatch(uint32_t count, Trampoline fn, void* context, Next next) {
    if (idle_) gaps_[gapAt_++ % kGaps] = std::chrono::steady_clock::now() - idleSince_;
    const uint64_t generation = ++generation_;
    fn_ = fn;
    context_ = context;
    remaining_.store(count, std::memory_order_relaxed);
    spin_.store((next == Next::Soon ? kSpinSoon : IdleSpin()).count(), std::memory_order_relaxed);
    // Each thread's range: one task each while there are fewer tasks than threads,
    // else an equal share in order, so that a frame like the last gives each thread
    // the tasks it had, whose memory its cache still holds.
    const uint32_t threads = Threads();
    for (uint32_t k = 0; k < threads; ++k) {
        const uint32_t begin = count <= threads ? std::min(k, count) : uint32_t(uint64_t(k) * count / threads);
        const uint32_t end = count <= threads ? std::min(k + 1, count) : uint32_t(uint64_t(k + 1) * count / threads);
        ranges_[k].word.store((generation << 32) | (uint64_t(begin) << 16) | end, std::memory_order_relaxed);
    }
    ticket_.store((generation << 32) | count);
    WakeChildren(0, count);
    uint32_t task;
    while (Claim(generation, 0, &task)) RunTask(task, 0);
    // The other tasks are running: waking the caller would cost as much as a thread's
    // wake-up, so it spins as long as the threads would through a short gap.
    if (!SpinUntil(kLongestSpin, [&] { return remaining_.load() == 0; })) {
        callerWaits_.store(true);
        for (uint32_t r; (r = remaining_.load()) != 0;) remaining_.wait(r);
        callerWaits_.store(false);
    }
    idle_ = next == Next::Idle;
    if (idle_) idleSince_ = std::chrono::steady_clock::now();
    // Every task has finished, so nothing refers to the caller's work any more.
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        std::swap(failure, failure_);
    }
    if (failure) std::rethrow_exception(failure);
}

void ThreadPool::RunTasks(uint32_t count, Trampoline fn, void* context, Next next) {
    if (workers_.empty() || count <= 1) {
        for (uint32_t task = 0; task < count; ++task) fn(context, task, 0);
        return;
    }
    // Task numbers go through the ticket's 16 bits, so long runs go in pieces.
    struct Offset {
        Trampoline fn;
        void* context;
        uint32_t base;
    };
    for (uint32_t base = 0; base < count; base += kMaxTasks) {
        const uint32_t n = std::min(kMaxTasks, count - base);
        const Next after = base + n < count ? Next::Soon : next;
        if (base == 0 && n == count) {
            RunBatch(n, fn, context, after);
        } else {
            Offset offset{fn, context, base};
            RunBatch(
                n,
                [](void* c, uint32_t task, uint32_t thread) {
                    auto* o = static_cast<Offset*>(c);
                    o->fn(o->context, o->base + task, thread);
                },
                &offset, after);
        }
    }
}

}  // namespace platform::d3d8::ref
