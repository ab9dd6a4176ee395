// The handle table of the drawing layer and its stock objects.
#include "platform/win/gdi_objects.h"

#include <unordered_map>

namespace platform::gdi {

namespace {

// Owns each object until Erase removes it, and remembers the keys of the stock objects, where 0
// means not made yet.
struct Table {
    std::unordered_map<uintptr_t, std::unique_ptr<Object>> objects;
    // Keys step by 16 from a base that no small integer or null reaches; they are
    // never handed out twice.
    uintptr_t nextKey = 0x10000;
    uintptr_t whiteBrush = 0;
    uintptr_t blackBrush = 0;
    uintptr_t systemFont = 0;
    uintptr_t defaultBitmap = 0;
    bool fontCreationFails = false;
};

Table& State() {
    static Table table;
    return table;
}

// The mark keeps stock objects out of CountNonStock, whatever flag the caller passed.
uintptr_t InsertStock(Object object) {
    object.stock = true;
    return Insert(std::move(object));
}

}  // namespace

// Takes ownership of the object; the first key is 0x10000, the next 0x10010.
uintptr_t Insert(Object object) {
    Table& table = State();
    uintptr_t key = table.nextKey;
    table.nextKey += 16;
    table.objects.emplace(key, std::make_unique<Object>(std::move(object)));
    return key;
}

// The pointer is lent: it survives later inserts but dangles once its key is erased.
Object* Find(uintptr_t key) {
    Table& table = State();
    auto it = table.objects.find(key);
    return it == table.objects.end() ? nullptr : it->second.get();
}

// Destroys the object with everything it owns, such as a font's open face; an unknown key is
// ignored.
void Erase(uintptr_t key) { State().objects.erase(key); }

size_t CountNonStock() {
    size_t count = 0;
    for (const auto& entry : State().objects)
        if (!entry.second->stock) ++count;
    return count;
}

// Repeated calls return the same handle, and an index not listed gives null.
HGDIOBJ Stock(int index) {
    Table& table = State();
    switch (index) {
        case WHITE_BRUSH:
            if (!table.whiteBrush) table.whiteBrush = InsertStock(Object{false, Brush{RGB(255, 255, 255), 0}});
            return ObjectHandle(table.whiteBrush);
        case BLACK_BRUSH:
            if (!table.blackBrush) table.blackBrush = InsertStock(Object{false, Brush{RGB(0, 0, 0), 0}});
            return ObjectHandle(table.blackBrush);
        case SYSTEM_FONT:
            if (!table.systemFont) {
                // A cell of 16 pixels in the default sans-serif face, opened when first used.
                Font font;
                // Positive, so this is the cell height. `real` stays empty until Realise opens it.
                font.request.height = 16;
                font.request.weight = FW_BOLD;
                font.request.quality = ANTIALIASED_QUALITY;
                table.systemFont = InsertStock(Object{false, std::move(font)});
            }
            return ObjectHandle(table.systemFont);
        default:
            return nullptr;
    }
}

HGDIOBJ DefaultBitmap() {
    Table& table = State();
    if (!table.defaultBitmap) {
        // Its pixels stay null, so text output finds no target in a DC that still has this bitmap.
        Bitmap bitmap;
        bitmap.width = 1;
        bitmap.height = 1;
        table.defaultBitmap = InsertStock(Object{false, std::move(bitmap)});
    }
    return ObjectHandle(table.defaultBitmap);
}

bool& FontCreationFails() { return State().fontCreationFails; }

RealFont* Realise(Font* font) {
    if (!font) return nullptr;
    // A failed open leaves `real` null, so the next call tries again; a font that is already open
    // is returned as it is.
    if (!font->real) font->real = RealFont::Open(font->request);
    return font->real.get();
}

}  // namespace platform::gdi
