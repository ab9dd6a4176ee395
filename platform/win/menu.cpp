// Menus as data: trees of items loaded from the resource script, their queries, and
// TrackPopupMenuEx, which lets the display show a popup and waits for its end.
#include <algorithm>
#include <cstring>

#include "platform/resources.h"
#include "platform/win/kernel.h"
#include "platform/win/user_state.h"

namespace platform::win {
namespace {

constexpr UINT kNoItem = 0xFFFFFFFFu;
// The flag bits that an item keeps from its template and that GetMenuState reports; others are
// dropped on load.
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP;

// Registers an empty menu, then fills it in template order. A popup is built by recursion into a
// menu with its own handle, which the parent's item holds.
HMENU BuildMenu(const std::vector<resources::MenuItem>& items) {
    HMENU menu = NewHandle<HMENU>();
    State().menus[HandleKey(menu)] = MenuRecord{};
    for (const resources::MenuItem& item : items) {
        MenuItemRecord r;
        r.flags = item.flags & kStateBits;
        r.id = item.id;
        r.text = item.text;
        if (item.flags & MF_POPUP) r.popup = BuildMenu(item.items);
        // Building a popup inserts further records into the menu table, so this menu's record is
        // looked up for each item instead of being held across the recursion.
        FindMenu(menu)->items.push_back(std::move(r));
    }
    return menu;
}

// The item at a position, or the command item with an id (searched depth first
// through the popups); null when there is none.
MenuItemRecord* FindItem(HMENU menu, UINT item, UINT flags) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    return FindMenuCommand(menu, item);
}

}  // namespace

MenuItemRecord* FindMenuCommand(HMENU menu, UINT id) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return nullptr;
    for (MenuItemRecord& r : m->items) {
        // A popup item is searched but never matched itself, whatever its id. With duplicate ids
        // the first in depth-first order wins.
        if (r.popup) {
            if (MenuItemRecord* found = FindMenuCommand(r.popup, id)) return found;
        } else if (!(r.flags & MF_SEPARATOR) && r.id == id) {
            return &r;
        }
    }
    return nullptr;
}

bool MenuCommandEnabled(HMENU menu, UINT id) {
    MenuItemRecord* r = FindMenuCommand(menu, id);
    return r && !(r->flags & (MF_GRAYED | MF_DISABLED));
}

void DestroyMenuTree(HMENU menu) {
    MenuRecord* m = FindMenu(menu);
    if (!m) return;
    // The popup handles are copied out because the erase below ends the record that m points to,
    // and the recursion needs them afterwards.
    std::vector<HMENU> popups;
    for (const MenuItemRecord& r : m->items)
        if (r.popup) popups.push_back(r.popup);
    UserState& s = State();
    s.menus.erase(HandleKey(menu));
    for (HMENU p : popups) DestroyMenuTree(p);
    // This runs for each popup in the tree as well, so a window using one of them as its menu is
    // detached too.
    for (auto& [key, w] : s.windows) {
        if (w->menu == menu) {
            w->menu = nullptr;
            Mirror(w->handle);
        }
    }
}

}  // namespace platform::win

using namespace platform::win;

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
    if (instance && instance != GetModuleHandleA(nullptr)) return nullptr;
    const platform::resources::MenuTemplate* t = platform::resources::FindMenu(platform::resources::ResourceId(name));
    return t ? BuildMenu(t->items) : nullptr;
}

HMENU GetMenu(HWND window) {
    Window* w = FindWindow(window);
    return w && IsTopLevel(*w) && FindMenu(w->menu) ? w->menu : nullptr;
}

BOOL SetMenu(HWND window, HMENU menu) {
    Window* w = FindWindow(window);
    if (!w || !IsTopLevel(*w) || (menu && !FindMenu(menu))) return FALSE;
    // Taken before the menu changes, so that Reframe gets the client area as it was under the old
    // menu. The old menu is not destroyed here; its handle stays valid.
    RECT oldClient = ClientRectOnScreen(*w);
    w->menu = menu;
    Reframe(window, oldClient);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    if (position < 0) return nullptr;
    MenuItemRecord* r = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // Destroying a popup on its own leaves its handle in the parent's item, so the handle is
    // checked against the menu table before it is returned.
    return r && FindMenu(r->popup) ? r->popup : nullptr;
}

BOOL DestroyMenu(HMENU menu) {
    if (!FindMenu(menu)) return FALSE;
    DestroyMenuTree(menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) ? TRUE : FALSE; }

int GetMenuItemCount(HMENU menu) {
    MenuRecord* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (position < 0) return kNoItem;
    MenuItemRecord* r = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    if (!r || r->popup) return kNoItem;
    return (r->flags & MF_SEPARATOR) ? 0 : r->id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItemRecord* r = FindItem(menu, item, flags);
    if (!r) return kNoItem;
    UINT state = r->flags & kStateBits;
    if (r->popup) {
        MenuRecord* p = FindMenu(r->popup);
        // A popup's item count goes above the low eight flag bits: three items add 0x300. A popup
        // that was destroyed counts as 0.
        state |= MF_POPUP | (static_cast<UINT>(p ? p->items.size() : 0) << 8);
    }
    return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int maxCount, UINT flags) {
    MenuItemRecord* r = FindItem(menu, item, flags);
    if (!r) return 0;
    if (!buffer || maxCount <= 0) return static_cast<int>(r->text.size());
    // One byte is reserved for the terminator: with maxCount 4, "Open" is copied as "Ope" and 3 is
    // returned. Without a usable buffer the full length is returned instead.
    size_t n = std::min(r->text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, r->text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    MenuItemRecord* r = FindItem(menu, item, enable & MF_BYPOSITION);
    if (!r) return -1;
    UINT previous = r->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item. The caller gets the
    // earlier bits: 0 means it was enabled, -1 that there is no such item.
    r->flags = (r->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*) {
    if (!FindMenu(menu) || !FindWindow(owner)) return FALSE;
    UserState& s = State();
    // Messages dispatched while the popup is open may start another one, so the outer tracking
    // state is saved here and put back after the loop.
    PopupTracking outer = s.tracking;
    s.tracking = PopupTracking{true, owner, menu, 0};
    SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
    platform::display::Display& d = CurrentDisplay();
    d.OpenPopupMenu(owner, menu, POINT{x, y}, flags);
    // The loop also ends when the owner is destroyed, which a dispatched message can cause; hence
    // the owner is looked up again before each later use.
    RunModalLoop([&d, owner] { return !d.PopupMenuOpen() || !FindWindow(owner); }, nullptr);
    // Read before the outer state is restored, which would overwrite it. It starts at 0, which
    // stands for no choice.
    UINT chosen = s.tracking.chosen;
    s.tracking = outer;
    if (FindWindow(owner)) SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // Posted rather than sent, so the owner handles the command from its message loop, after
    // WM_EXITMENULOOP. With TPM_RETURNCMD the id is only returned and no command is posted.
    if (chosen && FindWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return TRUE;
}
