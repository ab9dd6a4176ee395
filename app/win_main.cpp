// The program's entry point: start-up, then the message loop.
#include "app/graphics_app.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (currentApp == nullptr) return 0;
    // Create has already reported its failure. A start cut short by the user's own
    // close (during a warning) is no failure of the program.
    if (FAILED(currentApp->Create(instance))) return FAILED(currentApp->endingFailure) ? ExitCodeFailure : 0;
    return currentApp->Run();
}
