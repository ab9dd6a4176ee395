// The program: opens a window on the desktop through WinMain. The application
// object itself is defined with the scene. Without a desktop display it says so
// and points to the capture tool, which renders the same scene to PNG files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/graphics_app.h"
#include "platform/display/desktop.h"
#include "platform/display/display.h"
#include "tessary_version.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        const bool written = std::printf("tessary %s\n", TESSARY_VERSION) > 0 && std::fflush(stdout) == 0;
        if (!written) std::fprintf(stderr, "tessary: cannot write to standard output: %s\n", std::strerror(errno));
        return written ? 0 : 1;
    }
    std::string why;
    if (!platform::display::OpenDesktopDisplay(&why)) {
        std::fprintf(stderr,
                     "tessary needs a graphical display: %s.\n"
                     "tessary-capture renders the probe to PNG files; see tessary-capture --help.\n",
                     why.c_str());
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
    // The desktop's windows go before the process does.
    platform::display::SetCurrent(nullptr);
    return code;
}
