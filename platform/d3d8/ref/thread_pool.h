// A pool of threads for the reference device's fast path. Run() hands out tasks
// 0..count-1 to the pool's threads and the calling thread alike and returns when
// every task has run; tasks must not depend on which thread runs them or in which
// order.
//
// Each thread has a range of the tasks of its own, an equal share in order, and
// takes from the others' ranges when its own is done. A pass like the one before
// (the tiles of a frame like the last) so gives each thread the tasks it had, whose
// memory its cache still holds: with one counter for all, the tiles of a moving
// frame took 1.6 times as long on 15 threads, spread over the caches at random.
//
// Idle threads spin for a while, then sleep, each on a word of its own. How long
// they spin after a Run() follows the gaps the caller left between its Run()s of
// late: when those were short (frames drawn one after another) the threads spin
// through such a gap, else (frames paced by the display) they sleep almost at once.
// A Run() that says another follows at once (Next::Soon) keeps the threads spinning
// for it, so that the passes of one flush never pay for a wake-up between them.
//
// A Run() wakes the sleepers as a tree: the caller wakes two threads, and every
// thread that sees the new tasks wakes two more before it takes any, so the caller
// is back at its own tasks after two wake-ups and the wake-ups run in parallel.
// Only as many threads are woken as the tasks can keep busy.
//
// The pool works with the threads the system lets it start: when starting one
// fails (a process limit, no memory for its stack), it keeps those it has, down to
// none, and Run() hands the tasks to fewer threads or runs them all on the caller.
//
// A task that throws (an allocation that fails) on a pool thread does not end the
// process there: Run() waits for the other tasks, then throws the first such
// exception on the calling thread, as the task would have run on it alone.
//
// One thread at a time may call Run() and Resize().
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::d3d8::ref {

class ThreadPool {
public:
    // Starts a thread running `body`, or throws std::system_error as std::thread's
    // constructor does when the system will not start one.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

    // What the caller does after a Run(): Idle when it may be a while before the
    // next, Soon when the next Run() follows at once.
    enum class Next { Idle, Soon };

    ThreadPool();
    // A pool that starts its threads with `starter` (tests make it fail).
    explicit ThreadPool(ThreadStarter starter);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Makes the pool `threads` threads strong, the caller of Run() included, or as
    // strong as the threads it could start make it. Asked again for the same number,
    // it keeps what it has and does not try again.
    void Resize(uint32_t threads);
    uint32_t Threads() const { return uint32_t(workers_.size()) + 1; }

    // Calls f(task, thread) for every task in [0, count); `thread` is 0 for the
    // caller and 1..Threads()-1 for the pool's own threads.
    template <typename F>
    void Run(uint32_t count, F&& f, Next next = Next::Idle) {
        auto call = [](void* context, uint32_t task, uint32_t thread) { (*static_cast<F*>(context))(task, thread); };
        RunTasks(count, call, &f, next);
    }

private:
    using Trampoline = void (*)(void* context, uint32_t task, uint32_t thread);

    // The ticket says a Run() has begun: generation (bits 32..63) and task count
    // (0..15). Every thread has a range of the tasks in a word of its own:
    // generation (32..63), next task (16..31), end (0..15).
    static constexpr uint32_t kMaxTasks = 0xffff;

    struct alignas(64) Range {
        std::atomic<uint64_t> word{0};
    };

    // A pool thread's own words, on a cache line of its own.
    struct alignas(64) Worker {
        std::thread thread;
        // Raised to wake the thread; it sleeps on this word.
        std::atomic<uint32_t> wakes{0};
        // True while the thread sleeps or is about to.
        std::atomic<bool> asleep{false};
    };

    void RunTasks(uint32_t count, Trampoline fn, void* context, Next next);
    // Runs one task, keeping what it throws for the caller of Run().
    void RunTask(uint32_t task, uint32_t thread);
    void RunBatch(uint32_t count, Trampoline fn, void* context, Next next);
    // Takes the next task of `thread`'s own range, else one of another thread's.
    bool Claim(uint64_t generation, uint32_t thread, uint32_t* task);
    void Finish();
    void WorkerLoop(Worker& self, uint32_t index, uint64_t seen);
    void Stop();
    // Wakes the threads below `thread` in the wake-up tree (1..Threads()-1 are the
    // pool's threads, 0 the caller) that a batch of `count` tasks can keep busy.
    void WakeChildren(uint32_t thread, uint32_t count);
    void WakeWorker(Worker& w);
    // How long the threads spin after a Run() that said Next::Idle, from gaps_.
    std::chrono::nanoseconds IdleSpin() const;

    ThreadStarter starter_;
    std::vector<std::unique_ptr<Worker>> workers_;
    // One range a thread, the caller's first; as many as Threads().
    std::unique_ptr<Range[]> ranges_;
    // The strength last asked for, reached or not.
    uint32_t asked_ = 1;
    // The caller's own: the gaps between the last kGaps Run()s that said
    // Next::Idle and the Run() after each, and when the last Run() ended if it said
    // Next::Idle. A pool starts as if its gaps were long.
    static constexpr uint32_t kGaps = 4;
    std::array<std::chrono::nanoseconds, kGaps> gaps_;
    uint32_t gapAt_ = 0;
    bool idle_ = false;
    std::chrono::steady_clock::time_point idleSince_;
    uint64_t generation_ = 0;
    alignas(64) std::atomic<uint64_t> ticket_{0};
    // How long, in nanoseconds, threads spin for the Run() after the current one
    // before they sleep; written before the ticket, read after it.
    std::atomic<int64_t> spin_{0};
    // The current Run()'s work, written before the ticket.
    Trampoline fn_ = nullptr;
    void* context_ = nullptr;
    alignas(64) std::atomic<uint32_t> remaining_{0};
    // True while the caller sleeps on remaining_.
    std::atomic<bool> callerWaits_{false};
    std::atomic<bool> stopping_{false};
    // The first exception a task of the current Run() threw.
    std::mutex failureMutex_;
    std::exception_ptr failure_;
};

}  // namespace platform::d3d8::ref
