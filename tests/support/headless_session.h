// A fresh window layer on a fresh headless display, for the length of one test.
#pragma once

#include <vector>

#include "platform/display/headless_display.h"

namespace tessary::testing {

class HeadlessSession {
public:
    HeadlessSession();
    explicit HeadlessSession(std::vector<platform::display::Monitor> monitors);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    platform::display::HeadlessDisplay& display;
};

}  // namespace tessary::testing
