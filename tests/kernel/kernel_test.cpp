/*
 * Checks MulDiv's rounding and failure results, then the system clock functions against a clock
 * moved by hand.
 */
#include <gtest/gtest.h>

#include "platform/win/kernel.h"

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndRejectsZeroDivisor) {
    struct Case { int number, numerator, denominator, expected; };
    // 8 * 96 / 72 is 10.67 and gives 11; 3 / 2 gives 2. A zero divisor and a result beyond 32 bits
    // both give -1, which is also the true answer for -1 / 2.
    const Case cases[] = {
        {8, 96, 72, 11}, {8, 24, 72, 3}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {3, 1, 2, 2},
        {7, 0, 5, 0},    {5, 5, 0, -1},  {0x7fffffff, 2, 1, -1},     {-9, 96, -72, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
}

TEST(TestClock, DrivesTheKernelClocksAndSleep) {
    platform::TestClock clock;
    platform::SetClockSource(&clock);
    LARGE_INTEGER f{}, c{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 1000000);
    clock.Advance(1.5);
    ASSERT_TRUE(QueryPerformanceCounter(&c));
    EXPECT_EQ(c.QuadPart, 1500000);
    EXPECT_EQ(timeGetTime(), 1500u);
    Sleep(250);
    EXPECT_EQ(timeGetTime(), 1750u);
    clock.hasPerformanceCounter = false;
    EXPECT_FALSE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 0);
    // The clock is local, so it must be detached before it goes out of scope.
    platform::SetClockSource(nullptr);
    EXPECT_TRUE(QueryPerformanceFrequency(&f));
}

}  // namespace
