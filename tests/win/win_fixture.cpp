/*
 * Records the messages a test's windows receive and lets the test answer some of them. The
 * procedure logs a message unless its number is in the ignore list, then asks the handler, and
 * falls back to DefWindowProcA when the handler gives no result. That state is static because the
 * system calls the procedure without a fixture object, so the constructor resets it for each test.
 */
#include "tests/win/win_fixture.h"

#include <algorithm>

namespace wintest {

Handler WinTest::handler;
std::vector<Received> WinTest::received;
std::vector<UINT> WinTest::ignored;

WinTest::WinTest() {
    handler = nullptr;
    received.clear();
    ignored.clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Procedure;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Test Window";
    RegisterClassA(&wc);
}

WinTest::~WinTest() {
    handler = nullptr;
    received.clear();
}

LRESULT WinTest::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::find(ignored.begin(), ignored.end(), message) == ignored.end())
        received.push_back({window, message, wParam, lParam});
    if (handler)
        if (std::optional<LRESULT> r = handler(window, message, wParam, lParam)) return *r;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND WinTest::MakeWindow(DWORD style, int width, int height, HMENU menu) {
    return CreateWindowExA(0, "Test Window", "Test", style, CW_USEDEFAULT, CW_USEDEFAULT, width, height, nullptr, menu,
                           GetModuleHandleA(nullptr), nullptr);
}

std::vector<Received> WinTest::Take() {
    std::vector<Received> r;
    r.swap(received);
    return r;
}

std::vector<UINT> WinTest::TakeMessages() {
    std::vector<UINT> r;
    for (const Received& m : Take()) r.push_back(m.message);
    return r;
}

std::vector<Received> WinTest::Only(UINT message) const {
    std::vector<Received> r;
    for (const Received& m : received)
        if (m.message == message) r.push_back(m);
    return r;
}

int WinTest::DrainQueue() {
    int n = 0;
    MSG msg;
    // A WM_QUIT is taken off the queue and ends the loop, but is neither dispatched nor counted.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // Bounds the loop when handling a message keeps posting another; the result is then 10001.
        if (++n > 10000) break;
    }
    return n;
}

}  // namespace wintest
