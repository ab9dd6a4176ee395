// The allocation functions of this test program. They count the calls made while
// counting is on, and fail the calls a test asks to fail as a system out of memory
// does: operator new throws std::bad_alloc and its nothrow forms return null.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tessary::testing {

void CountAllocations(bool on);
// The calls counted since the last CountAllocations(true).
uint64_t CountedAllocations();

// Allocations of at least `fromBytes` bytes fail while the object lives; with
// `poolThreadsOnly`, only those made on threads other than the one that made it.
class FailingAllocations {
public:
    explicit FailingAllocations(size_t fromBytes, bool poolThreadsOnly = false);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
    // How many allocations failed so far.
    static uint64_t Failed();
};

}  // namespace tessary::testing
