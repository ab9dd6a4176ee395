// PNG encoding through libpng into memory; the file is written by output_file.
#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "output_file.h"

namespace tools {
namespace {

// One object serves both the error and the write callbacks. It lives in EncodePng, outside the
// frame that holds the setjmp, so the message can still be read after Encode returns.
struct PngState {
    std::jmp_buf jump;
    char message[256] = {};
    std::vector<unsigned char>* out = nullptr;
};

// Must not return to libpng; control resumes at the setjmp in Encode, with the reason already
// stored.
void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    std::longjmp(state->jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Called many times during one encode, each time with the next piece of the stream, so the pieces
// are appended in order. The state is fetched through the error pointer, which is the same object
// that png_set_write_fn receives.
void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

void OnPngFlush(png_structp) {}

// Kept free of C++ objects with destructors, since libpng leaves through longjmp;
// the output vector lives with the caller.
bool Encode(PngState* state, const platform::display::Image& image, const std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state, OnPngError, OnPngWarning);
    if (png == nullptr) {
        // No libpng error handler has run here, so the reason is put where EncodePng looks for it.
        std::snprintf(state->message, sizeof state->message, "cannot start the PNG encoder");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(state->message, sizeof state->message, "cannot start the PNG encoder");
        return false;
    }
    // From here on a libpng error lands in this branch. Setting the jump before the calls below is
    // what makes their failures return false instead of jumping to an unset buffer.
    if (setjmp(state->jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, state, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The cast only satisfies libpng's signature; writing does not change the rows.
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePng(const platform::display::Image& image, std::vector<unsigned char>* png, std::string* error) {
    // The loops below index `pixels` by width and height, so a size that disagrees is refused
    // here: a 4 x 3 image must hold exactly 12 pixels.
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height) {
        *error = "there is no picture to write";
        return false;
    }
    std::vector<png_byte> bytes(static_cast<size_t>(image.width) * image.height * 3);
    std::vector<png_bytep> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) {
        // Rows are packed without padding: at width 10, row 2 starts at byte 60.
        png_bytep row = bytes.data() + static_cast<size_t>(y) * image.width * 3;
        rows[y] = row;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.pixels[static_cast<size_t>(y) * image.width + x];
            row[3 * x] = static_cast<png_byte>(pixel >> 16);
            row[3 * x + 1] = static_cast<png_byte>(pixel >> 8);
            row[3 * x + 2] = static_cast<png_byte>(pixel);
        }
    }
    // OnPngWrite appends, so anything the caller left in the vector would end up ahead of the PNG
    // signature. After a failure the vector may hold part of a stream.
    png->clear();
    PngState state;
    state.out = png;
    if (!Encode(&state, image, rows)) {
        *error = state.message;
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const platform::display::Image& image, std::string* error) {
    std::vector<unsigned char> png;
    std::string why;
    // EncodePng knows no path, so it is added here; errors from WriteOutputFile already carry it.
    if (!EncodePng(image, &png, &why)) {
        *error = "cannot write " + path + ": " + why;
        return false;
    }
    return WriteOutputFile(path, png, error);
}

}  // namespace tools
