// The drawing subset of the Windows-like layer: memory device contexts, 32-bit
// DIB sections, fonts found through fontconfig and rendered with FreeType, text
// measurement and opaque text output. Enough to rasterise a glyph atlas.
#pragma once

#include "platform/win/types.h"

using HANDLE = void*;

// CreateDIBSection takes only one plane of 32-bit BI_RGB pixels with a positive width and nonzero
// height. It works out the size itself: 256 by 256 needs 262144 bytes.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// Blue comes first, as in the bytes of a 32-bit DIB pixel; COLORREF has red in its low byte
// instead.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

constexpr int MM_TEXT = 1;
// GetDeviceCaps answers 96 for both, so a 12 point font is 16 pixels high.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
// Alignment values overlap: TA_CENTER contains the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM bit.
// Mask with 6 or 24 and compare whole values.
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Background modes: OPAQUE (the default) fills each text cell with the background
// colour; TRANSPARENT draws the glyphs only.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// No stored colour can equal this, because the colour setters keep only the low 24 bits.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr UINT GDI_ERROR = 0xFFFFFFFF;

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD NONANTIALIASED_QUALITY = 3;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FIXED_PITCH = 1;
constexpr DWORD VARIABLE_PITCH = 2;

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int SYSTEM_FONT = 13;

// Red goes into the low byte: RGB(255, 128, 0) is 0x000080FF.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// The pixels written through bits belong to the bitmap and are gone once DeleteObject succeeds.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Returns the object replaced. Select that one back before deleting yours, as DeleteObject refuses
// an object still selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int SetMapMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
UINT SetTextAlign(HDC dc, UINT align);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx);
int GetDeviceCaps(HDC dc, int index);
