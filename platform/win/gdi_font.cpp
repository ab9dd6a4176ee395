// Finding faces with fontconfig and rendering them with FreeType, with the sizing
// rules of the Windows-like layer: a negative height is the em size in pixels, a
// positive one the cell height (ascent + descent), both from the face's Windows
// ascent and descent.
#include "platform/win/gdi_font.h"

#include "platform/win/gdi.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi {

namespace {

// Larger sizes are refused rather than rendered into enormous glyph images.
constexpr int kMaxPixelHeight = 16384;
// The size a height of 0 stands for (a character height in pixels).
constexpr int kDefaultCharacterHeight = 12;

FT_Face AsFace(void* face) { return static_cast<FT_Face>(face); }

// Halves go up for non-negative numbers: RoundDiv(5, 2) is (5 + 1) / 2 = 3. The denominator must
// be positive, and the product handed in is formed in 64 bits before the result is narrowed.
int RoundDiv(int64_t number, int64_t denominator) {
    return static_cast<int>((number + denominator / 2) / denominator);
}

// Copies a fontconfig string property, or leaves `out` empty.
void GetString(FcPattern* pattern, const char* property, std::string* out) {
    // The string still belongs to the pattern, so it is copied here, before the caller destroys
    // the pattern.
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, property, 0, &value) == FcResultMatch && value)
        *out = reinterpret_cast<const char*>(value);
}

int GetInteger(FcPattern* pattern, const char* property, int fallback) {
    int value = fallback;
    if (FcPatternGetInteger(pattern, property, 0, &value) != FcResultMatch) return fallback;
    return value;
}

// The face file fontconfig prefers for the request, with what it says of the face.
struct Match {
    std::string file;
    int index = 0;
    std::string family;
    std::string style;
};

// The fontconfig configuration of the process, loaded on first use and released
// at exit, so that nothing fontconfig allocates for it outlives the process's end.
class FontConfiguration {
public:
    static FcConfig* Get() {
        static FontConfiguration configuration;
        return configuration.config_;
    }
    ~FontConfiguration() {
        if (config_) FcConfigDestroy(config_);
    }

private:
    // A failed load leaves null, and since the static is built only once, FindFace then fails for
    // the rest of the process.
    FontConfiguration() : config_(FcInitLoadConfigAndFonts()) {}
    FcConfig* config_;
};

// Describes the request as a fontconfig pattern, lets fontconfig pick the nearest installed face
// and copies the answer out before freeing it. An unknown face name therefore normally yields a
// substitute, not a failure.
bool FindFace(const FontRequest& request, Match* match) {
    FcConfig* config = FontConfiguration::Get();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!request.face.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face.c_str()));
    else
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Zero and negative weights mean 400 and larger ones stop at 1000. FcWeightFromOpenType then
    // converts to fontconfig's own scale, where 400 becomes 80 and 700 becomes 200.
    int weight = request.weight > 0 ? std::min(request.weight, 1000) : 400;
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // This is a preference, not a filter: a bitmap face can still come back, which is why Open has
    // a branch for one.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch: the first applies the configured aliases
    // and fallbacks, the second fills in properties still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    GetString(found, FC_FILE, &match->file);
    match->index = GetInteger(found, FC_INDEX, 0);
    GetString(found, FC_FAMILY, &match->family);
    GetString(found, FC_STYLE, &match->style);
    FcPatternDestroy(found);
    // Without a file there is nothing for FreeType to open; the index, family and style may be
    // missing.
    return !match->file.empty();
}

}  // namespace

// The FreeType library is shared by every open face and outlives the last of them.
struct RealFont::Library {
    FT_Library handle = nullptr;
    ~Library() {
        if (handle) FT_Done_FreeType(handle);
    }
    // The static holds only a weak reference, so the library closes with the last font that shares
    // it, and the next Open starts a new one.
    static std::shared_ptr<Library> Get() {
        static std::weak_ptr<Library> current;
        std::shared_ptr<Library> library = current.lock();
        if (library) return library;
        library = std::make_shared<Library>();
        // On failure the handle is cleared so that the destructor does not shut down a library
        // that never started. Nothing is stored in `current`, so a later call tries again.
        if (FT_Init_FreeType(&library->handle) != 0) {
            library->handle = nullptr;
            return nullptr;
        }
        current = library;
        return library;
    }
};

// Checks the size, finds the file, opens the face, decides which styles must be synthesised, then
// fixes the scale and cell metrics. Each early return destroys the partly built font, which
// releases whatever it already holds.
std::unique_ptr<RealFont> RealFont::Open(const FontRequest& request) {
    // Widened to 64 bits so that negating the smallest int cannot overflow in the range check
    // below.
    int64_t height = request.height == 0 ? -kDefaultCharacterHeight : request.height;
    int64_t width = std::llabs(static_cast<int64_t>(request.width));
    if (std::llabs(height) > kMaxPixelHeight || width > kMaxPixelHeight) return nullptr;

    Match match;
    if (!FindFace(request, &match)) return nullptr;

    std::unique_ptr<RealFont> font(new RealFont());
    font->library_ = Library::Get();
    if (!font->library_) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(font->library_->handle, match.file.c_str(), match.index, &face) != 0) return nullptr;
    // Stored at once so that the destructor closes the face on the later failure returns.
    font->face_ = face;
    // The symbol map is tried only when the face has no Unicode one; the flag makes Render look
    // codes up in the 0xF000 range.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
        font->symbolMap_ = true;

    FontDescription& d = font->description_;
    d.file = match.file;
    d.faceIndex = match.index;
    d.family = match.family;
    d.style = match.style;
    d.antialiased = request.quality != NONANTIALIASED_QUALITY;
    // The face file itself says whether it is bold or slanted; what it lacks is made up.
    int wantedWeight = request.weight > 0 ? request.weight : 400;
    auto* styleTable = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Either the style flag or a weight
    // class of 600 and up counts as bold, so a real bold face is not thickened again.
    bool faceIsBold = (face->style_flags & FT_STYLE_FLAG_BOLD) ||
                      (styleTable && styleTable->version != 0xFFFF && styleTable->usWeightClass >= 600);
    d.syntheticBold = wantedWeight >= 600 && !faceIsBold;
    d.syntheticItalic = request.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

    if (FT_IS_SCALABLE(face)) {
        // The cell is the face's Windows ascent and descent, from its OS/2 table when it
        // has one, else from its horizontal header.
        int64_t unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        int64_t ascentUnits = face->ascender;
        // FreeType gives the descender as negative below the baseline; here it becomes a positive
        // distance.
        int64_t descentUnits = -static_cast<int64_t>(face->descender);
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascentUnits = os2->usWinAscent;
            descentUnits = os2->usWinDescent;
        }
        // With no usable metrics the em is split four to one: 2048 units give 1638 above the
        // baseline and 410 below.
        if (ascentUnits + descentUnits <= 0) {
            ascentUnits = unitsPerEm * 4 / 5;
            descentUnits = unitsPerEm - ascentUnits;
        }
        int64_t cellUnits = ascentUnits + descentUnits;
        // With 2048 units per em, ascent 1854 and descent 434, a height of -16 gives an em of 16,
        // ascent 14 and descent 3, so the cell is 17 pixels. A height of 16 gives an em of 14,
        // ascent 13 and descent 3.
        if (height < 0) {
            d.pixelsPerEm = static_cast<int>(-height);
            d.ascent = RoundDiv(ascentUnits * d.pixelsPerEm, unitsPerEm);
            d.descent = RoundDiv(descentUnits * d.pixelsPerEm, unitsPerEm);
        } else {
            d.pixelsPerEm = std::max(1, RoundDiv(height * unitsPerEm, cellUnits));
            d.ascent = RoundDiv(ascentUnits * height, cellUnits);
            // Taken as the remainder, not rounded separately, so that ascent and descent add up to
            // exactly the requested height.
            d.descent = static_cast<int>(height) - d.ascent;
        }
        d.pixelsPerEm = std::max(d.pixelsPerEm, 1);
        int64_t xPixelsPerEm = d.pixelsPerEm;
        // A requested width changes only the horizontal scale: width 8 with 2048 units per em and
        // an average of 904 gives 18 pixels per em across. Without an OS/2 average the width is
        // ignored.
        if (width > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
            xPixelsPerEm = std::clamp<int64_t>(RoundDiv(width * unitsPerEm, os2->xAvgCharWidth), 1, kMaxPixelHeight);
        if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(xPixelsPerEm), static_cast<FT_UInt>(d.pixelsPerEm)) != 0)
            return nullptr;
    } else {
        // A bitmap face: the strike nearest the wanted height.
        if (face->num_fixed_sizes <= 0) return nullptr;
        // Em and cell heights are treated alike here, and the requested width plays no part. On a
        // tie the earlier strike stays.
        int64_t wanted = std::llabs(height);
        int best = 0;
        for (int i = 1; i < face->num_fixed_sizes; ++i)
            if (std::llabs(face->available_sizes[i].height - wanted) <
                std::llabs(face->available_sizes[best].height - wanted))
                best = i;
        if (FT_Select_Size(face, best) != 0) return nullptr;
        d.pixelsPerEm = static_cast<int>(face->size->metrics.y_ppem);
        // The metrics are in 64ths of a pixel and round up: 832 gives 13, 833 gives 14.
        d.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
        d.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    }
    return font;
}

RealFont::~RealFont() {
    // The face must close before its library. This body runs before the members are destroyed, so
    // `library_` is still held here.
    if (face_) FT_Done_Face(AsFace(face_));
}

// The reference stays valid for the font's lifetime, since filled slots are never replaced. A
// failed render is kept too, as an image without coverage, and is not retried.
const GlyphImage& RealFont::Glyph(unsigned char code) {
    std::optional<GlyphImage>& slot = glyphs_[code];
    if (!slot) slot = Render(code);
    return *slot;
}

GlyphImage RealFont::Render(unsigned char code) {
    GlyphImage image;
    FT_Face face = AsFace(face_);
    uint32_t character = symbolMap_ ? 0xF000u + code : AnsiToUnicode(code);
    // An unmapped character gives index 0, so the face's own missing-glyph shape is drawn.
    FT_UInt index = FT_Get_Char_Index(face, character);
    bool antialiased = description_.antialiased;
    // The load target matches the render mode used below, so that hinting suits the kind of pixels
    // produced.
    FT_Int32 loadFlags = antialiased ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    if (FT_Load_Glyph(face, index, loadFlags) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    // Only outlines are altered; an embedded bitmap is used as it is. This comes before the
    // advance is read because emboldening can widen it.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (description_.syntheticItalic) FT_GlyphSlot_Oblique(slot);
        if (description_.syntheticBold) FT_GlyphSlot_Embolden(slot);
    }
    // From 64ths to the nearest whole pixel: 608 (9.5) becomes 10. A negative advance counts as 0.
    image.advance = static_cast<int>(std::max<FT_Pos>(0, (slot->advance.x + 32) >> 6));
    // A failure from here on keeps the advance, so the pen still moves past a glyph that draws
    // nothing.
    if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return image;

    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return image;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.rows = static_cast<int>(bitmap.rows);
    image.coverage.assign(static_cast<size_t>(image.width) * image.rows, 0);
    for (int r = 0; r < image.rows; ++r) {
        // Source rows may be padded, so they step by `pitch`, while the copy is packed at `width`
        // bytes per row.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        uint8_t* out = image.coverage.data() + static_cast<size_t>(r) * image.width;
        for (int c = 0; c < image.width; ++c) {
            // Monochrome rows hold eight pixels per byte, leftmost in the high bit: column 10 is
            // byte 1, mask 0x20. Other grey depths are stretched to 0..255, so level 8 of 17
            // becomes 8 * 255 / 16 = 127.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                out[c] = (row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else if (bitmap.num_grays == 256 || bitmap.num_grays < 2)
                out[c] = row[c];
            else
                out[c] = static_cast<uint8_t>(row[c] * 255 / (bitmap.num_grays - 1));
        }
    }
    return image;
}

uint32_t AnsiToUnicode(unsigned char code) {
    // 0x80..0x9F carry typographic characters; the five unassigned codes stay as they are.
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // Code 0x80 gives entry 0, 0x20AC; outside this range the code is its own code point, so 0xE9
    // stays 0xE9.
    if (code >= 0x80 && code < 0xA0) return kHigh[code - 0x80];
    return code;
}

}  // namespace platform::gdi
