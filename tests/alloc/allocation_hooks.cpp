/*
 * Replaces the program's global operator new and delete, so requests pass through Allocate or
 * AllocateAligned before they reach the C heap. A request is counted first if counting is on, so
 * refused ones count too, and is then put to Fails. CountAllocations and FailingAllocations only
 * set the atomics that these functions read; those are process-wide, so a setting made on one
 * thread reaches allocations on others.
 */
#include "tests/alloc/allocation_hooks.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
// 0: nothing fails.
std::atomic<size_t> failFrom{0};
std::atomic<bool> failOnOtherThreadsOnly{false};
std::atomic<std::thread::id> faultThread{};
// Never reset: a test takes the value before and after and compares.
std::atomic<uint64_t> failed{0};

// With a threshold of 1, a zero-byte request still passes, since 0 < 1.
bool Fails(std::size_t size) {
    const size_t from = failFrom.load(std::memory_order_relaxed);
    if (from == 0 || size < from) return false;
    if (failOnOtherThreadsOnly.load(std::memory_order_relaxed) && std::this_thread::get_id() == faultThread.load())
        return false;
    failed.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void* Allocate(std::size_t size, bool nothrow) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (Fails(size)) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would abort here, so one byte is requested instead. A real
    // shortage ends the program rather than pass for a requested failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::abort();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (Fails(size)) throw std::bad_alloc();
    const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become 163 / 64 * 64
    // = 128.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    std::abort();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, false); }
void* operator new[](std::size_t size) { return Allocate(size, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Memory from malloc and aligned_alloc alike goes back through free, so size and alignment are
// ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace tessary::testing {

void CountAllocations(bool on) {
    if (on) allocations.store(0);
    counting.store(on);
}

uint64_t CountedAllocations() { return allocations.load(); }

FailingAllocations::FailingAllocations(size_t fromBytes, bool poolThreadsOnly) {
    faultThread.store(std::this_thread::get_id());
    failOnOtherThreadsOnly.store(poolThreadsOnly);
    // Stored last because a nonzero value arms Fails; earlier, another thread's request could be
    // judged by the previous object's thread and flag.
    failFrom.store(fromBytes);
}

// Zero disarms outright, without restoring an enclosing object's threshold.
FailingAllocations::~FailingAllocations() { failFrom.store(0); }

uint64_t FailingAllocations::Failed() { return failed.load(); }

}  // namespace tessary::testing
