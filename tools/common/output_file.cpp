/*
 * Writes a byte buffer to a path, choosing the way by what the path currently names.
 * WriteOutputFile examines the target first, then hands regular files and new names to Replace,
 * and devices or pipes to WriteInto. Both push the bytes through WriteAll and count a failed close
 * as a failed write. Symbolic links are resolved before replacing, because a rename acts on the
 * link itself.
 */
#include "output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {
namespace {

std::string Failure(const std::string& path, const char* why) { return "cannot write " + path + ": " + why; }

// The temporary file must share the target's directory, since rename cannot cross file systems.
// "a.png" gives ".", "/a.png" gives "/", and "out/a.png" gives "out".
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A write may take only part of the data, so the loop resumes at `done`; a signal before any byte
// was taken just repeats the call. An empty buffer succeeds without writing.
bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool WriteInto(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
    // No O_CREAT: the caller has already seen that the target exists.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = Failure(path, std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok) *error = Failure(path, std::strerror(errno));
    // Some file systems report a write error only at close. An earlier reason is kept, as it is
    // the first cause.
    if (close(fd) != 0 && ok) {
        *error = Failure(path, std::strerror(errno));
        ok = false;
    }
    return ok;
}

bool Replace(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
    std::string temporary = DirectoryOf(path) + "/.tessary-output-XXXXXX";
    // mkstemp fills in the X characters in place, so it needs a writable, terminated buffer.
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = Failure(path, std::strerror(errno));
        return false;
    }
    temporary = name.data();
    bool ok = WriteAll(fd, bytes);
    if (!ok) *error = Failure(path, std::strerror(errno));
    if (close(fd) != 0 && ok) {
        *error = Failure(path, std::strerror(errno));
        ok = false;
    }
    // A file made by mkstemp is private; an output file is for everyone to read.
    if (ok) {
        // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // mode 0644.
        const mode_t mask = umask(0);
        umask(mask);
        chmod(temporary.c_str(), 0666 & ~mask);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = Failure(path, std::strerror(errno));
        ok = false;
    }
    // Reached by a failed write, close or rename, so no temporary file stays behind.
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace

bool WriteOutputFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error) {
    if (path.empty()) {
        *error = "cannot write a file without a name";
        return false;
    }
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) {
        if (errno != ENOENT) {
            *error = Failure(path, std::strerror(errno));
            return false;
        }
        // stat follows links, so ENOENT also comes from a link whose target is gone; lstat sees
        // the link itself and tells the two apart.
        struct stat link {};
        if (lstat(path.c_str(), &link) == 0) {
            *error = Failure(path, "it is a symbolic link to nothing");
            return false;
        }
        return Replace(path, bytes, error);
    }
    if (S_ISDIR(target.st_mode)) {
        *error = Failure(path, "it is a directory");
        return false;
    }
    if (!S_ISREG(target.st_mode)) return WriteInto(path, bytes, error);
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            *error = Failure(path, std::strerror(errno));
            return false;
        }
        return Replace(resolved, bytes, error);
    }
    return Replace(path, bytes, error);
}

}  // namespace tools
