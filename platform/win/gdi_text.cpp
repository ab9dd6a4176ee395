// Fonts, text measurement and text output into the DIB section selected into a DC.
// Every pixel written is clipped to the bitmap (and to the caller's rectangle with
// ETO_CLIPPED); positions are computed in 64 bits so no coordinate can wrap.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/gdi.h"
#include "platform/win/gdi_objects.h"

using namespace platform::gdi;

namespace {

// Face names longer than this are cut, as a logical font's name field holds 32 bytes.
constexpr size_t kMaxFaceName = 31;

struct Area {
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
};

Area Intersect(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Area FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The bitmap a DC draws on, or null when it has none with pixels.
const Bitmap* Target(const DeviceContext& context) {
    const Bitmap* bitmap = FindAs<Bitmap>(Key(context.bitmap));
    return bitmap && bitmap->pixels ? bitmap : nullptr;
}

Area Bounds(const Bitmap* bitmap) { return bitmap ? Area{0, 0, bitmap->width, bitmap->height} : Area{}; }

// COLORREF holds red in its low byte; a DIB pixel holds blue there.
uint32_t ToPixel(COLORREF colour) {
    uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

// Each channel moves from the pixel toward the colour by coverage / 255, rounded.
uint32_t Mix(uint32_t pixel, uint32_t colour, uint32_t coverage) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t d = (pixel >> shift) & 0xFF, s = (colour >> shift) & 0xFF;
        out |= ((d * (255 - coverage) + s * coverage + 127) / 255) << shift;
    }
    return out;
}

void Fill(const Bitmap* bitmap, const Area& area, uint32_t pixel) {
    if (!bitmap || area.Empty()) return;
    for (int64_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = bitmap->Row(static_cast<int32_t>(y));
        std::fill(row + area.left, row + area.right, pixel);
    }
}

void DrawGlyph(const Bitmap* bitmap, const Area& clip, int64_t penX, int64_t baseline, const GlyphImage& glyph,
               uint32_t colour) {
    if (!bitmap || glyph.coverage.empty()) return;
    Area box{penX + glyph.left, baseline - glyph.top, penX + glyph.left + glyph.width,
             baseline - glyph.top + glyph.rows};
    Area area = Intersect(clip, box);
    if (area.Empty()) return;
    for (int64_t y = area.top; y < area.bottom; ++y) {
        uint32_t* row = bitmap->Row(static_cast<int32_t>(y));
        const uint8_t* coverage = glyph.coverage.data() + (y - box.top) * glyph.width;
        for (int64_t x = area.left; x < area.right; ++x) {
            uint32_t a = coverage[x - box.left];
            if (a) row[x] = Mix(row[x], colour, a);
        }
    }
}

RealFont* SelectedFont(const DeviceContext& context) { return Realise(FindAs<Font>(Key(context.font))); }

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    // Text runs left to right only, without underline or strike-out lines; the
    // character set, precisions and pitch leave the choice of face to fontconfig.
    (void)escapement, (void)orientation, (void)underline, (void)strikeOut, (void)charSet;
    (void)outPrecision, (void)clipPrecision, (void)pitchAndFamily;
    if (FontCreationFails()) return nullptr;
    Font font;
    font.request.height = height;
    font.request.width = width;
    font.request.weight = weight;
    font.request.italic = italic != 0;
    font.request.quality = quality;
    if (faceName) font.request.face.assign(faceName, strnlen(faceName, kMaxFaceName));
    font.real = RealFont::Open(font.request);
    if (!font.real) return nullptr;
    return ObjectHandle(Insert(Object{false, std::move(font)}));
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
    DeviceContext* context = FindDC(dc);
    if (!context || !size || length < 0 || (length > 0 && !text)) return FALSE;
    RealFont* font = SelectedFont(*context);
    if (!font) return FALSE;
    int64_t width = 0;
    for (int i = 0; i < length; ++i) width += font->Glyph(static_cast<unsigned char>(text[i])).advance;
    size->cx = static_cast<LONG>(std::min<int64_t>(width, INT32_MAX));
    size->cy = font->Ascent() + font->Descent();
    return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
    DeviceContext* context = FindDC(dc);
    if (!context || (length > 0 && !text)) return FALSE;
    const Bitmap* target = Target(*context);
    uint32_t background = ToPixel(context->backgroundColour);
    if ((options & ETO_OPAQUE) && rect) Fill(target, Intersect(Bounds(target), FromRect(*rect)), background);
    if (length == 0) return TRUE;
    RealFont* font = SelectedFont(*context);
    if (!font) return FALSE;

    // Pen positions from the start of the string: the advance widths, or the
    // caller's spacing when given.
    std::vector<int64_t> pen(length);
    int64_t width = 0;
    for (UINT i = 0; i < length; ++i) {
        pen[i] = width;
        width += dx ? dx[i] : font->Glyph(static_cast<unsigned char>(text[i])).advance;
    }
    int64_t cellHeight = font->Ascent() + font->Descent();
    int64_t left = x, top = y;
    switch (context->textAlign & TA_CENTER) {
        case TA_RIGHT: left -= width; break;
        case TA_CENTER: left -= width / 2; break;
        default: break;
    }
    switch (context->textAlign & TA_BASELINE) {
        case TA_BASELINE: top -= font->Ascent(); break;
        case TA_BOTTOM: top -= cellHeight; break;
        default: break;
    }

    Area clip = Bounds(target);
    if ((options & ETO_CLIPPED) && rect) clip = Intersect(clip, FromRect(*rect));
    if (context->backgroundMode == OPAQUE || ((options & ETO_OPAQUE) && !rect)) {
        Area cell{std::min(left, left + width), top, std::max(left, left + width), top + cellHeight};
        Fill(target, Intersect(clip, cell), background);
    }
    uint32_t colour = ToPixel(context->textColour);
    int64_t baseline = top + font->Ascent();
    for (UINT i = 0; i < length; ++i)
        DrawGlyph(target, clip, left + pen[i], baseline, font->Glyph(static_cast<unsigned char>(text[i])), colour);
    return TRUE;
}

namespace platform::gdi {

bool DescribeFont(HFONT handle, FontDescription* description) {
    RealFont* font = Realise(FindAs<Font>(Key(handle)));
    if (!font || !description) return false;
    *description = font->Description();
    return true;
}

size_t LiveObjectCount() { return CountNonStock(); }

void SetFontCreationFails(bool fails) { FontCreationFails() = fails; }

}  // namespace platform::gdi
