// The rasterizer's division of a row's edge values by an edge's step, done on
// doubles where they are exact: it must give the integer quotient everywhere,
// around exact multiples, at the largest values the double route takes and
// beyond them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "platform/d3d8/ref/tile_rasterizer.h"

namespace reftest {
namespace {

using platform::d3d8::ref::tile_rasterizer_detail::Quotient;

TEST(RowQuotient, IsTheIntegerQuotient) {
    constexpr int64_t kTop = int64_t(1) << 52;
    struct Case {
        int64_t n, d;
    };
    const Case cases[] = {
        {0, 1},        {0, 7},           {1, 1},           {6, 7},           {7, 7},
        {8, 7},        {kTop - 1, 1},    {kTop - 1, 3},    {kTop - 1, kTop - 1}, {kTop - 2, kTop - 1},
        {kTop, 3},     {kTop + 1, 2},    {kTop * 4 + 5, 9}, {INT64_MAX, 1},   {INT64_MAX, kTop},
        {kTop - 3, 2}, {(kTop - 1) / 3 * 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(Quotient(c.n, c.d), c.n / c.d) << c.n << " / " << c.d;

    std::mt19937_64 rng(3);
    for (int i = 0; i < 200000; ++i) {
        // Divisors of every size, and numerators at, just below and just above their multiples.
        const int64_t d = 1 + int64_t(rng() >> (12 + rng() % 52));
        const int64_t q = int64_t(rng() >> (12 + rng() % 52)) % (kTop / d + 2);
        const int64_t n = q * d + int64_t(rng() % 3) - 1;
        if (n < 0) continue;
        ASSERT_EQ(Quotient(n, d), n / d) << n << " / " << d;
    }
}

}  // namespace
}  // namespace reftest
