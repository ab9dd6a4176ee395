// tessary_icon_png SIZE FILE.png: icon 101 of the resource script drawn at SIZE x
// SIZE pixels as an RGBA PNG, for the desktop's icon theme. Run by the build, so
// the installed icons come from the one icon the program itself shows.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/resources.h"

int main(int argc, char** argv) {
    const unsigned long size = argc == 3 ? std::strtoul(argv[1], nullptr, 10) : 0;
    if (size == 0 || size > 1024) {
        std::fprintf(stderr, "usage: %s SIZE FILE.png (SIZE from 1 to 1024)\n", argv[0]);
        return 2;
    }
    const platform::resources::IconImage icon = platform::resources::RenderApplicationIcon(static_cast<uint32_t>(size));
    std::vector<png_byte> rgba(icon.pixels.size() * 4);
    for (size_t i = 0; i < icon.pixels.size(); ++i) {
        const uint32_t argb = icon.pixels[i];
        rgba[4 * i] = static_cast<png_byte>(argb >> 16);
        rgba[4 * i + 1] = static_cast<png_byte>(argb >> 8);
        rgba[4 * i + 2] = static_cast<png_byte>(argb);
        rgba[4 * i + 3] = static_cast<png_byte>(argb >> 24);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = icon.width;
    image.height = icon.height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], image.message);
        return 1;
    }
    return 0;
}
