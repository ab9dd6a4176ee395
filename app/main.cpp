// The program: opens a window on the desktop through WinMain. The application
// object itself is defined with the scene. Without a desktop display it says so
// and points to the capture tool, which renders the same scene to PNG files.
// --help and --version are answered before any display is opened. Standard error
// says once, at start, why the hardware device is not offered when it is not.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/graphics_app.h"
#include "platform/d3d8/hardware_device.h"
#include "platform/display/desktop.h"
#include "platform/display/display.h"
#include "tessary_version.h"

namespace {

// Text the user asked for that cannot be written is a failure, not a success.
int Print(const char* text) {
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    if (!written) std::fprintf(stderr, "tessary: cannot write to standard output: %s\n", std::strerror(errno));
    return written ? 0 : ExitCodeFailure;
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    switch (ReadCommandLine(argc, argv, &problem)) {
    case CommandLineRequest::Help: return Print(UsageText());
    case CommandLineRequest::Version: return Print("tessary " TESSARY_VERSION "\n");
    case CommandLineRequest::UsageError:
        std::fprintf(stderr, "tessary: %s\n\n%s", problem.c_str(), UsageText());
        return ExitCodeUsage;
    case CommandLineRequest::Run: break;
    }
    std::string why;
    if (!platform::display::OpenDesktopDisplay(&why)) {
        std::fprintf(stderr,
                     "tessary needs a graphical display: %s.\n"
                     "tessary-capture renders the probe to PNG files; see tessary-capture --help.\n",
                     why.c_str());
        return 1;
    }
    // The program's own warning, when it starts on the reference device, does not say
    // why the hardware device is missing; this line does, once. Where it is offered,
    // the devices left out are said instead.
    const std::string noHardware = platform::d3d8::HardwareDeviceUnavailableReason();
    if (!noHardware.empty()) {
        std::fprintf(stderr, "tessary: the hardware device (HAL) is not offered: %s\n", noHardware.c_str());
    } else {
        for (const std::string& passed : platform::d3d8::DevicesPassedOver())
            std::fprintf(stderr, "tessary: not an adapter: %s\n", passed.c_str());
    }
    // The program takes nothing from its command line, which is empty here.
    char commandLine[] = "";
    int code = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
    // The desktop's windows go before the process does.
    platform::display::SetCurrent(nullptr);
    return code;
}
