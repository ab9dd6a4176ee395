// The application's one clock: started, stopped, read as absolute time or as the
// time since the previous elapsed-time reading. Its state is process-wide. It uses
// the performance counter when there is one, else the millisecond clock.
#pragma once

enum ClockCommand : int {
    ClockStart = 1,
    ClockStop = 2,
    ClockAbsolute = 4,
    ClockElapsed = 6,
};

// Carries out one command and returns seconds: 0.0 for ClockStart and ClockStop,
// the live time for ClockAbsolute, the time since the previous ClockElapsed (or
// ClockStart) for ClockElapsed, and -1.0 for any other value.
float FrameTimer(ClockCommand command);

// Returns the clock to its state at process start (no time source chosen yet), so
// that a program, or a test, can begin a fresh run.
void ResetFrameTimer();
