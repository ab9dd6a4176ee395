// The message queue: sent messages at once (also re-entrantly), posted ones in
// order, PM_NOREMOVE, the quit message and its exit code, WM_PAINT synthesis, and
// GetMessageA ending a run whose display has nothing more to deliver; waiting for
// a message posted from another thread.
#include <chrono>
#include <thread>

#include "tests/win/win_fixture.h"

namespace wintest {
namespace {

class QueueTest : public WinTest {};

TEST_F(QueueTest, SentMessagesRunAtOnceEvenFromInsideAProcedure) {
    HWND w = MakeWindow();
    Take();
    handler = [](HWND window, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER && wp < 3) return SendMessageA(window, WM_USER, wp + 1, 0) + 10;
        if (m == WM_USER) return 1;
        return std::nullopt;
    };
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 31);
    std::vector<Received> got = Take();
    ASSERT_EQ(got.size(), 4u);
    for (WPARAM i = 0; i < 4; ++i) EXPECT_EQ(got[i].wParam, i);
}

TEST_F(QueueTest, PostedMessagesComeInOrderThenQuitThenPaint) {
    HWND w = MakeWindow();
    DrainQueue();  // the first paint
    Take();
    InvalidateRect(w, nullptr, FALSE);
    for (WPARAM i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(w, WM_USER + 1, i, 0));
    ASSERT_TRUE(PostMessageA(nullptr, WM_USER + 2, 7, 0));  // a thread message
    PostQuitMessage(42);
    EXPECT_TRUE(received.empty()) << "posting delivers nothing by itself";

    MSG msg;
    // PM_NOREMOVE shows the head of the queue and leaves it there.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(msg.wParam, 0u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 0u);

    std::vector<std::pair<UINT, WPARAM>> order;
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        order.emplace_back(msg.message, msg.wParam);
        if (msg.message == WM_PAINT) break;
        DispatchMessageA(&msg);
    }
    EXPECT_EQ(order, (std::vector<std::pair<UINT, WPARAM>>{
                         {WM_USER + 1, 0}, {WM_USER + 1, 1}, {WM_USER + 1, 2}, {WM_USER + 2, 7}, {WM_QUIT, 42},
                         {WM_PAINT, 0}}));
    EXPECT_EQ(msg.hwnd, w);
}

TEST_F(QueueTest, PaintComesUntilTheWindowIsValidated) {
    HWND w = MakeWindow();
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "a window that was shown needs painting";
    EXPECT_EQ(msg.message, WM_PAINT);
    // Taking WM_PAINT does not validate: it comes again until someone validates.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);  // the default procedure validates
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    display.Expose(w);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    ValidateRect(w, nullptr);

    // A minimised window is not painted; its paint waits for the restore.
    display.Minimise(w);
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    display.Restore(w);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, w);
}

TEST_F(QueueTest, FiltersSelectByWindowAndRange) {
    HWND a = MakeWindow();
    HWND b = MakeWindow();
    ValidateRect(a, nullptr);
    ValidateRect(b, nullptr);
    PostMessageA(a, WM_USER, 1, 0);
    PostMessageA(b, WM_USER + 5, 2, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
}

TEST_F(QueueTest, GetMessageReturnsZeroForQuitWithItsExitCode) {
    HWND w = MakeWindow();
    ValidateRect(w, nullptr);
    PostMessageA(w, WM_USER, 0, 0);
    PostQuitMessage(3);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(QueueTest, WaitingWithNothingToComeClosesTheWindowsOnceThenQuits) {
    HWND w = MakeWindow();
    ValidateRect(w, nullptr);
    // A window that refuses to close: the wait still ends, as with WM_QUIT(0).
    handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CLOSE) return 0;
        return std::nullopt;
    };
    Take();
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_EQ(Only(WM_CLOSE).size(), 1u);

    // A window that closes itself the usual way ends with its own quit message.
    handler = [](HWND window, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CLOSE) {
            DestroyWindow(window);
            PostQuitMessage(5);
            return 0;
        }
        return std::nullopt;
    };
    platform::win::ResetWindowLayer();
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (handler)
            if (auto r = handler(h, m, wp, lp)) return *r;
        return DefWindowProcA(h, m, wp, lp);
    };
    wc.lpszClassName = "Closing";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND c = CreateWindowExA(0, "Closing", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ValidateRect(c, nullptr);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(IsWindow(c));
}

TEST_F(QueueTest, KeyStateIsThatOfTheMessageBeingProcessed) {
    HWND w = MakeWindow();
    ValidateRect(w, nullptr);
    display.PressKey(w, VK_LEFT, platform::display::ModShift);
    display.PressKey(w, 'X', platform::display::ModAlt);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "nothing retrieved yet";
    MSG msg;
    struct Expect {
        UINT message;
        WPARAM key;
        bool shift, alt;
        uint32_t flags;  // bits 29-31 of the key data
    };
    const Expect expected[] = {
        {WM_KEYDOWN, VK_LEFT, true, false, 0},
        {WM_KEYUP, VK_LEFT, true, false, 0x6},
        {WM_SYSKEYDOWN, 'X', false, true, 0x1},
        {WM_SYSKEYUP, 'X', false, true, 0x7},
    };
    for (const Expect& e : expected) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, e.message);
        EXPECT_EQ(msg.wParam, e.key);
        EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, e.shift);
        EXPECT_EQ(GetKeyState(VK_MENU) < 0, e.alt);
        uint32_t data = static_cast<uint32_t>(msg.lParam);
        EXPECT_EQ(data & 0xFFFF, 1u) << "repeat count";
        EXPECT_EQ(data >> 29, e.flags);
    }
    EXPECT_EQ(GetKeyState(VK_LEFT), 0);
    display.KeyDown(w, VK_F10);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_SYSKEYDOWN) << "F10 is a system key";
    EXPECT_LT(GetKeyState(VK_F10), 0);
}

// Waits until the display blocks (at most a minute: a loaded machine may leave the
// waiting thread unscheduled for seconds), then posts from this other thread; true
// when the display was blocked when the message was posted.
bool PostWhenBlocked(platform::display::HeadlessDisplay& display, HWND window, UINT message) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!display.Blocked() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool blocked = display.Blocked();
    PostMessageA(window, message, 7, 0);
    return blocked;
}

// With nothing to do the thread sleeps in the wait; a message posted from another
// thread wakes it and is the next message, for GetMessageA and for WaitMessage alike.
TEST_F(QueueTest, AMessagePostedFromAnotherThreadWakesTheWaitingThread) {
    HWND w = MakeWindow();
    DrainQueue();
    display.SetCloseWhenScriptEnds(false);
    for (bool getMessage : {true, false}) {
        SCOPED_TRACE(getMessage ? "GetMessageA" : "WaitMessage");
        Take();
        bool blocked = false;
        std::thread poster([&] { blocked = PostWhenBlocked(display, w, WM_USER + 3); });
        MSG msg{};
        if (getMessage) {
            EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
        } else {
            EXPECT_EQ(WaitMessage(), TRUE);
            EXPECT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), TRUE);
        }
        poster.join();
        EXPECT_TRUE(blocked);
        EXPECT_EQ(msg.hwnd, w);
        EXPECT_EQ(msg.message, WM_USER + 3);
        EXPECT_EQ(msg.wParam, 7u);
    }
    EXPECT_EQ(display.BlockedWaits(), 2u);
}

// A post from another thread to a window that is gone by the time the message would
// be taken is dropped, as a post to it would fail.
TEST_F(QueueTest, AMessageFromAnotherThreadForAWindowThatWentIsDropped) {
    HWND w = MakeWindow();
    DrainQueue();
    std::thread poster([&] { PostMessageA(w, WM_USER + 4, 0, 0); });
    poster.join();
    DestroyWindow(w);
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 9, PM_REMOVE));
}

}  // namespace
}  // namespace wintest
