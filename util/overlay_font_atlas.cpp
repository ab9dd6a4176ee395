// Building the glyph atlas: the printable ASCII characters are drawn white on black
// with GDI into a 32-bit DIB section, row by row with a one-pixel gap, and the upper
// four bits of each pixel's blue byte become the alpha of a white A4R4G4B4 texel.
#include "util/overlay_font.h"

namespace {

constexpr int FirstGlyph = 0x20;
constexpr int LastGlyph = 0x7E;

// The temporary GDI objects of one atlas build; freed on every path out of BuildAtlas.
struct GdiScratch {
    HDC dc = nullptr;
    HBITMAP section = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    HGDIOBJ previousFont = nullptr;

    ~GdiScratch() {
        // Objects leave the DC before they are deleted: a selected object cannot be.
        if (previousBitmap) SelectObject(dc, previousBitmap);
        if (previousFont) SelectObject(dc, previousFont);
        if (section) DeleteObject(section);
        if (dc) DeleteDC(dc);
        if (font) DeleteObject(font);
    }
};

DWORD WantedAtlasSize(DWORD fontSize) {
    if (fontSize > 40) return 1024;
    if (fontSize > 20) return 512;
    return 256;
}

}  // namespace

HRESULT OverlayFont::BuildAtlas(IDirect3DDevice8* newDevice) {
    device = newDevice;
    textScale = 1.0f;
    atlasWidth = atlasHeight = WantedAtlasSize(fontSize);

    // A device that cannot take the wanted size gets the largest atlas it can, with the
    // text scaled down to match.
    D3DCAPS8 caps{};
    HRESULT hr = device->GetDeviceCaps(&caps);
    if (FAILED(hr)) return hr;
    if (atlasWidth > caps.MaxTextureWidth) {
        textScale = static_cast<float>(caps.MaxTextureWidth) / static_cast<float>(atlasWidth);
        atlasWidth = atlasHeight = caps.MaxTextureWidth;
    }

    hr = device->CreateTexture(atlasWidth, atlasHeight, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &atlasTexture);
    if (FAILED(hr)) {
        atlasTexture = nullptr;
        return hr;
    }

    GdiScratch gdi;
    gdi.dc = CreateCompatibleDC(nullptr);
    if (!gdi.dc) return E_FAIL;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(atlasWidth);
    info.bmiHeader.biHeight = -static_cast<LONG>(atlasHeight);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    gdi.section = CreateDIBSection(gdi.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gdi.section || !bits) return E_FAIL;
    SetMapMode(gdi.dc, MM_TEXT);

    // Points to pixels at the device's resolution, scaled like the atlas.
    int pixelsPerInch = static_cast<int>(static_cast<float>(GetDeviceCaps(gdi.dc, LOGPIXELSY)) * textScale);
    int pixelHeight = MulDiv(static_cast<int>(fontSize), pixelsPerInch, 72);
    gdi.font = CreateFontA(-pixelHeight, 0, 0, 0, (styleFlags & FontBold) ? FW_BOLD : FW_NORMAL,
                           (styleFlags & FontItalic) ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, faceName);
    if (!gdi.font) return E_FAIL;

    gdi.previousBitmap = SelectObject(gdi.dc, gdi.section);
    gdi.previousFont = SelectObject(gdi.dc, gdi.font);
    SetTextColor(gdi.dc, RGB(255, 255, 255));
    SetBkColor(gdi.dc, RGB(0, 0, 0));
    SetTextAlign(gdi.dc, TA_LEFT | TA_TOP);

    LayOutGlyphs(gdi.dc);
    return FillAtlas(static_cast<const DWORD*>(bits));
}

void OverlayFont::LayOutGlyphs(HDC dc) {
    // Glyphs go left to right, each followed by one empty column; a glyph that would
    // pass the right edge starts a new row, one pixel below the glyph's own height.
    LONG x = 0, y = 0;
    for (int code = FirstGlyph; code <= LastGlyph; ++code) {
        char text[2] = {static_cast<char>(code), 0};
        SIZE size{};
        GetTextExtentPoint32A(dc, text, 1, &size);
        if (static_cast<int64_t>(x) + size.cx + 1 > static_cast<int64_t>(atlasWidth)) {
            x = 0;
            y += size.cy + 1;
        }
        ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, text, 1, nullptr);
        float* coords = glyphCoords[code - FirstGlyph];
        coords[0] = static_cast<float>(x) / static_cast<float>(atlasWidth);
        coords[1] = static_cast<float>(y) / static_cast<float>(atlasHeight);
        coords[2] = static_cast<float>(x + size.cx) / static_cast<float>(atlasWidth);
        coords[3] = static_cast<float>(y + size.cy) / static_cast<float>(atlasHeight);
        x += size.cx + 1;
    }
}

HRESULT OverlayFont::FillAtlas(const DWORD* dibPixels) {
    D3DLOCKED_RECT locked{};
    HRESULT hr = atlasTexture->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) return hr;
    for (DWORD r = 0; r < atlasHeight; ++r) {
        WORD* texel = reinterpret_cast<WORD*>(static_cast<BYTE*>(locked.pBits) + static_cast<ptrdiff_t>(r) * locked.Pitch);
        const DWORD* pixel = dibPixels + static_cast<size_t>(r) * atlasWidth;
        for (DWORD c = 0; c < atlasWidth; ++c) {
            DWORD alpha = (pixel[c] >> 4) & 0x0F;  // the upper four bits of the blue byte
            texel[c] = alpha ? static_cast<WORD>(alpha * 0x1000 + 0x0FFF) : 0;
        }
    }
    atlasTexture->UnlockRect(0);
    return S_OK;
}
