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

// The floor of the quotient, for numerators of either sign, and the walk that steps
// it from row to row: after any number of rows it is the quotient worked out anew.
TEST(RowQuotient, WalkedDownTheRowsStaysTheFloorOfTheQuotient) {
    using platform::d3d8::ref::tile_rasterizer_detail::EdgeWalk;
    using platform::d3d8::ref::tile_rasterizer_detail::FloorQuotient;
    auto Floor = [](int64_t n, int64_t d) { return n / d - (n % d != 0 && n < 0); };
    for (const int64_t n : {int64_t(-7), int64_t(-6), int64_t(-1), int64_t(0), int64_t(5), int64_t(-(int64_t(1) << 53))})
        EXPECT_EQ(FloorQuotient(n, 3), Floor(n, 3)) << n;
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        // Edge steps and row steps as the rasterizer meets them: multiples of 256
        // snapped units, of either sign, from tiny triangles to the largest.
        const int64_t d = 256 * (1 + int64_t(rng() >> (24 + rng() % 40)));
        const int64_t perRow = 256 * (int64_t(rng() >> (24 + rng() % 40)) - int64_t(rng() >> (24 + rng() % 40)));
        int64_t n = int64_t(rng() >> (20 + rng() % 40)) - int64_t(rng() >> (20 + rng() % 40));
        EdgeWalk walk;
        walk.Start(n, d, perRow);
        for (int row = 0; row < 40; ++row, n += perRow, walk.Step())
            ASSERT_EQ(walk.q, Floor(n, d)) << n << " / " << d << " at row " << row << ", " << perRow << " a row";
    }
}

}  // namespace
}  // namespace reftest
