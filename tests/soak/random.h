// A small seeded generator (splitmix64) with its own range reduction, so that a seed
// picks the same sequence on every standard library.
#pragma once

#include <cstdint>

namespace soak {

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; 0 when n is 0.
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
    // lo .. hi inclusive.
    int32_t Between(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Below(static_cast<uint32_t>(hi - lo + 1))); }
    // True `perMille` times in a thousand.
    bool Chance(uint32_t perMille) { return Below(1000) < perMille; }

private:
    uint64_t state_;
};

}  // namespace soak
