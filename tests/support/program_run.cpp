/*
 * Runs a tool through the shell and reads back what it wrote: text, directory listings and PNG
 * images. RunProgram joins its quoted parts into one command line, sends the output to files and
 * loads them with ReadFile. ScratchDirectory gives a test a place of its own, which lives as long
 * as the object does.
 */
#include "tests/support/program_run.h"

#include <dirent.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessary::testing {
namespace {

// Single quotes keep every character literal but the single quote itself, so that one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty argument
// becomes '' and still counts as an argument.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
    // mkdtemp writes the final name over the X's, so this must be a writable array. If it fails,
    // path_ stays empty and the destructor removes nothing.
    char pattern[] = "/tmp/tessary-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    if (!path_.empty()) std::system(std::string("rm -rf ").append(Quote(path_)).c_str());
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                      const std::string& stdoutPath) {
    char pattern[] = "/tmp/tessary-run-XXXXXX";
    const std::string logs = mkdtemp(pattern) ? pattern : "/tmp";
    const std::string out = stdoutPath.empty() ? logs + "/out" : stdoutPath;
    const std::string err = logs + "/err";
    std::string command = "cd ";
    command.append(Quote(directory)).append(" && ").append(Quote(program));
    for (const std::string& arg : args) command.append(" ").append(Quote(arg));
    // The redirections take effect after the cd, so a relative stdoutPath lies in `directory`. A
    // tool that reads its input meets end of file at once instead of waiting.
    command.append(" >").append(Quote(out)).append(" 2>").append(Quote(err)).append(" </dev/null");
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (stdoutPath.empty()) run.out = ReadFile(out);
    run.err = ReadFile(err);
    std::system(std::string("rm -rf ").append(Quote(logs)).c_str());
    return run;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> DirectoryEntries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    // readdir promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

bool ReadRgbPng(const std::string& path, platform::display::Image* image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Noted before the next line asks libpng to convert. An image in another format is therefore
    // still converted and stored, but the result is false.
    const bool rgb8 = png.format == PNG_FORMAT_RGB;
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr)) return false;
    image->width = png.width;
    image->height = png.height;
    image->pixels.resize(static_cast<size_t>(png.width) * png.height);
    for (size_t i = 0; i < image->pixels.size(); ++i) {
        // Rows are packed without padding, so pixel i starts at byte 3 * i; bytes 12 34 56 (hex)
        // become 0x00123456.
        image->pixels[i] = (uint32_t{bytes[3 * i]} << 16) | (uint32_t{bytes[3 * i + 1]} << 8) | bytes[3 * i + 2];
    }
    return rgb8;
}

}  // namespace tessary::testing
