// A memory DC with a 32-bit top-down DIB section selected, and the font helpers the
// drawing tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/win/gdi.h"
#include "platform/win/gdi_inspect.h"

namespace gdi_test {

inline HFONT MakeFont(int height, int weight = FW_NORMAL, bool italic = false,
                      DWORD quality = ANTIALIASED_QUALITY, const char* face = "Arial") {
    return CreateFontA(height, 0, 0, 0, weight, italic ? 1 : 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, VARIABLE_PITCH, face);
}

inline BITMAPINFO Info32(LONG width, LONG height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Pixels are read as the DIB holds them: 0x00RRGGBB, row 0 at the top (or, for a
// bottom-up canvas, at the end of memory).
struct Canvas {
    static constexpr uint32_t kUntouched = 0x00123456;

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previousBitmap = nullptr;
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    bool topDown = true;

    Canvas(int w, int h, bool topDownRows = true) : width(w), height(h), topDown(topDownRows) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = Info32(w, topDown ? -h : h);
        void* memory = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = static_cast<uint32_t*>(memory);
        previousBitmap = SelectObject(dc, bitmap);
        Fill(kUntouched);
    }
    ~Canvas() {
        SelectObject(dc, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Fill(uint32_t pixel) {
        for (int i = 0; i < width * height; ++i) bits[i] = pixel;
    }
    uint32_t At(int x, int y) const { return bits[(topDown ? y : height - 1 - y) * width + x]; }
};

}  // namespace gdi_test
