// A pool of threads for the reference device's fast path. Run() hands out tasks
// 0..count-1 to the pool's threads and the calling thread alike and returns when
// every task has run; tasks must not depend on which thread runs them or in which
// order. Idle threads spin briefly (draws follow each other closely), then sleep.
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

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::d3d8::ref {

class ThreadPool {
public:
    // Starts a thread running `body`, or throws std::system_error as std::thread's
    // constructor does when the system will not start one.
    using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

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
    void Run(uint32_t count, F&& f) {
        auto call = [](void* context, uint32_t task, uint32_t thread) { (*static_cast<F*>(context))(task, thread); };
        RunTasks(count, call, &f);
    }

private:
    using Trampoline = void (*)(void* context, uint32_t task, uint32_t thread);

    // Tasks are handed out through one word: generation (bits 32..63), task count
    // (16..31) and the next task (0..15).
    static constexpr uint32_t kMaxTasks = 0xffff;

    void RunTasks(uint32_t count, Trampoline fn, void* context);
    // Runs one task, keeping what it throws for the caller of Run().
    void RunTask(uint32_t task, uint32_t thread);
    void RunBatch(uint32_t count, Trampoline fn, void* context);
    bool Claim(uint64_t generation, uint32_t* task);
    void Finish();
    void WorkerLoop(uint32_t index, uint64_t seen);
    void Stop();
    // Wakes the sleeping threads after the ticket changed.
    void Wake();

    ThreadStarter starter_;
    std::vector<std::thread> workers_;
    // The strength last asked for, reached or not.
    uint32_t asked_ = 1;
    std::atomic<uint64_t> ticket_{0};
    std::atomic<uint32_t> remaining_{0};
    std::atomic<bool> stopping_{false};
    // Sleeping: threads wait for a new generation on `wake_`, the caller for the
    // last task on `done_`.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::atomic<uint32_t> sleepers_{0};
    std::atomic<bool> callerWaits_{false};
    uint64_t generation_ = 0;
    Trampoline fn_ = nullptr;
    void* context_ = nullptr;
    // The first exception a task of the current Run() threw; guarded by mutex_.
    std::exception_ptr failure_;
};

}  // namespace platform::d3d8::ref
