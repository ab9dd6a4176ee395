// The program's entry point: start-up, then the message loop.
#include "app/graphics_app.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (currentApp == nullptr) return 0;
    // Create has already reported its failure; the program ends quietly.
    if (FAILED(currentApp->Create(instance))) return 0;
    return currentApp->Run();
}
