// The reference device's thread pool when the system will not start all its
// threads, and when a task throws on one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/d3d8/ref/thread_pool.h"

namespace {

using platform::d3d8::ref::ThreadPool;

// Starts `allowed` threads, then fails as std::thread does at a process limit.
struct LimitedStarter {
    uint32_t allowed = 0;
    uint32_t calls = 0;
    ThreadPool::ThreadStarter Starter() {
        return [this](std::function<void()> body) {
            ++calls;
            if (allowed == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            --allowed;
            return std::thread(std::move(body));
        };
    }
};

// Runs `count` tasks and checks each ran once, on a thread the pool has.
void ExpectEveryTaskOnce(ThreadPool& pool, uint32_t count) {
    std::vector<std::atomic<uint32_t>> runs(count);
    std::atomic<bool> threadInRange{true};
    const uint32_t threads = pool.Threads();
    pool.Run(count, [&](uint32_t task, uint32_t thread) {
        runs[task].fetch_add(1);
        if (thread >= threads) threadInRange.store(false);
    });
    for (uint32_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1u) << "task " << i;
    EXPECT_TRUE(threadInRange.load());
}

TEST(ThreadPool, WorksWithTheThreadsItCouldStart) {
    struct Case {
        uint32_t asked, startable, strength;
    };
    for (const Case c : {Case{8, 8, 8}, Case{8, 3, 4}, Case{8, 0, 1}, Case{1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << c.asked << " asked, " << c.startable << " startable");
        LimitedStarter limit{c.startable};
        ThreadPool pool(limit.Starter());
        pool.Resize(c.asked);
        EXPECT_EQ(pool.Threads(), c.strength);
        ExpectEveryTaskOnce(pool, 1000);
        ExpectEveryTaskOnce(pool, 70000);  // more tasks than one hand-out holds
    }
}

TEST(ThreadPool, AskedAgainKeepsWhatItHasWithoutTrying) {
    LimitedStarter limit{2};
    ThreadPool pool(limit.Starter());
    pool.Resize(8);
    const uint32_t calls = limit.calls;
    pool.Resize(8);  // every flush asks for the same strength
    EXPECT_EQ(limit.calls, calls) << "a pool asked again for what it could not reach tries again";
    EXPECT_EQ(pool.Threads(), 3u);
    limit.allowed = 1;
    pool.Resize(2);  // a new strength is tried
    EXPECT_EQ(pool.Threads(), 2u);
    ExpectEveryTaskOnce(pool, 100);
}

// Idle threads sleep after a moment and a Run() must wake them, in a tree, as many
// as its tasks can keep busy. Each task here waits until every one has started, so
// a Run() of as many tasks as threads ends only when every thread took one: a
// thread left asleep shows as a task that never started. The pauses between the
// runs fall before, around and after the moment the threads go to sleep, so that
// runs start while threads are spinning, going to sleep and asleep.
TEST(ThreadPool, EveryThreadWakesForTheTasksThatNeedIt) {
    for (const uint32_t strength : {2u, 3u, 8u, 15u}) {
        SCOPED_TRACE(testing::Message() << strength << " threads");
        ThreadPool pool;
        pool.Resize(strength);
        ASSERT_EQ(pool.Threads(), strength);
        for (uint32_t round = 0; round < 60; ++round) {
            std::this_thread::sleep_for(std::chrono::microseconds((round % 6) * (round % 6) * 40));
            const uint32_t tasks = 2 + round % (strength - 1);  // 2..strength
            std::atomic<uint32_t> started{0};
            std::atomic<bool> allStarted{true};
            pool.Run(tasks, [&](uint32_t, uint32_t) {
                started.fetch_add(1);
                // A minute: under a loaded machine a thread may take long to be scheduled.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (started.load() < tasks) {
                    if (std::chrono::steady_clock::now() > until) {
                        allStarted.store(false);
                        return;
                    }
                    std::this_thread::yield();
                }
            }, round % 2 == 0 ? ThreadPool::Next::Idle : ThreadPool::Next::Soon);
            ASSERT_TRUE(allStarted.load()) << "round " << round << ": a thread was not woken for " << tasks
                                           << " tasks";
        }
    }
}

TEST(ThreadPool, ATaskThrowingOnAPoolThreadThrowsOnTheCaller) {
    ThreadPool pool;
    pool.Resize(4);
    ASSERT_EQ(pool.Threads(), 4u);
    // Tasks on the pool's own threads fail; the caller's succeed. Each task takes a
    // moment, so that the pool's threads take some of them.
    std::atomic<uint32_t> finished{0};
    bool thrown = false;
    try {
        pool.Run(64, [&](uint32_t, uint32_t thread) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (thread != 0) throw std::bad_alloc();
            finished.fetch_add(1);
        });
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown) << "no task of a pool thread failed, or its failure was lost";
    EXPECT_LT(finished.load(), 64u);
    // The pool goes on working.
    ExpectEveryTaskOnce(pool, 1000);
}

}  // namespace
