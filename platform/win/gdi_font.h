// Real fonts behind HFONT: fontconfig finds the face file for a face name, weight
// and slant; FreeType scales and renders it. Internal to the drawing layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/gdi_inspect.h"
#include "platform/win/types.h"

namespace platform::gdi {

// What CreateFontA asked for, kept as given.
struct FontRequest {
    int height = 0;  // < 0: character (em) height in pixels; > 0: cell height; 0: the default size
    int width = 0;   // 0: the face's own proportions; else the wanted average character width
    int weight = 0;  // 0 means normal (400)
    bool italic = false;
    DWORD quality = 0;
    std::string face;  // empty: the default sans-serif face
};

// One rendered glyph: 8-bit coverage, `width` x `rows`, placed with its top-left
// corner at (pen x + left, baseline - top).
struct GlyphImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pixels
    std::vector<uint8_t> coverage;
};

class RealFont {
public:
    // Finds and opens the face; null when no face can be found or opened or the
    // size is out of range.
    static std::unique_ptr<RealFont> Open(const FontRequest& request);
    ~RealFont();
    RealFont(const RealFont&) = delete;
    RealFont& operator=(const RealFont&) = delete;

    int Ascent() const { return description_.ascent; }
    int Descent() const { return description_.descent; }
    const FontDescription& Description() const { return description_; }

    // The glyph of an 8-bit character, rendered once and then kept.
    const GlyphImage& Glyph(unsigned char code);

private:
    struct Library;
    RealFont() = default;
    GlyphImage Render(unsigned char code);

    std::shared_ptr<Library> library_;
    void* face_ = nullptr;  // FT_Face; kept opaque so FreeType stays out of this header
    bool symbolMap_ = false;
    FontDescription description_;
    std::array<std::optional<GlyphImage>, 256> glyphs_;
};

// The Unicode code point of an 8-bit character in the Western ANSI code page.
uint32_t AnsiToUnicode(unsigned char code);

}  // namespace platform::gdi
