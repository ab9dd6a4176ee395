// The system's own failure codes and the ways a failure is presented to the user.
#pragma once

#include "platform/win/types.h"

// HRESULT failure codes of facility 0x200 with the severity bit set.
enum AppError : HRESULT {
    AppErrDirect3DUnavailable = static_cast<HRESULT>(0x82000001u),
    AppErrNoUsableDevice = static_cast<HRESULT>(0x82000003u),
    AppErrDesktopModeUnusable = static_cast<HRESULT>(0x82000004u),
    AppErrNoHardwareDevice = static_cast<HRESULT>(0x82000005u),
    AppErrHardwareLacksFeatures = static_cast<HRESULT>(0x82000006u),
    AppErrHardwareCannotWindow = static_cast<HRESULT>(0x82000007u),
    AppErrHardwareCannotWindowOnDesktop = static_cast<HRESULT>(0x82000008u),
    AppErrHardwareLacksFeaturesOnDesktop = static_cast<HRESULT>(0x82000009u),
    AppErrLeakedReferences = static_cast<HRESULT>(0x8200000Au),
    AppErrResourcesFailed = static_cast<HRESULT>(0x8200000Bu),
    AppErrResetFailed = static_cast<HRESULT>(0x8200000Cu),
};

// How ReportError presents a message.
enum ErrorNotice : int32_t {
    NoticeFatal = 1,              // error icon, exit sentence, then the window is closed
    NoticeReferenceFallback = 2,  // warning icon, the switch to the reference rasterizer is announced
};

// The user-facing text for a code; every code not in the table gets the generic text.
const char* ErrorMessageText(HRESULT code);
// The sentence appended for a notice ("" for a notice that appends nothing).
const char* ErrorNoticeText(ErrorNotice notice);
