// PNG output: encoded in memory by libpng, then written where the command line says.
#include "png_file.h"

#include "output_file.h"
#include "text.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace capture {
namespace {

// Passed to libpng as its error pointer, so OnPngError can reach the jump target. The message is
// copied here because libpng may build its text in a stack frame that the jump discards.
struct PngErrorState {
    std::jmp_buf jump;
    char message[256] = {};
};

// libpng requires an error handler that does not return, hence the jump back into Encode. A text
// longer than 255 characters is cut, and stays terminated.
void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    std::longjmp(state->jump, 1);
}

// With a null handler libpng would print its warnings to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Has to exist although there is nothing to flush: given a null flush function, libpng falls back
// to one that treats the I/O pointer as a FILE.
void FlushNothing(png_structp) {}

// Encodes into `out`; false with the reason in `error`. Kept free of C++ objects
// with destructors, since libpng leaves through longjmp.
bool Encode(std::vector<uint8_t>* out, const platform::display::Image& image, const std::vector<png_bytep>& rows,
            std::string* error) {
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
    // Set only after both structs exist, so the error path can free both. Neither pointer changes
    // after this point, which keeps their values defined after the jump.
    if (setjmp(state.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        *error = state.message;
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePng(const std::string& path, const platform::display::Image& image, std::string* error) {
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        *error = "there is no picture to write";
        return false;
    }
    // Widened before multiplying: 40000 x 40000 x 3 is 4,800,000,000, which would wrap in 32 bits.
    std::vector<png_byte> bytes(static_cast<size_t>(image.width) * image.height * 3);
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        png_bytep row = bytes.data() + static_cast<size_t>(y) * image.width * 3;
        // The pointer stays good because `bytes` is never resized after this.
        rows[y] = row;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
            // Each cast keeps the low eight bits: 0x00112233 becomes 0x11, 0x22, 0x33, and the top
            // byte is dropped.
            row[3 * x] = static_cast<png_byte>(pixel >> 16);
            row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
            row[3 * x + 2] = static_cast<png_byte>(pixel);
        }
    }

    std::vector<uint8_t> encoded;
    std::string reason;
    // Encoding ends before the output is touched, so an encoder error leaves whatever is at `path`
    // as it was.
    if (!Encode(&encoded, image, rows, &reason)) {
        *error = Cat("cannot encode the picture: ", reason);
        return false;
    }
    return WriteOutput(path, encoded, error);
}

}  // namespace capture
