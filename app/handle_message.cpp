// The application window's messages: visibility and pause bookkeeping, painting,
// keeping quiet while fullscreen, the shell's commands and the shutdown.
#include "app/graphics_app.h"
#include "util/frame_timer.h"

namespace {

bool IsSwallowedFullscreenCommand(WPARAM command) {
    return command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_KEYMENU ||
           command == SC_MONITORPOWER;
}

void ShowContextMenu(HWND owner, LPARAM lParam) {
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(MenuContext));
    if (menu == nullptr) return;
    HMENU popup = GetSubMenu(menu, 0);
    const int x = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
    const int y = static_cast<int>(HIWORD(static_cast<uintptr_t>(lParam)));
    if (popup != nullptr) TrackPopupMenuEx(popup, TPM_VERTICAL, x, y, owner, nullptr);
    // The menu is loaded for each click; it goes once it has been tracked.
    DestroyMenu(menu);
}

}  // namespace

LRESULT GraphicsApp::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        active = !(wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE);
        break;

    case WM_PAINT:
        if (device != nullptr && windowed) {
            if (!ready)
                device->Present(nullptr, nullptr, nullptr, nullptr);  // show the last frame again
            else if (HRESULT hr = StepFrame(); FAILED(hr))
                CloseAfterFailedFrame(hr);
        }
        break;

    case WM_CLOSE: {
        ShutdownDevice();
        HMENU menu = GetMenu(window);
        if (menu != nullptr) DestroyMenu(menu);
        DestroyWindow(window);
        PostQuitMessage(FAILED(endingFailure) ? ExitCodeFailure : 0);
        return 0;
    }

    case WM_SETCURSOR:
        if (active && ready && !windowed) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;

    case WM_GETMINMAXINFO:
        if (lParam != 0) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            info->ptMinTrackSize.x = 100;
            info->ptMinTrackSize.y = 100;
        }
        break;

    case WM_CONTEXTMENU:
        if (windowed) ShowContextMenu(window, lParam);
        break;

    case WM_NCHITTEST:
        if (!windowed) return HTCLIENT;
        break;

    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // Both need the device. A command can arrive while a message box of the
        // device lifecycle is open, when there is none (a menu opened and closed
        // there resumes the system); it then does nothing.
        case CmdChangeDevice:
            if (active && ready && device != nullptr) {
                Pause(TRUE);
                // A failure has been reported and has closed the window; the pause stays.
                if (SUCCEEDED(SelectDeviceInteractively())) Pause(FALSE);
            }
            return 0;
        case CmdToggleFullscreen:
            // Back to windowed, a failed re-creation has reported its own failure and
            // ended the program; only a failure that left it running is reported here.
            if (active && ready && device != nullptr && FAILED(ToggleWindowMode()) && StillRunning())
                ReportError(AppErrResetFailed, NoticeFatal);
            return 0;
        case CmdExit:
            SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        default:
            break;
        }
        break;

    case WM_SYSCOMMAND:
        if (!windowed && IsSwallowedFullscreenCommand(wParam)) return 1;
        break;

    case WM_MOUSEMOVE:
        if (active && ready && device != nullptr) {
            POINT cursor{};
            GetCursorPos(&cursor);
            ScreenToClient(mainWindow, &cursor);
            device->SetCursorPosition(cursor.x, cursor.y, 0);
        }
        break;

    case WM_ENTERMENULOOP:
        Pause(TRUE);
        break;

    case WM_EXITMENULOOP:
        Pause(FALSE);
        break;

    case WM_POWERBROADCAST:
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND) return TRUE;
        break;

    case WM_ENTERSIZEMOVE:
        FrameTimer(ClockStop);  // no frame is drawn while the window is being moved
        break;

    case WM_EXITSIZEMOVE:
        return ExitSizeMove(window, message, wParam, lParam);

    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// After a move or size: restart the clock and, in windowed mode, resize the back
// buffer when the client area changed.
LRESULT GraphicsApp::ExitSizeMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    FrameTimer(ClockStart);
    if (active && windowed) {
        const LONG oldWidth = clientRect.right - clientRect.left;
        const LONG oldHeight = clientRect.bottom - clientRect.top;
        GetWindowRect(mainWindow, &windowRect);
        GetClientRect(mainWindow, &clientRect);
        const LONG newWidth = clientRect.right - clientRect.left;
        const LONG newHeight = clientRect.bottom - clientRect.top;
        if (newWidth != oldWidth || newHeight != oldHeight) {
            ready = FALSE;
            presentParams.BackBufferWidth = static_cast<UINT>(newWidth);
            presentParams.BackBufferHeight = static_cast<UINT>(newHeight);
            if (FAILED(ResetDevice())) {
                ReportError(AppErrResetFailed, NoticeFatal);
                return 0;
            }
            ready = TRUE;
        }
        redrawWanted = TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
