// The drawing layer's process state: one table of device contexts and drawing
// objects, keyed by the handle values handed out. Handles are never reused, so a
// deleted handle stays invalid. Internal to the drawing layer.
#pragma once

#include <cstdint>
#include <memory>
#include <variant>

#include "platform/win/gdi.h"
#include "platform/win/gdi_font.h"

namespace platform::gdi {

// A 32-bit DIB section: pixels 0x00RRGGBB, rows of `width` pixels without padding.
struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;  // always positive
    bool topDown = true;
    std::unique_ptr<uint32_t[]> pixels;  // null for the default 1 x 1 bitmap of a new DC
    HDC selectedInto = nullptr;          // a bitmap lives in at most one DC at a time

    // The pixel row `y` counted from the top of the picture.
    uint32_t* Row(int32_t y) const {
        int32_t memoryRow = topDown ? y : height - 1 - y;
        return pixels.get() + static_cast<int64_t>(memoryRow) * width;
    }
};

struct Font {
    FontRequest request;
    std::unique_ptr<RealFont> real;  // opened on first use for the stock font
    int selections = 0;              // DCs that have it selected
};

struct Brush {
    COLORREF colour = 0;
    int selections = 0;
};

struct DeviceContext {
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backgroundColour = RGB(255, 255, 255);
    UINT textAlign = TA_LEFT | TA_TOP;
    int backgroundMode = OPAQUE;
    int mapMode = MM_TEXT;
};

struct Object {
    bool stock = false;
    std::variant<Bitmap, Font, Brush, DeviceContext> value;
};

// Adds an object and returns its key (the handle's value).
uintptr_t Insert(Object object);
Object* Find(uintptr_t key);
void Erase(uintptr_t key);
size_t CountNonStock();

template <class T>
T* FindAs(uintptr_t key) {
    Object* object = Find(key);
    return object ? std::get_if<T>(&object->value) : nullptr;
}
inline uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }
inline HGDIOBJ ObjectHandle(uintptr_t key) { return reinterpret_cast<HGDIOBJ>(key); }
inline DeviceContext* FindDC(HDC dc) { return FindAs<DeviceContext>(Key(dc)); }

// Stock objects, made on first use: the brushes, the default bitmap of a new DC and
// the system font.
HGDIOBJ Stock(int index);
HGDIOBJ DefaultBitmap();

// Set by tests to make CreateFontA fail.
bool& FontCreationFails();

// The realised face of a font object, opened if needed; null when it cannot be.
RealFont* Realise(Font* font);

}  // namespace platform::gdi
