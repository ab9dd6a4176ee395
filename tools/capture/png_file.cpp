// PNG output through libpng, written to a temporary file and renamed into place.
#include "png_file.h"

#include "text.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace capture {
namespace {

struct PngErrorState {
    std::jmp_buf jump;
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    std::longjmp(state->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Encodes into an open file; false with the reason in `error`. Kept free of C++
// objects with destructors, since libpng leaves through longjmp.
bool Encode(FILE* file, const platform::display::Image& image, const std::vector<png_bytep>& rows, std::string* error) {
    PngErrorState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (png == nullptr) {
        *error = "cannot start the PNG encoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "cannot start the PNG encoder";
        return false;
    }
    if (setjmp(state.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        *error = state.message;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WritePng(const std::string& path, const platform::display::Image& image, std::string* error) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        *error = "there is no picture to write";
        return false;
    }
    std::vector<png_byte> bytes(static_cast<size_t>(image.width) * image.height * 3);
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        png_bytep row = bytes.data() + static_cast<size_t>(y) * image.width * 3;
        rows[y] = row;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
            row[3 * x] = static_cast<png_byte>(pixel >> 16);
            row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
            row[3 * x + 2] = static_cast<png_byte>(pixel);
        }
    }

    std::string temporary = Cat(DirectoryOf(path), "/.tessary-capture-XXXXXX");
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        *error = Cat("cannot write ", path, ": ", std::strerror(errno));
        return false;
    }
    temporary = name.data();
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        *error = Cat("cannot write ", path, ": ", std::strerror(errno));
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    std::string encodeError;
    bool ok = Encode(file, image, rows, &encodeError);
    if (!ok) *error = Cat("cannot write ", path, ": ", encodeError);
    if (std::fflush(file) != 0 && ok) {
        *error = Cat("cannot write ", path, ": ", std::strerror(errno));
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        *error = Cat("cannot write ", path, ": ", std::strerror(errno));
        ok = false;
    }
    // A file made by mkstemp is private; a picture is for everyone to read.
    if (ok) {
        const mode_t mask = umask(0);
        umask(mask);
        chmod(temporary.c_str(), 0666 & ~mask);
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        *error = Cat("cannot write ", path, ": ", std::strerror(errno));
        ok = false;
    }
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace capture
