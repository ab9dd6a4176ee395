// ReportError: the one place where a failure code becomes a message box.
#include <cstdio>

#include "app/graphics_app.h"

namespace {
constexpr size_t MessageBufferSize = 512;
}

void GraphicsApp::NoteEndingFailure(HRESULT code) {
    // A failure that is no HRESULT failure still ends the program as one.
    if (SUCCEEDED(endingFailure)) endingFailure = FAILED(code) ? code : E_FAIL;
}

void GraphicsApp::CloseAfterFailedFrame(HRESULT code) {
    NoteEndingFailure(code);
    SendMessageA(mainWindow, WM_CLOSE, 0, 0);
}

HRESULT GraphicsApp::ReportError(HRESULT code, ErrorNotice notice) {
    char text[MessageBufferSize];
    std::snprintf(text, sizeof text, "%s%s", ErrorMessageText(code), ErrorNoticeText(notice));
    const UINT icon = notice == NoticeFatal ? MB_ICONERROR : MB_ICONWARNING;
    MessageBoxA(nullptr, text, windowTitle, MB_OK | icon);
    if (notice == NoticeFatal) {
        NoteEndingFailure(code);
        // Sent, not posted: the shutdown has run by the time the report returns.
        if (mainWindow != nullptr) SendMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
    return code;
}
