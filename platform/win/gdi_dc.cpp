// Memory device contexts, DIB sections and the selection and deletion of drawing
// objects. A bad or deleted handle makes every call fail with the value Windows
// uses for it and changes nothing.
#include <cstring>
#include <limits>

#include "platform/win/gdi.h"
#include "platform/win/gdi_objects.h"

using namespace platform::gdi;

namespace {

// The largest DIB section we allocate.
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 31;

// Takes an object out of a DC's slot: the slot's count or owner is released.
void Deselect(HDC dc, HGDIOBJ handle) {
    Object* object = Find(Key(handle));
    if (!object) return;
    if (auto* bitmap = std::get_if<Bitmap>(&object->value)) {
        if (bitmap->selectedInto == dc) bitmap->selectedInto = nullptr;
    } else if (auto* font = std::get_if<Font>(&object->value)) {
        if (font->selections > 0) --font->selections;
    } else if (auto* brush = std::get_if<Brush>(&object->value)) {
        if (brush->selections > 0) --brush->selections;
    }
}

bool IsSelected(const Object& object) {
    if (auto* bitmap = std::get_if<Bitmap>(&object.value)) return bitmap->selectedInto != nullptr;
    if (auto* font = std::get_if<Font>(&object.value)) return font->selections > 0;
    if (auto* brush = std::get_if<Brush>(&object.value)) return brush->selections > 0;
    return false;
}

// Sets one attribute of a DC and returns its previous value, or `failure` for a bad DC.
template <class T>
T Exchange(HDC dc, T DeviceContext::*field, T value, T failure) {
    DeviceContext* context = FindDC(dc);
    if (!context) return failure;
    T previous = context->*field;
    context->*field = value;
    return previous;
}

}  // namespace

HDC CreateCompatibleDC(HDC dc) {
    if (dc && !FindDC(dc)) return nullptr;
    DeviceContext context;
    context.bitmap = DefaultBitmap();
    context.font = Stock(SYSTEM_FONT);
    context.brush = Stock(WHITE_BRUSH);
    std::get<Font>(Find(Key(context.font))->value).selections++;
    std::get<Brush>(Find(Key(context.brush))->value).selections++;
    return reinterpret_cast<HDC>(Insert(Object{false, context}));
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* context = FindDC(dc);
    if (!context) return FALSE;
    Deselect(dc, context->bitmap);
    Deselect(dc, context->font);
    Deselect(dc, context->brush);
    Erase(Key(dc));
    return TRUE;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
    (void)offset;
    if (bits) *bits = nullptr;
    if (dc && !FindDC(dc)) return nullptr;
    if (!info || usage != DIB_RGB_COLORS || section != nullptr) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB)
        return nullptr;
    int64_t width = header.biWidth;
    int64_t height = header.biHeight;
    if (width <= 0 || height == 0) return nullptr;
    int64_t rows = height < 0 ? -height : height;
    if (width * rows * 4 > kMaxBitmapBytes) return nullptr;

    Bitmap bitmap;
    bitmap.width = static_cast<int32_t>(width);
    bitmap.height = static_cast<int32_t>(rows);
    bitmap.topDown = height < 0;
    // Zeroed, as the memory of a new section is.
    bitmap.pixels.reset(new uint32_t[static_cast<size_t>(width * rows)]());
    void* memory = bitmap.pixels.get();
    uintptr_t key = Insert(Object{false, std::move(bitmap)});
    if (bits) *bits = memory;
    return ObjectHandle(key);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ handle) {
    DeviceContext* context = FindDC(dc);
    Object* object = Find(Key(handle));
    if (!context || !object) return nullptr;
    HGDIOBJ previous = nullptr;
    if (auto* bitmap = std::get_if<Bitmap>(&object->value)) {
        if (context->bitmap == handle) return handle;
        // A bitmap can be drawn on through one DC only; the stock default bitmap is shared.
        if (!object->stock && bitmap->selectedInto != nullptr) return nullptr;
        previous = context->bitmap;
        Deselect(dc, previous);
        if (!object->stock) bitmap->selectedInto = dc;
        context->bitmap = handle;
    } else if (auto* font = std::get_if<Font>(&object->value)) {
        previous = context->font;
        font->selections++;
        Deselect(dc, previous);
        context->font = handle;
    } else if (auto* brush = std::get_if<Brush>(&object->value)) {
        previous = context->brush;
        brush->selections++;
        Deselect(dc, previous);
        context->brush = handle;
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ handle) {
    Object* object = Find(Key(handle));
    if (!object || std::holds_alternative<DeviceContext>(object->value)) return FALSE;
    if (object->stock) return TRUE;  // stock objects outlive every call
    // An object still selected into a DC stays: the DC would draw with freed memory.
    if (IsSelected(*object)) return FALSE;
    Erase(Key(handle));
    return TRUE;
}

HGDIOBJ GetStockObject(int index) { return Stock(index); }

int SetMapMode(HDC dc, int mode) {
    // Only the pixel mapping is supported: logical units are device pixels.
    if (mode != MM_TEXT) return 0;
    return Exchange(dc, &DeviceContext::mapMode, mode, 0);
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    return Exchange(dc, &DeviceContext::textColour, colour & 0x00FFFFFF, CLR_INVALID);
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    return Exchange(dc, &DeviceContext::backgroundColour, colour & 0x00FFFFFF, CLR_INVALID);
}

int SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(dc, &DeviceContext::backgroundMode, mode, 0);
}

UINT SetTextAlign(HDC dc, UINT align) { return Exchange(dc, &DeviceContext::textAlign, align, GDI_ERROR); }

int GetDeviceCaps(HDC dc, int index) {
    if (!FindDC(dc)) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        default:
            return 0;
    }
}
