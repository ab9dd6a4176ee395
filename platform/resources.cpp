// The resource script: menu 141 (the menu bar), menu 142 (the context menu),
// accelerator table 113, dialog 144 "Select Device" and icon 101.
#include "platform/resources.h"

#include <cstdlib>

namespace platform::resources {
namespace {

// Holds the program's menus, accelerators, dialog and icon as tables and drawing code, and hands
// them out by numeric id. ResourceId turns a Win32 resource name into such an id, and the Find
// functions return a pointer to the matching entry, or null. Each set is built on its first
// request and then stays unchanged, so the pointers remain valid while the program runs. Menus and
// accelerators meet in their command ids: 40002 means the same command from either menu or from
// F2.
MenuItem Item(const char* text, UINT id, UINT flags = MF_STRING) { return MenuItem{text, id, flags, {}}; }
MenuItem Separator() { return MenuItem{"", 0, MF_SEPARATOR, {}}; }
// A popup carries id 0 because it opens a submenu and sends no command; the item list is taken by
// value and moved in.
MenuItem Popup(const char* text, std::vector<MenuItem> items) { return MenuItem{text, 0, MF_POPUP, std::move(items)}; }

// The text after a tab is only a label: the key works through its entry in Accelerators, so the
// two must be changed together. The context menu has a single top-level popup, and its items lie
// one level down.
const std::vector<MenuTemplate>& Menus() {
    static const std::vector<MenuTemplate> menus = {
        {kMenuBar,
         {
             Popup("&File",
                   {
                       Item("&Change device...\tF2", 40002),
                       Separator(),
                       Item("E&xit\tESC", 40006),
                   }),
             Popup("&Settings",
                   {
                       Popup("Grid Size",
                             {
                                 Item("&32x32 Grid", 40011),
                                 Item("&64x64 Grid", 40012),
                                 Item("&96x96 Grid", 40020),
                                 Item("&128x128 Grid", 40013, MF_GRAYED),
                             }),
                       Popup("Point Size",
                             {
                                 Item("1/8 Point Size", 40015),
                                 Item("1/16 Point Size", 40016),
                                 Item("1/32 Point Size", 40017),
                                 Item("1/64 Point Size", 40018),
                             }),
                       Popup("Mode",
                             {
                                 Item("Geometry Only", 40031),
                                 Item("Texture Only", 40032),
                                 Item("Both", 40033),
                                 Item("Three Square", 40034),
                             }),
                       Separator(),
                       Item("Show Highlight\tH", 40019),
                       Separator(),
                       Item("&Invert Colours\tSpace", 40021),
                   }),
         }},
        {kContextMenu,
         {
             Popup("Context",
                   {
                       Item("&Change device...", 40002),
                       Item("E&xit", 40006),
                   }),
         }},
    };
    return menus;
}

const std::vector<AcceleratorTable>& Accelerators() {
    // FVIRTKEY makes 'H' mean the key and not the character, so Caps Lock makes no difference.
    // Shift and Alt must match exactly, which is why Down (40023) and Shift+Down (40029) need
    // separate entries. Commands 40003 and 40022 to 40030 have no menu item and are reached here
    // by key alone.
    constexpr BYTE key = FVIRTKEY | FNOINVERT;
    static const std::vector<AcceleratorTable> tables = {
        {kAccelerators,
         {
             {key, 'H', 40019},
             {key, 'I', 40021},
             {key, 'M', 40030},
             {key, VK_DOWN, 40023},
             {key | FSHIFT, VK_DOWN, 40029},
             {key, VK_ESCAPE, 40006},
             {key, VK_F2, 40002},
             {key, VK_LEFT, 40024},
             {key | FSHIFT, VK_LEFT, 40026},
             {key | FALT, VK_RETURN, 40003},
             {key, VK_RIGHT, 40025},
             {key | FSHIFT, VK_RIGHT, 40027},
             {key, VK_SPACE, 40021},
             {key, VK_UP, 40022},
             {key | FSHIFT, VK_UP, 40028},
             {key | FALT, 'X', 40006},
         }},
    };
    return tables;
}

// Positions and sizes are dialog units, which scale with the dialog's font. The order of controls
// is also the tab order, and a label's mnemonic moves to the control after it, so each label must
// stay directly before its combo box. Labels and group boxes share id -1 and cannot be looked up
// singly. WS_GROUP on 1016 and again on 1003 bounds the radio group to 1016 and 1018. A combo
// box's height includes its dropped list.
const std::vector<DialogTemplate>& Dialogs() {
    constexpr DWORD child = WS_CHILD | WS_VISIBLE;
    constexpr DWORD label = child | WS_GROUP | SS_LEFT | SS_CENTERIMAGE;
    constexpr DWORD list = child | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    static const std::vector<DialogTemplate> dialogs = {
        {kDeviceDialog,
         "Select Device",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT,
         0, 0, 267, 138,
         "MS Shell Dlg",
         8,
         {
             {-1, kButtonClass, "Rendering device", child | BS_GROUPBOX, 5, 5, 200, 45},
             {-1, kStaticClass, "&Adapter:", label, 22, 17, 65, 10},
             {1002, kComboBoxClass, "", list, 90, 15, 105, 100},
             {-1, kStaticClass, "&Device:", label, 22, 32, 65, 10},
             {1000, kComboBoxClass, "", list, 90, 30, 105, 100},
             {-1, kButtonClass, "Rendering mode", child | BS_GROUPBOX, 5, 52, 200, 45},
             {1016, kButtonClass, "Use desktop &window", child | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 62,
              85, 15},
             {1018, kButtonClass, "&Fullscreen mode:", child | BS_AUTORADIOBUTTON, 10, 77, 75, 15},
             {1003, kComboBoxClass, "", list | WS_GROUP, 90, 77, 105, 204},
             {-1, kButtonClass, "Multisample", child | BS_GROUPBOX, 5, 101, 200, 28},
             {-1, kStaticClass, "&Multisample Type:", label, 22, 113, 62, 10},
             {1005, kComboBoxClass, "", list, 90, 111, 105, 100},
             {IDOK, kButtonClass, "OK", child | BS_DEFPUSHBUTTON | WS_TABSTOP, 210, 10, 50, 14},
             {IDCANCEL, kButtonClass, "Cancel", child | BS_PUSHBUTTON | WS_TABSTOP, 210, 30, 50, 14},
         }},
    };
    return dialogs;
}

}  // namespace

// The application icon: one pixel magnified into a 4 x 4 grid of cells, with the
// four sample positions of 4x multisampling lit in the probe's colours. Drawn on a
// grid of 32 units; at other sizes each unit covers size/32 pixels, lines keep at
// least one pixel and a pixel is lit when its centre lies inside a dot.
IconImage RenderApplicationIcon(uint32_t size) {
    // Pixels are stored row by row as opaque ARGB. The cast comes before the multiplication so
    // that size * size is not computed in 32 bits. Size 0 gives an icon with no pixels.
    IconImage icon{kApplicationIcon, size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, 0xFF101418u)};
    if (size == 0) return icon;
    const double unit = size / 32.0;
    auto set = [&](int x, int y, uint32_t argb) {
        if (x >= 0 && x < static_cast<int>(size) && y >= 0 && y < static_cast<int>(size)) {
            icon.pixels[static_cast<size_t>(y) * size + x] = argb;
        }
    };
    // Lines at 0, 8, 16 and 24 units, and the last along the far edge.
    const int width = unit < 1.0 ? 1 : static_cast<int>(unit + 0.5);
    for (int line = 0; line <= 32; line += 8) {
        const int first = line == 32 ? static_cast<int>(size) - width : static_cast<int>(line * unit);
        for (int along = 0; along < static_cast<int>(size); ++along) {
            for (int across = first; across < first + width; ++across) {
                set(across, along, 0xFF3A4450u);
                set(along, across, 0xFF3A4450u);
            }
        }
    }
    // Offsets in sixteenths of the pixel from its centre, two units each; a dot
    // takes the unit squares within sqrt(5) units of its centre square.
    struct Dot { int dx, dy; uint32_t argb; };
    const Dot dots[] = {{-2, -6, 0xFF00FFFFu}, {6, -2, 0xFFFF00FFu}, {-6, 2, 0xFFFFFFFFu}, {2, 6, 0xFF00FFFFu}};
    // At size 32 squared distances are whole numbers, so 5.5 takes in 2² + 1² = 5 and leaves out
    // 2² + 2² = 8, with room for rounding on both sides.
    const double reach = 5.5 * unit * unit;
    for (const Dot& d : dots) {
        // At size 32 the first dot has its centre at (12.5, 4.5), the middle of pixel (12, 4).
        // Dots are drawn after the lines and so cover them.
        const double cx = (16 + 2 * d.dx + 0.5) * unit, cy = (16 + 2 * d.dy + 0.5) * unit;
        for (int y = 0; y < static_cast<int>(size); ++y) {
            for (int x = 0; x < static_cast<int>(size); ++x) {
                const double ex = x + 0.5 - cx, ey = y + 0.5 - cy;
                if (ex * ex + ey * ey <= reach) set(x, y, d.argb);
            }
        }
    }
    return icon;
}


const MenuTemplate* FindMenu(int id) {
    for (const MenuTemplate& m : Menus())
        if (m.id == id) return &m;
    return nullptr;
}

const AcceleratorTable* FindAccelerators(int id) {
    for (const AcceleratorTable& t : Accelerators())
        if (t.id == id) return &t;
    return nullptr;
}

const DialogTemplate* FindDialog(int id) {
    for (const DialogTemplate& d : Dialogs())
        if (d.id == id) return &d;
    return nullptr;
}

const IconImage* FindIcon(int id) {
    // Drawn once, on the first call whatever id it asks for, and always at 32 x 32; another size
    // needs RenderApplicationIcon itself.
    static const IconImage icon = RenderApplicationIcon(32);
    return id == icon.id ? &icon : nullptr;
}

int ResourceId(LPCSTR name) {
    // Null must go first, since it would also pass the integer test below and give id 0.
    if (name == nullptr) return -1;
    // A small integer passed as a pointer is no address, so this test must come before name[0] is
    // read.
    if (IS_INTRESOURCE(name)) return static_cast<int>(reinterpret_cast<uintptr_t>(name));
    if (name[0] != '#' || name[1] == '\0') return -1;
    long value = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return -1;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value cannot overflow however long the text is. "#101" runs
        // through 1, 10 and 101; "#65536", a lone "#" and names without "#" give -1.
        if (value > 0xFFFF) return -1;
    }
    return static_cast<int>(value);
}

}  // namespace platform::resources
