// The texts shown for failure codes and the sentences appended for each notice.
#include "app/app_error.h"

#include "platform/d3d8/d3d8.h"

namespace {

// Both members are plain values; the texts are string literals, so callers may keep the pointers
// and must not free them.
struct ErrorMessage {
    HRESULT code;
    const char* text;
};

// Mixes the system's own codes with COM and Direct3D ones, since all are HRESULTs that can reach
// ErrorMessageText. A new code needs a row here to get its own text. E_FAIL has none, so a window
// that could not be created is reported with the generic message.
const ErrorMessage errorMessages[] = {
    {E_OUTOFMEMORY, "Not enough memory."},
    {AppErrDirect3DUnavailable,
     "Could not initialize Direct3D. You may\nwant to check that the latest version of\nDirectX is correctly "
     "installed on your\nsystem.  Also make sure that this program\nwas compiled with header files that match\n"
     "the installed DirectX DLLs."},
    {AppErrNoUsableDevice, "Could not find any compatible Direct3D\ndevices."},
    {AppErrDesktopModeUnusable,
     "This sample cannot run in a desktop\nwindow with the current display settings.\nPlease change your desktop "
     "settings to a\n16- or 32-bit display mode and re-run this\nsample."},
    {AppErrNoHardwareDevice, "No hardware-accelerated Direct3D devices\nwere found."},
    {AppErrHardwareLacksFeatures,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
    {AppErrHardwareCannotWindow,
     "Your Direct3D hardware accelerator cannot\nrender into a window.\nPress F2 while the app is running to see "
     "a\nlist of available devices and modes."},
    {AppErrHardwareCannotWindowOnDesktop,
     "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
     "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
    {AppErrHardwareLacksFeaturesOnDesktop,
     "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator with the "
     "current desktop display\nsettings.\nPress F2 while the app is running to see a\nlist of available devices "
     "and modes."},
    {AppErrLeakedReferences,
     "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
    {AppErrResourcesFailed, "Could not load required media."},
    {AppErrResetFailed, "Could not reset the Direct3D device."},
    {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
};

const char* const genericMessage =
    "Generic application error. Enable\ndebug output for detailed information.";

}  // namespace

// Scans the table from the top and compares the whole 32-bit code, not just its facility or
// severity. The first match wins, so a second row for the same code would never be used. The
// result is never null, even for a success code.
const char* ErrorMessageText(HRESULT code) {
    for (const ErrorMessage& message : errorMessages)
        if (message.code == code) return message.text;
    // Reached only after every row has failed to match.
    return genericMessage;
}

// The returned sentence is meant to follow a message text directly: its two leading line breaks
// leave one blank line between them.
const char* ErrorNoticeText(ErrorNotice notice) {
    // Without a default case, a compiler can warn when a new notice is added but not handled here.
    switch (notice) {
    case NoticeFatal:
        return "\n\nThis sample will now exit.";
    case NoticeReferenceFallback:
        return "\n\nSwitching to the reference rasterizer,\na software device that implements the entire\n"
               "Direct3D feature set, but runs very slowly.";
    }
    // An int32_t enum can hold values outside its enumerators; these append nothing, and the
    // caller still gets a valid string.
    return "";
}
