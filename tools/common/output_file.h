// Writing a tool's output file whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace tools {

// Writes `bytes` to `path`. A regular file (or a name that is not there yet) gets a
// temporary file in the same directory, renamed over it only once it is complete, so
// a failure leaves the old file or nothing; a symbolic link keeps pointing where it
// did, and the file it points at is replaced. Anything else that is not a directory
// (a terminal, a pipe, /dev/stdout) is written into directly, since renaming over it
// would replace the device node or pipe rather than write to it. False with the
// reason in `error`, which names the path.
bool WriteOutputFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);

}  // namespace tools
