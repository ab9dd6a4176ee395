// The reference device on the real window layer and the headless display: client
// sizes, presentation into a window, fullscreen, and losing the device when the
// fullscreen window is minimised or loses the focus.
#include <gtest/gtest.h>

#include "platform/d3d8/ref/ref_device.h"
#include "platform/win/native.h"
#include "platform/win/win.h"
#include "ref_fixture.h"
#include "tests/support/headless_session.h"

namespace {

using platform::display::Image;

// The session is the first member, so it exists before SetUp makes the window and outlives
// everything TearDown releases. The device goes before the window it presents into.
class RefOnPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "Reference device test";
        RegisterClassA(&windowClass);
        // A WS_POPUP window has no border or caption, so its client area is the full 120 x 80 that
        // the windowed test expects as back buffer size.
        window = CreateWindowExA(0, "Reference device test", "Reference", WS_POPUP | WS_VISIBLE, 0, 0, 120, 80,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // The device is null when creation failed or the test released it itself; otherwise a
        // count of 0 shows that no reference is left.
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        DestroyWindow(window);
    }
    HRESULT Create(BOOL windowed, UINT width, UINT height) {
        // Creation writes the final sizes back into params, so the fixture keeps it for the tests
        // to read and to pass to Reset. A windowed 0 x 0 becomes the client size.
        params = reftest::WindowedParams(width, height);
        params.hDeviceWindow = window;
        params.Windowed = windowed;
        return platform::d3d8::ref::CreateDevice(nullptr, 0, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                                 &device);
    }

    tessary::testing::HeadlessSession session;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

TEST_F(RefOnPlatform, WindowedDevicePresentsIntoItsWindow) {
    ASSERT_EQ(Create(TRUE, 0, 0), D3D_OK);
    EXPECT_EQ(params.BackBufferWidth, 120u);
    EXPECT_EQ(params.BackBufferHeight, 80u);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff336699, 1, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    Image shown;
    ASSERT_TRUE(session.display.LastPresented(window, &shown));
    EXPECT_EQ(shown.width, 120u);
    EXPECT_EQ(shown.height, 80u);
    // The presented image has a zero top byte: the clear colour 0xff336699 is expected as
    // 0x00336699.
    EXPECT_EQ(shown.pixels, std::vector<uint32_t>(120 * 80, 0x336699u));
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(device->GetDisplayMode(&mode), D3D_OK);
    // The mode is the display's, not the 120 x 80 back buffer's.
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
}

TEST_F(RefOnPlatform, FullscreenDeviceIsLostWhileMinimisedOrUnfocused) {
    session.display.SetFocus(window, true);
    ASSERT_EQ(Create(FALSE, 640, 480), D3D_OK);
    EXPECT_TRUE(platform::win::IsWindowFullscreen(window));
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    session.display.Minimise(window);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Regaining the window only moves the device from lost to not reset; it takes the Reset below
    // to make it usable again.
    session.display.Restore(window);
    session.display.SetFocus(window, true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    ASSERT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // Losing the focus is enough by itself, without minimising.
    session.display.SetFocus(window, false);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    session.display.SetFocus(window, true);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // Released here because the last check needs the window still alive; the null keeps TearDown
    // from releasing again.
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    EXPECT_FALSE(platform::win::IsWindowFullscreen(window));
}

}  // namespace
