// Start-up: the Direct3D object, the device catalogue, the window, InitOnce, the
// first device and the clock.
#include "app/graphics_app.h"
#include "util/frame_timer.h"

namespace {

// Takes the pointer by reference so that the member itself becomes null. ShutdownDevice and
// StillRunning both test direct3d, so a fatal report that closes the window afterwards finds
// nothing left to release a second time.
void ReleaseDirect3D(IDirect3D8*& direct3d) {
    if (direct3d != nullptr) direct3d->Release();
    direct3d = nullptr;
}

}  // namespace

HRESULT GraphicsApp::Create(HINSTANCE instance) {
    direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (direct3d == nullptr) return ReportError(AppErrDirect3DUnavailable, NoticeFatal);

    HRESULT hr = BuildDeviceCatalogue();
    if (FAILED(hr)) {
        ReleaseDirect3D(direct3d);
        return ReportError(hr, NoticeFatal);
    }

    // A window assigned before Create is kept, and the class registration and menu are then
    // skipped.
    if (mainWindow == nullptr) {
        WNDCLASSA windowClass{};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = WindowProcThunk;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IconApplication));
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = WindowClassName;
        RegisterClassA(&windowClass);

        windowStyle = WindowedWindowStyle;
        // The rectangle starts as the wanted client area and grows outwards by the frame, caption
        // and menu bar. Its left and top turn negative, so the window size must be taken as a
        // difference: with a 3-pixel frame, 0..400 becomes -3..403, a width of 406.
        RECT rect{0, 0, static_cast<LONG>(clientWidth), static_cast<LONG>(clientHeight)};
        AdjustWindowRect(&rect, windowStyle, TRUE);
        HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(MenuBar));
        // Messages reach HandleMessage before this call returns, while mainWindow is still null.
        mainWindow = CreateWindowExA(0, WindowClassName, windowTitle, windowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                     rect.right - rect.left, rect.bottom - rect.top, nullptr, menu, instance,
                                     nullptr);
        if (mainWindow == nullptr) {
            // Without a window there is nothing to render into.
            if (menu != nullptr) DestroyMenu(menu);
            ReleaseDirect3D(direct3d);
            return ReportError(E_FAIL, NoticeFatal);
        }
    }
    if (focusWindow == nullptr) focusWindow = mainWindow;

    // Read back because the system may adjust the requested style; ApplyWindowStyle restores this
    // value when leaving fullscreen. The two rectangles must be filled before InitializeDevice,
    // which sizes a windowed back buffer from clientRect and places the window by windowRect.
    windowStyle = static_cast<DWORD>(GetWindowLongA(mainWindow, GWL_STYLE));
    GetWindowRect(mainWindow, &windowRect);
    GetClientRect(mainWindow, &clientRect);

    hr = InitOnce();
    if (FAILED(hr)) {
        ReleaseDirect3D(direct3d);
        return ReportError(hr, NoticeFatal);
    }
    hr = InitializeDevice();
    if (FAILED(hr)) {
        // A window closed during the device's warning has ended the program already.
        if (!StillRunning()) return hr;
        ReleaseDirect3D(direct3d);
        return ReportError(hr, NoticeFatal);
    }

    FrameTimer(ClockStart);
    // Set last, so no frame is stepped during start-up. In windowed mode FrameOwed also needs
    // redrawWanted, without which the loop would not owe the first frame.
    ready = TRUE;
    redrawWanted = TRUE;
    return S_OK;
}
