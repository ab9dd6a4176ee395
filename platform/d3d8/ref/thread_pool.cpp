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

// How long an idle thread looks for work before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(5);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Spins until `done()` holds or the spin time is up; true when it holds.
template <typename Done>
bool SpinUntil(Done done) {
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 1;; ++i) {
        if (done()) return true;
        Pause();
        if ((i & 63) == 0 && std::chrono::steady_clock::now() - start > kSpin) return false;
    }
}

std::thread StartThread(std::function<void()> body) { return std::thread(std::move(body)); }

}  // namespace

ThreadPool::ThreadPool() : starter_(StartThread) {}

ThreadPool::ThreadPool(ThreadStarter starter) : starter_(std::move(starter)) {}

ThreadPool::~ThreadPool() { Stop(); }

void ThreadPool::Stop() {
    stopping_.store(true, std::memory_order_release);
    // A change of the ticket wakes the sleepers, which then see the flag.
    ticket_.fetch_add(uint64_t(1) << 32);
    Wake();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    stopping_.store(false, std::memory_order_relaxed);
    generation_ = ticket_.load(std::memory_order_relaxed) >> 32;
}

void ThreadPool::Resize(uint32_t threads) {
    if (threads < 1) threads = 1;
    if (threads == asked_) return;
    asked_ = threads;
    if (threads == Threads()) return;
    Stop();
    // Threads start from the generation of now, whenever they get to run.
    const uint64_t start = ticket_.load() >> 32;
    try {
        // Room for every thread first: a started thread must never be let go unjoined.
        workers_.reserve(threads - 1);
    } catch (const std::bad_alloc&) {
        return;  // the caller runs every task
    }
    for (uint32_t i = 1; i < threads; ++i) {
        try {
            workers_.push_back(starter_([this, i, start] { WorkerLoop(i, start); }));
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
        std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
    }
    Finish();
}

bool ThreadPool::Claim(uint64_t generation, uint32_t* task) {
    uint64_t t = ticket_.load(std::memory_order_acquire);
    for (;;) {
        if ((t >> 32) != generation) return false;
        const uint32_t next = uint32_t(t & 0xffff), count = uint32_t((t >> 16) & 0xffff);
        if (next >= count) return false;
        if (ticket_.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
            *task = next;
            return true;
        }
    }
}

void ThreadPool::Wake() {
    if (sleepers_.load() == 0) return;
    // Taking the lock orders this wake-up after a sleeper's last look at the ticket.
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
}

void ThreadPool::Finish() {
    if (remaining_.fetch_sub(1) == 1 && callerWaits_.load()) {
        { std::lock_guard<std::mutex> lock(mutex_); }
        done_.notify_all();
    }
}

void ThreadPool::WorkerLoop(uint32_t index, uint64_t seen) {
    for (;;) {
        uint64_t t = ticket_.load(std::memory_order_acquire);
        if ((t >> 32) == seen) {
            if (!SpinUntil([&] { return (ticket_.load(std::memory_order_acquire) >> 32) != seen; })) {
                std::unique_lock<std::mutex> lock(mutex_);
                sleepers_.fetch_add(1);
                wake_.wait(lock, [&] { return (ticket_.load() >> 32) != seen; });
                sleepers_.fetch_sub(1);
            }
            continue;
        }
        if (stopping_.load(std::memory_order_acquire)) return;
        seen = t >> 32;
        uint32_t task;
        while (Claim(seen, &task)) RunTask(task, index);
    }
}

void ThreadPool::RunBatch(uint32_t count, Trampoline fn, void* context) {
    const uint64_t generation = ++generation_;
    fn_ = fn;
    context_ = context;
    remaining_.store(count, std::memory_order_relaxed);
    ticket_.store((generation << 32) | (uint64_t(count) << 16));
    Wake();
    uint32_t task;
    while (Claim(generation, &task)) RunTask(task, 0);
    if (!SpinUntil([&] { return remaining_.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock<std::mutex> lock(mutex_);
        callerWaits_.store(true);
        done_.wait(lock, [&] { return remaining_.load() == 0; });
        callerWaits_.store(false);
    }
    // Every task has finished, so nothing refers to the caller's work any more.
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::swap(failure, failure_);
    }
    if (failure) std::rethrow_exception(failure);
}

void ThreadPool::RunTasks(uint32_t count, Trampoline fn, void* context) {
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
        if (base == 0 && n == count) {
            RunBatch(n, fn, context);
        } else {
            Offset offset{fn, context, base};
            RunBatch(
                n,
                [](void* c, uint32_t task, uint32_t thread) {
                    auto* o = static_cast<Offset*>(c);
                    o->fn(o->context, o->base + task, thread);
                },
                &offset);
        }
    }
}

}  // namespace platform::d3d8::ref
