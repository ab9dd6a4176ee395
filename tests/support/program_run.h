// Running a tool as a user does, in a directory of its own, and reading what it
// leaves there.
#pragma once

#include <string>
#include <vector>

#include "platform/display/display.h"

namespace tessary::testing {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out, err;
};

// A fresh directory under /tmp, removed with everything in it when the object ends.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Runs `program` with `args` in `directory` through the shell, each argument quoted,
// with standard output to `stdoutPath` when one is given.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                      const std::string& stdoutPath = "");

std::string ReadFile(const std::string& path);
// The names in `directory`, sorted, without "." and "..".
std::vector<std::string> DirectoryEntries(const std::string& directory);
// Reads an 8-bit RGB PNG into 0x00RRGGBB pixels; false when it is not one.
bool ReadRgbPng(const std::string& path, platform::display::Image* image);

}  // namespace tessary::testing
