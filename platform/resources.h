// The resource script as data: the menu bar and the context menu, the accelerator
// table, the device selection dialog template and the application icon. The window
// layer builds its menus, accelerator tables and dialogs from these records, and a
// desktop display builds its native menu bar and dialog widgets from the same ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/user.h"

namespace platform::resources {

constexpr int kApplicationIcon = 101;
constexpr int kMenuBar = 141;
constexpr int kContextMenu = 142;
constexpr int kAccelerators = 113;
constexpr int kDeviceDialog = 144;

// One entry of a menu: a command item, a separator or a popup with items of its own.
struct MenuItem {
    std::string text;  // with its & mnemonic and \t key hint; empty for a separator
    UINT id = 0;       // command id; 0 for separators and popups
    UINT flags = 0;    // MF_GRAYED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItem> items;  // popups only
};

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItem> items;  // the top level: a menu bar's popups, or one popup for a context menu
};

struct AcceleratorTable {
    int id = 0;
    std::vector<ACCEL> entries;  // in resource order
};

// Control classes of dialog templates.
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kComboBoxClass = "COMBOBOX";

struct DialogControl {
    int id = 0;             // -1 for controls the dialog never addresses
    std::string className;  // kButtonClass, kStaticClass or kComboBoxClass
    std::string text;
    DWORD style = 0;        // whole style, WS_CHILD and WS_VISIBLE included
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string fontFace;
    int fontPointSize = 0;
    std::vector<DialogControl> controls;  // in template order
};

// 0xAARRGGBB pixels, rows top to bottom.
struct IconImage {
    int id = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Lookups by resource id; null when the script has no such resource.
const MenuTemplate* FindMenu(int id);
const AcceleratorTable* FindAccelerators(int id);
const DialogTemplate* FindDialog(int id);
const IconImage* FindIcon(int id);  // icon 101 is 32 x 32

// Icon 101 drawn at `size` x `size` pixels, for desktops that want other sizes;
// at 32 it is the resource itself.
IconImage RenderApplicationIcon(uint32_t size);

// A resource name as the loading calls take it: an integer id (MAKEINTRESOURCEA) or
// a text "#<decimal id>". Returns -1 for any other name.
int ResourceId(LPCSTR name);

}  // namespace platform::resources
