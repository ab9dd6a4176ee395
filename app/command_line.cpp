// The program's command line: --help, --version, or nothing at all.
#include "app/command_line.h"

#include <cstring>

// Matches the first argument exactly and case-sensitively, then rejects anything after it; problem
// is written only when UsageError is returned, and printing is left to the caller.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::string* problem) {
    // Also covers an argc of 0, so argv[1] is read only when it exists.
    if (argc <= 1) return CommandLineRequest::Run;
    const char* first = argv[1];
    // Stands for "not recognised" until a comparison below replaces it, so a new option must be
    // matched before the UsageError test.
    CommandLineRequest request = CommandLineRequest::UsageError;
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) request = CommandLineRequest::Help;
    if (std::strcmp(first, "--version") == 0) request = CommandLineRequest::Version;
    if (request == CommandLineRequest::UsageError) {
        *problem = std::string("unknown argument \"") + first + "\"";
        return request;
    }
    // argc counts the program's name: "--help --version" gives 3 and is refused, naming argv[2].
    if (argc > 2) {
        *problem = std::string("\"") + first + "\" takes nothing after it, not \"" + argv[2] + "\"";
        return CommandLineRequest::UsageError;
    }
    return request;
}

// The exit statuses are written out by hand and must stay in step with ExitCodeFailure and
// ExitCodeUsage.
const char* UsageText() {
    return "usage: tessary [--help] [--version]\n"
           "\n"
           "Shows where a graphics device takes its samples when it multisamples and where\n"
           "it samples textures, in a window on the desktop (X11 or Wayland). The device,\n"
           "mode and multisample type are chosen in the \"Select Device\" dialog (F2); keys\n"
           "and menus move the probe (see tessary(1)).\n"
           "\n"
           "  --help     print this text\n"
           "  --version  print the program's version\n"
           "\n"
           "Without a graphical display, tessary-capture renders the probe to PNG files.\n"
           "Exit status: 0 normal end, 1 no display or a failure ended the program,\n"
           "2 usage error.\n";
}
