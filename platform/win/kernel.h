// The kernel and multimedia subset of the Windows-like layer: the performance
// counter, the millisecond clock, Sleep, MulDiv and the module handle. The clocks
// read a ClockSource: the monotonic clock of the machine unless a test installs
// its own (platform::TestClock), which also makes Sleep advance test time.
#pragma once

#include "platform/win/types.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
int MulDiv(int number, int numerator, int denominator);
HMODULE GetModuleHandleA(LPCSTR moduleName);

namespace platform {

// Where the clock functions take their time from.
class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Ticks per second of the performance counter; false when there is none.
    virtual bool PerformanceFrequency(int64_t* ticksPerSecond) = 0;
    virtual int64_t PerformanceCounter() = 0;
    virtual uint32_t Milliseconds() = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// Installs a clock source for the whole process; nullptr restores the machine's.
void SetClockSource(ClockSource* source);
ClockSource& CurrentClockSource();

// A clock that moves only when told to: Advance, or Sleep through the kernel call.
class TestClock final : public ClockSource {
public:
    bool hasPerformanceCounter = true;
    int64_t ticksPerSecond = 1000000;
    int64_t counter = 0;
    uint32_t milliseconds = 0;
    uint32_t frequencyQueries = 0;  // how often the frequency was asked for

    void Advance(double seconds);
    bool PerformanceFrequency(int64_t* ticks) override;
    int64_t PerformanceCounter() override { return counter; }
    uint32_t Milliseconds() override { return milliseconds; }
    void Sleep(uint32_t ms) override { Advance(ms / 1000.0); }
};

}  // namespace platform
