// The application clock over the performance counter, or over the millisecond
// clock when the machine has no counter.
#include "util/frame_timer.h"

#include "platform/win/kernel.h"

namespace {

// Process-wide clock state; all zero at process start.
bool timerInitialized = false;
bool usesPerformanceCounter = false;
int64_t ticksPerSecond = 0;
// Counter source: times in ticks. A stopTime of 0 means the clock is running.
int64_t stopTime = 0;
int64_t lastElapsedTime = 0;
// Millisecond source: the same two, in seconds.
double stopTimeSeconds = 0.0;
double lastElapsedTimeSeconds = 0.0;

bool IsKnownCommand(ClockCommand command) {
    return command == ClockStart || command == ClockStop || command == ClockAbsolute || command == ClockElapsed;
}

float CounterCommand(ClockCommand command) {
    int64_t now = stopTime;
    if (stopTime == 0 || command == ClockStart || command == ClockAbsolute) {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        now = counter.QuadPart;
    }
    const double frequency = static_cast<double>(ticksPerSecond);
    switch (command) {
    case ClockStart:
        stopTime = 0;
        lastElapsedTime = now;
        return 0.0f;
    case ClockStop:
        stopTime = now;
        lastElapsedTime = now;
        return 0.0f;
    case ClockAbsolute:
        return static_cast<float>(static_cast<double>(now) / frequency);
    case ClockElapsed: {
        const double elapsed = static_cast<double>(now - lastElapsedTime) / frequency;
        lastElapsedTime = now;
        return static_cast<float>(elapsed);
    }
    }
    return -1.0f;
}

float MillisecondCommand(ClockCommand command) {
    double now = stopTimeSeconds;
    if (stopTimeSeconds == 0.0 || command == ClockStart || command == ClockAbsolute)
        now = static_cast<double>(timeGetTime()) * 0.001;
    switch (command) {
    case ClockStart:
        stopTimeSeconds = 0.0;
        lastElapsedTimeSeconds = now;
        return 0.0f;
    case ClockStop:
        // This source keeps the last elapsed reading, so the next ClockElapsed still
        // reports the time up to the stop.
        stopTimeSeconds = now;
        return 0.0f;
    case ClockAbsolute:
        return static_cast<float>(now);
    case ClockElapsed: {
        const double elapsed = now - lastElapsedTimeSeconds;
        lastElapsedTimeSeconds = now;
        return static_cast<float>(elapsed);
    }
    }
    return -1.0f;
}

}  // namespace

float FrameTimer(ClockCommand command) {
    if (!timerInitialized) {
        timerInitialized = true;
        LARGE_INTEGER frequency{};
        // A counter that claims no ticks per second cannot measure time.
        usesPerformanceCounter = QueryPerformanceFrequency(&frequency) != 0 && frequency.QuadPart > 0;
        if (usesPerformanceCounter) ticksPerSecond = frequency.QuadPart;
    }
    if (!IsKnownCommand(command)) return -1.0f;
    return usesPerformanceCounter ? CounterCommand(command) : MillisecondCommand(command);
}

void ResetFrameTimer() {
    timerInitialized = false;
    usesPerformanceCounter = false;
    ticksPerSecond = 0;
    stopTime = 0;
    lastElapsedTime = 0;
    stopTimeSeconds = 0.0;
    lastElapsedTimeSeconds = 0.0;
}
