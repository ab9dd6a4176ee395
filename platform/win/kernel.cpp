// Clock, sleep and arithmetic services of the Windows-like layer.
#include "platform/win/kernel.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {

// The machine's monotonic clock, in nanosecond ticks.
class MonotonicClock final : public ClockSource {
public:
    bool PerformanceFrequency(int64_t* ticksPerSecond) override {
        *ticksPerSecond = 1000000000;
        return true;
    }
    int64_t PerformanceCounter() override {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // The cast keeps the low 32 bits, so the value wraps to 0 after 4294967296 ms, about 49.7
    // days; unsigned subtraction of two readings stays correct across one wrap.
    uint32_t Milliseconds() override { return static_cast<uint32_t>(PerformanceCounter() / 1000000); }
    void Sleep(uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

MonotonicClock machineClock;
ClockSource* currentClock = &machineClock;

}  // namespace

// The pointer is stored without taking ownership, so an installed source must stay alive until
// another one or nullptr replaces it.
void SetClockSource(ClockSource* source) { currentClock = source ? source : &machineClock; }
ClockSource& CurrentClockSource() { return *currentClock; }

void TestClock::Advance(double seconds) {
    // Both clocks move by the same span, each rounded by itself: with the default 1000000 ticks
    // per second, 0.25 s adds 250000 ticks and 250 ms, while 0.0004 s adds 400 ticks and no
    // milliseconds.
    counter += static_cast<int64_t>(std::llround(seconds * static_cast<double>(ticksPerSecond)));
    milliseconds += static_cast<uint32_t>(std::llround(seconds * 1000.0));
}

bool TestClock::PerformanceFrequency(int64_t* ticks) {
    // Counts failed queries too, and those that QueryPerformanceCounter makes on its way to a
    // reading.
    ++frequencyQueries;
    if (!hasPerformanceCounter) return false;
    *ticks = ticksPerSecond;
    return true;
}

}  // namespace platform

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    int64_t ticks = 0;
    if (!platform::CurrentClockSource().PerformanceFrequency(&ticks)) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = ticks;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    int64_t ticks = 0;
    // PerformanceCounter has no way to report failure, so the frequency query decides whether
    // there is a counter to read; the ticks it yields are not used.
    if (!platform::CurrentClockSource().PerformanceFrequency(&ticks)) {
        counter->QuadPart = 0;
        return FALSE;
    }
    counter->QuadPart = platform::CurrentClockSource().PerformanceCounter();
    return TRUE;
}

DWORD timeGetTime() { return platform::CurrentClockSource().Milliseconds(); }
DWORD GetTickCount() { return platform::CurrentClockSource().Milliseconds(); }
void Sleep(DWORD milliseconds) { platform::CurrentClockSource().Sleep(milliseconds); }

// number * numerator / denominator with a 64-bit intermediate, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    int64_t product = static_cast<int64_t>(number) * numerator;
    int64_t den = denominator;
    bool negative = (product < 0) != (den < 0);
    int64_t a = std::llabs(product), b = std::llabs(den);
    // Adding half the divisor before the truncating division rounds to nearest: 5 * 1 / 2 gives (5
    // + 1) / 2 = 3. Working on magnitudes makes -5 give -3.
    int64_t q = (a + b / 2) / b;
    int64_t result = negative ? -q : q;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}

// The program is one module; its handle is a fixed non-null token.
HMODULE GetModuleHandleA(LPCSTR moduleName) {
    if (moduleName != nullptr) return nullptr;
    return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
}
