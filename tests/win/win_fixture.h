// A window class whose procedure records every message and lets a test answer some.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "platform/win/native.h"
#include "platform/win/win.h"
#include "tests/support/headless_session.h"

namespace wintest {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

class WinTest : public ::testing::Test {
protected:
    WinTest();
    ~WinTest() override;

    // A window of class "Test Window"; visible with WS_VISIBLE in `style`.
    HWND MakeWindow(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int width = 400, int height = 300,
                    HMENU menu = nullptr);
    // The messages received so far (optionally only those of one kind), and forget them.
    std::vector<Received> Take();
    std::vector<UINT> TakeMessages();
    std::vector<Received> Only(UINT message) const;
    // Dispatches every message that is waiting (no waiting on the display).
    int DrainQueue();

    tessary::testing::HeadlessSession session;
    platform::display::HeadlessDisplay& display = session.display;
    static Handler handler;  // consulted before the default window procedure
    static std::vector<Received> received;
    static std::vector<UINT> ignored;  // messages not recorded (default: none)

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace wintest
