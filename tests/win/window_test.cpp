// Window records: creation messages, rectangles and frame metrics, styles, the
// display's mirror, destruction and stale handles, fullscreen and focus.
#include "tests/win/win_fixture.h"

namespace wintest {
namespace {

using platform::display::WindowState;

constexpr DWORD kAppStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;  // 0x90CA0000
// Compared with kAppStyle this drops WS_CAPTION and WS_MINIMIZEBOX, which gives 0x90080000.
constexpr DWORD kFullscreenStyle = WS_POPUP | WS_SYSMENU | WS_VISIBLE;

class WindowTest : public WinTest {
protected:
    // The application's window: 512 x 384 client pixels, with the menu bar.
    HWND MakeAppWindow() {
        // Window creation takes the outer size, so the wanted client area is grown by the frame
        // first: 6 wide and 46 high for this style with a menu, which makes 512 x 384 into 518 x
        // 430.
        RECT r{0, 0, 512, 384};
        EXPECT_TRUE(AdjustWindowRect(&r, kAppStyle, TRUE));
        return MakeWindow(kAppStyle, r.right - r.left, r.bottom - r.top, LoadMenuA(GetModuleHandleA(nullptr),
                                                                                  MAKEINTRESOURCEA(141)));
    }
};

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndSizesTheClientArea) {
    // Pins the combined flags to the literal value, so a wrong style constant shows up here and
    // not as a puzzling size further down.
    ASSERT_EQ(kAppStyle, 0x90CA0000u);
    HWND w = MakeAppWindow();
    ASSERT_NE(w, nullptr);
    // Take also empties the log, so the messages examined below are those of the creation alone.
    std::vector<Received> got = Take();
    std::vector<UINT> order;
    for (const Received& m : got) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_ACTIVATE, WM_SIZE,
                                        WM_MOVE}));
    // Index 5 is WM_SIZE in the order listed above; a change to that list must change this index
    // too. Its lParam packs the client width in the low word and the height in the high word.
    const Received& size = got[5];
    EXPECT_EQ(size.wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(size.lParam), 512);
    EXPECT_EQ(HIWORD(size.lParam), 384);

    RECT client{}, outer{};
    ASSERT_TRUE(GetClientRect(w, &client));
    ASSERT_TRUE(GetWindowRect(w, &outer));
    EXPECT_EQ(client.right, 512);
    EXPECT_EQ(client.bottom, 384);
    RECT adjusted{0, 0, 512, 384};
    AdjustWindowRect(&adjusted, kAppStyle, TRUE);
    EXPECT_EQ(outer.right - outer.left, adjusted.right - adjusted.left);
    EXPECT_EQ(outer.bottom - outer.top, adjusted.bottom - adjusted.top);
    // CW_USEDEFAULT puts it on monitor 0, and the client area sits inside the frame.
    RECT monitor = display.GetMonitor(0).bounds;
    EXPECT_GE(outer.left, monitor.left);
    EXPECT_LT(outer.right, monitor.right);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The adjusted rectangle started at 0,0 and grew outwards, so its left and top are zero or
    // negative. Subtracting them moves from the outer corner inwards to the client corner.
    EXPECT_EQ(origin.x, outer.left - adjusted.left);
    EXPECT_EQ(origin.y, outer.top - adjusted.top);

    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), kAppStyle);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(GetForegroundWindow(), w);
    EXPECT_TRUE(platform::win::HasFocus(w));

    // The display keeps its own record of the window, which must agree with what the window calls
    // report.
    WindowState st;
    ASSERT_TRUE(display.GetWindowState(w, &st));
    EXPECT_EQ(st.title, "Test");
    EXPECT_TRUE(st.visible);
    EXPECT_EQ(st.menu, GetMenu(w));
    EXPECT_EQ(st.clientRect.right - st.clientRect.left, 512);
    EXPECT_EQ(st.windowRect.left, outer.left);
}

TEST_F(WindowTest, AdjustWindowRectAddsTheFrameOfEachStyle) {
    struct Case {
        DWORD style;
        BOOL menu;
        LONG extraWidth, extraHeight;
    };
    // The extra height adds up by parts: for kAppStyle, 6 for the borders and 20 for the caption
    // give 26, and a menu adds 20 more for 46. The last case shows that a child window gets no
    // menu height even when one is requested.
    const Case cases[] = {
        {WS_POPUP, FALSE, 0, 0},
        {WS_POPUP, TRUE, 0, 20},
        {WS_POPUP | WS_BORDER, FALSE, 2, 2},
        {kAppStyle, FALSE, 6, 26},
        {kAppStyle, TRUE, 6, 46},
        {WS_OVERLAPPEDWINDOW, TRUE, 8, 48},
        {WS_CHILD | WS_BORDER, TRUE, 2, 2},
    };
    for (const Case& c : cases) {
        // A 100 x 200 rectangle away from the origin, so the frame must be added to the edges as
        // given; subtracting 100 and 200 below leaves just the frame.
        RECT r{10, 20, 110, 220};
        ASSERT_TRUE(AdjustWindowRect(&r, c.style, c.menu));
        EXPECT_EQ(r.right - r.left - 100, c.extraWidth) << std::hex << c.style;
        EXPECT_EQ(r.bottom - r.top - 200, c.extraHeight) << std::hex << c.style;
    }
    EXPECT_FALSE(AdjustWindowRect(nullptr, kAppStyle, TRUE));
}

TEST_F(WindowTest, StyleAndPositionChangesReachTheDisplay) {
    HWND w = MakeAppWindow();
    RECT before{};
    GetWindowRect(w, &before);
    Take();

    // SetWindowLongA returns the previous value, so this checks the old style while setting the
    // new one.
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(kFullscreenStyle))), kAppStyle);
    WindowState st;
    ASSERT_TRUE(display.GetWindowState(w, &st));
    EXPECT_EQ(st.style, kFullscreenStyle);

    // Back to the windowed style and place: the client area is 512 x 384 again.
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(kAppStyle));
    // Drops whatever the two style changes logged, so the single WM_MOVE expected below can come
    // only from SetWindowPos.
    Take();
    // Reuses the outer size measured before the style changes; with the same frame back in place
    // it must yield the same client area.
    ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, 100, 50, before.right - before.left, before.bottom - before.top,
                             SWP_SHOWWINDOW));
    std::vector<Received> moved = Only(WM_MOVE);
    ASSERT_EQ(moved.size(), 1u);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 512);
    EXPECT_EQ(client.bottom, 384);
    ASSERT_TRUE(display.GetWindowState(w, &st));
    EXPECT_EQ(st.windowRect.left, 100);
    EXPECT_EQ(st.windowRect.top, 50);
    EXPECT_EQ(st.style, kAppStyle);
}

TEST_F(WindowTest, FullscreenCoversTheMonitorCornerWithTheModeAsClientArea) {
    HWND w = MakeAppWindow();
    RECT windowed{};
    GetWindowRect(w, &windowed);
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(kFullscreenStyle));
    Take();
    // The size passed is the display mode. The style was changed to a frameless one beforehand, so
    // the outer corner sits at 0,0 while the client area fills the whole 640 x 480.
    ASSERT_TRUE(platform::win::SetWindowFullscreen(w, true, 640, 480));
    EXPECT_TRUE(platform::win::IsWindowFullscreen(w));
    RECT outer{}, client{};
    GetWindowRect(w, &outer);
    GetClientRect(w, &client);
    EXPECT_EQ(outer.left, 0);
    EXPECT_EQ(outer.top, 0);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), kFullscreenStyle);
    // More than one WM_SIZE is allowed on the way, but the last one must carry the final width.
    std::vector<Received> sizes = Only(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(LOWORD(sizes.back().lParam), 640);
    WindowState st;
    ASSERT_TRUE(display.GetWindowState(w, &st));
    EXPECT_TRUE(st.fullscreen);
    EXPECT_EQ(st.clientRect.right, 640);

    // Leaving fullscreen keeps the rectangle until the window is placed again.
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(kAppStyle));
    // The zero size goes with leaving fullscreen and is accepted here, whereas a zero width when
    // entering is refused at the end of this test.
    ASSERT_TRUE(platform::win::SetWindowFullscreen(w, false, 0, 0));
    EXPECT_FALSE(platform::win::IsWindowFullscreen(w));
    SetWindowPos(w, HWND_NOTOPMOST, windowed.left, windowed.top, windowed.right - windowed.left,
                 windowed.bottom - windowed.top, SWP_SHOWWINDOW);
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 512);
    EXPECT_EQ(client.bottom, 384);

    EXPECT_FALSE(platform::win::SetWindowFullscreen(w, true, 640, 480, 7));  // no such monitor
    EXPECT_FALSE(platform::win::SetWindowFullscreen(w, true, 0, 480));
}

TEST_F(WindowTest, DestroyingSendsItsMessagesAndTheHandleThenFailsEverywhere) {
    HWND w = MakeAppWindow();
    // Left waiting on purpose: the PeekMessageA check further down must find that destroying the
    // window also discarded its queued message.
    PostMessageA(w, WM_USER, 0, 0);
    Take();
    ASSERT_TRUE(DestroyWindow(w));
    // Just these two messages may arrive, in this order; TakeMessages empties the log, which the
    // final check on received depends on.
    EXPECT_EQ(TakeMessages(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    // The return value alone matters here, so no state is asked for.
    EXPECT_FALSE(display.GetWindowState(w, nullptr));
    EXPECT_EQ(GetForegroundWindow(), nullptr);

    RECT r{};
    POINT p{};
    MSG msg;
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_FALSE(GetWindowRect(w, &r));
    EXPECT_FALSE(GetClientRect(w, &r));
    EXPECT_FALSE(SetWindowPos(w, nullptr, 0, 0, 10, 10, 0));
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
    // SendMessageA has no separate failure result; 0 together with the empty log below shows that
    // the message never reached the procedure.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE), 0);
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_FALSE(ScreenToClient(w, &p));
    EXPECT_EQ(GetMenu(w), nullptr);
    EXPECT_FALSE(platform::win::SetWindowFullscreen(w, true, 640, 480));
    EXPECT_FALSE(platform::win::HasFocus(w));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "the destroyed window's messages are dropped";
    // Nothing was logged since the log was emptied, so none of the failing calls above got through
    // to the window procedure.
    EXPECT_TRUE(received.empty());

    // Null and foreign handles fail the same way.
    EXPECT_FALSE(IsWindow(nullptr));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(0x1234)));
    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, CreationFailsWhenTheProcedureRefuses) {
    // Answering WM_CREATE with -1 makes CreateWindowExA destroy the half-made window and return
    // null. Other messages get no answer and so go on to the default procedure.
    handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_EQ(MakeWindow(), nullptr);
    std::vector<UINT> got = TakeMessages();
    // Guards the index arithmetic below, since size() - 2 would wrap round for a shorter list. The
    // messages before the last two are left unchecked.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[got.size() - 2], static_cast<UINT>(WM_DESTROY));
    EXPECT_EQ(got.back(), static_cast<UINT>(WM_NCDESTROY));
    // A refused window must not stay behind in the display's list either.
    EXPECT_TRUE(display.Windows().empty());
}

TEST_F(WindowTest, MinimiseAndRestoreReportTheirSizeAndFocus) {
    HWND w = MakeAppWindow();
    Take();
    display.Minimise(w);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(platform::win::HasFocus(w));
    // Only copies the matching records and leaves the log as it is, so the Take after these checks
    // is needed for the count of one after the restore.
    std::vector<Received> sizes = Only(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
    Take();
    display.Restore(w);
    EXPECT_FALSE(IsIconic(w));
    EXPECT_TRUE(platform::win::HasFocus(w));
    sizes = Only(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(LOWORD(sizes[0].lParam), 512);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 384);
    Take();

    // Focus is taken and given back with the window still open, apart from the minimise case; each
    // change must send one WM_ACTIVATE, losing first and gaining second.
    display.SetFocus(w, false);
    EXPECT_FALSE(platform::win::HasFocus(w));
    display.SetFocus(w, true);
    EXPECT_TRUE(platform::win::HasFocus(w));
    std::vector<Received> activations = Only(WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 2u);
    // The low word of wParam holds the activation state; the high word is a separate minimised
    // flag, so it is masked off.
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
}

}  // namespace
}  // namespace wintest
