// The program's command line on Linux. The program itself takes nothing from it:
// only --help and --version are answered (before any display is opened), and any
// other argument is a usage error instead of being ignored.
#pragma once

#include <string>

enum class CommandLineRequest {
    Run,         // no arguments: start the program
    Help,        // --help: print the usage text, exit 0
    Version,     // --version: print the version, exit 0
    UsageError,  // anything else: say what was not understood, print the usage, exit 2
};

constexpr int ExitCodeUsage = 2;

// What the arguments after the program's name ask for; for a usage error, `problem`
// says which argument was not understood.
CommandLineRequest ReadCommandLine(int argc, const char* const* argv, std::string* problem);

// The usage text printed by --help and after a usage error.
const char* UsageText();
