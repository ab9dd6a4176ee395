// Where the picture goes: a file replaced whole, a device or FIFO written as it
// is, or standard output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// Writes `bytes` to `path`:
// - "-", or a name of the file standard output is (/dev/stdout): standard output,
//   written where it stands;
// - a regular file, or a name that does not exist yet: a temporary file in the
//   same directory, renamed over the name once complete, so a failure leaves the
//   old file (or none); an existing file keeps its mode, a new one gets 0666 less
//   the umask;
// - a symbolic link: followed, and its target written by the rules here;
// - a directory: refused;
// - anything else (a character device, a FIFO, ...): opened and written in place.
// False with "cannot write PATH: REASON" (the system's reason) in `error`.
bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// True when `path` names the file standard output is ("-", /dev/stdout, or the
// very file it was redirected to).
bool IsStandardOutput(const std::string& path);

// Writes `text` to standard output and flushes it; false with the reason in `error`.
bool PrintToStandardOutput(const std::string& text, std::string* error);

}  // namespace capture
