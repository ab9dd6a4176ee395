// Writing the picture to the destination the command line names.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text.h"

namespace capture {
namespace {

std::string Reason(const std::string& path, int code) { return Cat("cannot write ", path, ": ", std::strerror(code)); }

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes everything, going on after short writes and interruptions; errno tells why not.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The name a symbolic link chain ends in (which may not exist yet); the path
// itself when it is no link. False with errno set for a loop or a failed read.
bool FollowLinks(const std::string& path, std::string* target) {
    std::string current = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            *target = current;
            return true;
        }
        std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n < 0) return false;
        const std::string next(link.data(), static_cast<size_t>(n));
        current = next.starts_with('/') ? next : Cat(DirectoryOf(current), "/", next);
    }
    errno = ELOOP;
    return false;
}

// The whole picture into a temporary file beside `target`, renamed over it.
bool ReplaceWhole(const std::string& shown, const std::string& target, mode_t mode,
                  const std::vector<uint8_t>& bytes, std::string* error) {
    std::string temporary = Cat(DirectoryOf(target), "/.tessary-capture-XXXXXX");
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        *error = Reason(shown, errno);
        return false;
    }
    // mkstemp makes the file private; it takes the mode the picture is to have.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
    int code = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && std::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        *error = Reason(shown, code);
    }
    return ok;
}

// Opens an existing non-regular file (a device, a FIFO) and writes into it.
bool WriteInPlace(const std::string& shown, const std::string& target, const std::vector<uint8_t>& bytes,
                  std::string* error) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = Reason(shown, errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    int code = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (!ok) *error = Reason(shown, code);
    return ok;
}

}  // namespace

bool WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    // Standard output is written where it stands, also when it is named by a link
    // (/dev/stdout) to the file it was redirected to, which keeps what is already there.
    if (IsStandardOutput(path)) {
        if (!WriteAll(STDOUT_FILENO, bytes)) {
            *error = Cat("cannot write the picture to standard output: ", std::strerror(errno));
            return false;
        }
        return true;
    }
    std::string target;
    if (!FollowLinks(path, &target)) {
        *error = Reason(path, errno);
        return false;
    }
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            *error = Reason(path, errno);
            return false;
        }
        const mode_t mask = umask(0);
        umask(mask);
        return ReplaceWhole(path, target, 0666 & ~mask, bytes, error);
    }
    if (S_ISDIR(info.st_mode)) {
        *error = Reason(path, EISDIR);
        return false;
    }
    if (S_ISREG(info.st_mode)) return ReplaceWhole(path, target, info.st_mode & 07777, bytes, error);
    return WriteInPlace(path, target, bytes, error);
}

bool IsStandardOutput(const std::string& path) {
    if (path == "-") return true;
    struct stat named {}, out {};
    if (stat(path.c_str(), &named) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
    return named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

bool PrintToStandardOutput(const std::string& text, std::string* error) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    if (std::fflush(stdout) != 0 || !written || std::ferror(stdout)) {
        *error = Cat("cannot write to standard output: ", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace capture
