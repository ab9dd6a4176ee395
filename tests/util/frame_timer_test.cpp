#include <gtest/gtest.h>

#include "platform/win/kernel.h"
#include "util/frame_timer.h"

namespace {

// Each test starts a fresh run of the clock on a test clock that begins at 10 s,
// so that no reading is ever the "running" marker 0.
class FrameTimerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        clock.hasPerformanceCounter = GetParam();
        clock.ticksPerSecond = 1000000;
        clock.Advance(10.0);
        platform::SetClockSource(&clock);
        ResetFrameTimer();
    }
    void TearDown() override {
        ResetFrameTimer();
        platform::SetClockSource(nullptr);
    }
    bool CounterSource() const { return GetParam(); }

    platform::TestClock clock;
};

TEST_P(FrameTimerTest, FirstCallChoosesTheSourceAndAbsoluteIsLiveAtOnce) {
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 10.0f);
    clock.Advance(0.25);
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 10.25f);
}

TEST_P(FrameTimerTest, ElapsedCountsFromTheStartAndFromEachReading) {
    EXPECT_FLOAT_EQ(FrameTimer(ClockStart), 0.0f);
    clock.Advance(0.5);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.5f);
    clock.Advance(0.125);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.125f);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.0f);  // no time has passed
}

TEST_P(FrameTimerTest, StoppedClockReportsNoElapsedTimeOnceTheStopIsCounted) {
    FrameTimer(ClockStart);
    clock.Advance(0.25);
    FrameTimer(ClockElapsed);
    clock.Advance(0.5);
    EXPECT_FLOAT_EQ(FrameTimer(ClockStop), 0.0f);
    clock.Advance(1.0);
    // The counter source counts the time up to the stop as read by the stop itself;
    // the millisecond source still reports it on the first reading after the stop.
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), CounterSource() ? 0.0f : 0.5f);
    clock.Advance(1.0);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.0f);
    // Absolute time goes on while the clock stands.
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 12.75f);
}

TEST_P(FrameTimerTest, RestartCountsOnlyFromTheStart) {
    FrameTimer(ClockStart);
    clock.Advance(0.5);
    FrameTimer(ClockStop);
    clock.Advance(2.0);
    FrameTimer(ClockStart);
    clock.Advance(0.25);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.25f);
}

TEST_P(FrameTimerTest, SecondStopKeepsTheFirstStopTime) {
    FrameTimer(ClockStart);
    clock.Advance(0.5);
    FrameTimer(ClockElapsed);
    FrameTimer(ClockStop);
    clock.Advance(1.0);
    FrameTimer(ClockStop);
    clock.Advance(1.0);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.0f);
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 0.0f);
}

TEST_P(FrameTimerTest, UnknownCommandsReturnMinusOneAndChangeNothing) {
    FrameTimer(ClockStart);
    clock.Advance(0.5);
    for (int command : {0, 3, 5, 7, -1, 100}) {
        EXPECT_FLOAT_EQ(FrameTimer(static_cast<ClockCommand>(command)), -1.0f) << command;
        clock.Advance(0.125);
    }
    // Neither a stop nor an elapsed reading was recorded by the unknown commands.
    EXPECT_FLOAT_EQ(FrameTimer(ClockElapsed), 1.25f);
}

INSTANTIATE_TEST_SUITE_P(Sources, FrameTimerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("PerformanceCounter") : std::string("Milliseconds");
                         });

TEST(FrameTimerSource, ChoiceHoldsForTheRestOfTheRun) {
    platform::TestClock clock;
    clock.hasPerformanceCounter = false;
    clock.milliseconds = 5000;
    clock.counter = 123456789;
    platform::SetClockSource(&clock);
    ResetFrameTimer();
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 5.0f);
    clock.hasPerformanceCounter = true;  // a counter appearing later is not looked at
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 5.0f);
    ResetFrameTimer();
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 123.456789f);
    ResetFrameTimer();
    platform::SetClockSource(nullptr);
}

TEST(FrameTimerSource, CounterWithoutTicksPerSecondIsNotUsed) {
    platform::TestClock clock;
    clock.ticksPerSecond = 0;
    clock.counter = 5000;
    clock.milliseconds = 2500;
    platform::SetClockSource(&clock);
    ResetFrameTimer();
    EXPECT_FLOAT_EQ(FrameTimer(ClockAbsolute), 2.5f);
    ResetFrameTimer();
    platform::SetClockSource(nullptr);
}

TEST(FrameTimerSource, MillisecondsAreUnsignedNearTheTopOfTheRange) {
    platform::TestClock clock;
    clock.hasPerformanceCounter = false;
    clock.milliseconds = 0xFFFFFF00u;
    platform::SetClockSource(&clock);
    ResetFrameTimer();
    EXPECT_NEAR(FrameTimer(ClockAbsolute), 4294967.04, 1.0);
    ResetFrameTimer();
    platform::SetClockSource(nullptr);
}

}  // namespace
