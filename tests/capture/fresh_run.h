// Fresh process state for one in-process run of the probe: a new window layer on
// a new headless display, and the shell's clock and pause count back at the start.
#pragma once

#include "app/graphics_app.h"
#include "tests/support/headless_session.h"
#include "util/frame_timer.h"

namespace capture {

struct FreshRun {
    FreshRun() {
        ResetFrameTimer();
        pauseCount = 0;
        statsLastTime = 0.0f;
    }
    tessary::testing::HeadlessSession session;
};

}  // namespace capture
