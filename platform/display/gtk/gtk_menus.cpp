// Menus on screen: GTK menu shells built from the window layer's menus (the menu
// bar of a window and the popup of TrackPopupMenuEx), with mnemonics, key hints
// shown as GTK shows accelerators, greyed items and separators.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "platform/display/gtk/gtk_display.h"
#include "platform/display/gtk/gtk_text.h"
#include "platform/win/user.h"

namespace platform::display::gtk {
namespace {

// Turns the window layer's menus into GTK menu shells and runs popup menus from opening to
// destruction. FillMenuShell walks a menu recursively and gives each plain item a heap-allocated
// command, which the item's activation passes to the display's input sink as a MenuCommand.
// OpenPopupMenu builds its shell the same way and tracks it in a PopupView shared with the signal
// handlers through a raw pointer. Closing has two stages: deactivation clears the open flag at
// once, and an idle callback destroys the widget later, so that the chosen item can still
// activate.
struct ItemCommand {
    GtkDisplay* display;
    HWND owner;
    uint16_t id;
};

// The sink is looked up at activation, not when the menu is built, so a sink set later is the one
// called; with none set the choice is dropped.
void OnItemActivate(GtkMenuItem*, gpointer data) {
    auto* c = static_cast<ItemCommand*>(data);
    if (c->display->Sink()) c->display->Sink()->MenuCommand(c->owner, c->id);
}

// GLib calls this when the signal's closure goes away, normally with the item, so the command
// lives as long as the handler that uses it.
void FreeItemCommand(gpointer data, GClosure*) { delete static_cast<ItemCommand*>(data); }

struct NamedKey {
    const char* name;
    guint keyval;
};

// Names are compared exactly, case included, which is why "ESC" and "Esc" both appear.
constexpr NamedKey kHintKeys[] = {
    {"ESC", GDK_KEY_Escape},  {"Esc", GDK_KEY_Escape},      {"Escape", GDK_KEY_Escape},
    {"Space", GDK_KEY_space}, {"Enter", GDK_KEY_Return},    {"Return", GDK_KEY_Return},
    {"Tab", GDK_KEY_Tab},     {"Del", GDK_KEY_Delete},      {"Delete", GDK_KEY_Delete},
    {"Ins", GDK_KEY_Insert},  {"Insert", GDK_KEY_Insert},   {"Backspace", GDK_KEY_BackSpace},
    {"Home", GDK_KEY_Home},   {"End", GDK_KEY_End},         {"PgUp", GDK_KEY_Page_Up},
    {"PgDn", GDK_KEY_Page_Down}, {"Left", GDK_KEY_Left},    {"Right", GDK_KEY_Right},
    {"Up", GDK_KEY_Up},       {"Down", GDK_KEY_Down},
};

// A key hint such as "F2", "ESC", "Space", "H" or "Ctrl+Shift+X" as a key and modifiers.
bool ParseHint(const std::string& hint, guint* keyval, GdkModifierType* modifiers) {
    std::string rest = hint;
    unsigned mods = 0;
    for (;;) {
        // A plus sign with nothing after it is not a separator but part of the key. "Ctrl++" takes
        // off "Ctrl" and leaves "+", which is then parsed as the single character.
        size_t plus = rest.find('+');
        if (plus == std::string::npos || plus + 1 >= rest.size()) break;
        std::string part = rest.substr(0, plus);
        if (strcasecmp(part.c_str(), "Ctrl") == 0) mods |= GDK_CONTROL_MASK;
        else if (strcasecmp(part.c_str(), "Shift") == 0) mods |= GDK_SHIFT_MASK;
        else if (strcasecmp(part.c_str(), "Alt") == 0) mods |= GDK_MOD1_MASK;
        else return false;
        rest = rest.substr(plus + 1);
    }
    guint key = 0;
    // The character is lowered because the keyval must not imply Shift: "H" becomes the key h with
    // no modifiers, and "Ctrl+Shift+X" becomes x with both masks.
    if (rest.size() == 1 && std::isprint(static_cast<unsigned char>(rest[0]))) {
        key = gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(static_cast<unsigned char>(rest[0]))));
    } else {
        for (const NamedKey& k : kHintKeys)
            if (rest == k.name) key = k.keyval;
        // "f2" is looked up as "F2". The range check rejects other key names that begin with F,
        // and also the void symbol returned for unknown names.
        if (key == 0 && (rest[0] == 'F' || rest[0] == 'f')) {
            std::string name = rest;
            name[0] = 'F';
            guint f = gdk_keyval_from_name(name.c_str());
            if (f >= GDK_KEY_F1 && f <= GDK_KEY_F35) key = f;
        }
    }
    // The outputs are written only on success, so a caller must not read them after false.
    if (key == 0 || key == GDK_KEY_VoidSymbol) return false;
    *keyval = key;
    *modifiers = static_cast<GdkModifierType>(mods);
    return true;
}

// Tries GTK's own accelerator label first and builds a two-label row only when the hint cannot be
// parsed as a key.
GtkWidget* NewItem(const std::string& text) {
    MenuText t = SplitMenuText(text);
    GtkWidget* item = gtk_menu_item_new_with_mnemonic(MnemonicLabel(t.label).c_str());
    if (t.hint.empty()) return item;
    guint keyval = 0;
    GdkModifierType modifiers{};
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    if (GTK_IS_ACCEL_LABEL(label) && ParseHint(t.hint, &keyval, &modifiers)) {
        // Shown only: the key itself reaches the window layer's accelerator table.
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), keyval, modifiers);
        return item;
    }
    // A hint GTK cannot name is shown as it stands, right-aligned.
    gtk_widget_destroy(item);
    // The replacement starts without a label, because a menu item holds a single child and that
    // has to be the box here.
    item = gtk_menu_item_new();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* main = gtk_label_new_with_mnemonic(MnemonicLabel(t.label).c_str());
    GtkWidget* hint = gtk_label_new(t.hint.c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(hint), "accelerator");
    gtk_box_pack_start(GTK_BOX(box), main, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(box), hint, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(item), box);
    return item;
}

// The buffer is zeroed first, so a lookup that writes nothing yields an empty string.
std::string ItemText(HMENU menu, int position) {
    char buffer[512] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

// Destroying the menu emits "destroy", whose handler clears p->menu. Returning G_SOURCE_REMOVE
// makes this run once for each g_idle_add.
gboolean DestroyLater(gpointer data) {
    auto* p = static_cast<PopupView*>(data);
    if (p->menu) gtk_widget_destroy(p->menu);
    return G_SOURCE_REMOVE;
}

// A popup attached to a window goes with that window's widgets.
void OnPopupDestroyed(GtkWidget*, gpointer data) { static_cast<PopupView*>(data)->menu = nullptr; }

// The item's activation comes after the popup lets go, so the menu is destroyed
// only on the next turn of the main loop.
void OnPopupDeactivate(GtkMenuShell*, gpointer data) {
    auto* p = static_cast<PopupView*>(data);
    // The flag lets only the first deactivation queue a destruction; OpenPopupMenu may also call
    // this handler directly.
    if (!p->open) return;
    p->open = false;
    g_idle_add(DestroyLater, p);
}

}  // namespace

void FillMenuShell(GtkDisplay* display, HWND owner, GtkWidget* shell, HMENU menu) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // All bits set means there is no item at this position, so it is skipped.
        if (state == 0xFFFFFFFFu) continue;
        GtkWidget* item = nullptr;
        if (state & MF_SEPARATOR) {
            item = gtk_separator_menu_item_new();
        } else {
            item = NewItem(ItemText(menu, i));
            if (state & MF_POPUP) {
                GtkWidget* sub = gtk_menu_new();
                // Submenus keep the same owner, so a command from any depth is reported for the
                // same window.
                FillMenuShell(display, owner, sub, GetSubMenu(menu, i));
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), sub);
            } else {
                auto* command = new ItemCommand{display, owner, static_cast<uint16_t>(GetMenuItemID(menu, i))};
                g_signal_connect_data(item, "activate", G_CALLBACK(OnItemActivate), command, FreeItemCommand,
                                      static_cast<GConnectFlags>(0));
            }
            // A greyed popup item is made insensitive as well, which keeps its submenu from
            // opening.
            if (state & (MF_GRAYED | MF_DISABLED)) gtk_widget_set_sensitive(item, FALSE);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    }
}

// Only top-level items are examined. Code 0 is refused first so that it can never match an item,
// and the cast through unsigned char keeps a byte such as 0xE9 from being sign-extended to
// 0xFFFFFFE9.
bool IsMenuBarMnemonic(HMENU menu, uint32_t virtualKey) {
    if (!menu || virtualKey == 0) return false;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (static_cast<uint32_t>(static_cast<unsigned char>(MnemonicKey(ItemText(menu, i)))) == virtualKey) return true;
    return false;
}

void GtkDisplay::OpenPopupMenu(HWND owner, HMENU menu, POINT screen, UINT) {
    // Views are dropped here, on the next opening, rather than in the signal handlers, which still
    // hold a pointer to them. One stays while it is open or its widget exists.
    popups_.erase(std::remove_if(popups_.begin(), popups_.end(),
                                 [](const std::unique_ptr<PopupView>& p) { return !p->open && !p->menu; }),
                  popups_.end());
    auto view = std::make_unique<PopupView>();
    PopupView* p = view.get();
    p->display = this;
    p->owner = owner;
    p->menu = gtk_menu_new();
    p->open = true;
    // Moving the unique_ptr into the vector leaves the view at the same address, so p stays valid
    // for the handlers, even when the vector grows.
    popups_.push_back(std::move(view));
    FillMenuShell(this, owner, p->menu, menu);
    gtk_widget_show_all(p->menu);
    g_signal_connect(p->menu, "deactivate", G_CALLBACK(OnPopupDeactivate), p);
    g_signal_connect(p->menu, "destroy", G_CALLBACK(OnPopupDestroyed), p);

    // The grab of a popup needs an input event; the right click that asked for the
    // menu is the last one, and without any a stand-in from the pointer serves.
    GdkEvent* standIn = nullptr;
    const GdkEvent* trigger = LastInput();
    NativeWindow* w = Find(owner);
    // Null when the owner has no native window or its area is not realized yet; the menu then
    // opens at the pointer.
    GdkWindow* anchor = w && w->area ? gtk_widget_get_window(w->area) : nullptr;
    if (!trigger) {
        standIn = gdk_event_new(GDK_BUTTON_RELEASE);
        GdkSeat* seat = gdk_display_get_default_seat(display_);
        if (seat) gdk_event_set_device(standIn, gdk_seat_get_pointer(seat));
        // Freeing the event releases its window, so it needs a reference of its own.
        if (anchor) standIn->button.window = GDK_WINDOW(g_object_ref(anchor));
        standIn->button.time = GDK_CURRENT_TIME;
        trigger = standIn;
    }
    if (anchor && gtk_widget_get_mapped(w->area)) {
        gtk_menu_attach_to_widget(GTK_MENU(p->menu), w->area, nullptr);
        // GTK wants the point relative to the area: screen x 130 with the client area's left edge
        // at 100 gives 30. Matching north-west corners puts the menu's top-left there.
        GdkRectangle at{screen.x - w->state.clientRect.left, screen.y - w->state.clientRect.top, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(p->menu), anchor, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    } else {
        gtk_menu_popup_at_pointer(GTK_MENU(p->menu), trigger);
    }
    if (standIn) gdk_event_free(standIn);
    // If the menu did not appear, no deactivation may follow, so it is closed by hand; otherwise
    // PopupMenuOpen would keep returning true.
    if (!gtk_widget_get_visible(p->menu) && p->open) OnPopupDeactivate(GTK_MENU_SHELL(p->menu), p);
}

// Goes by the flag, not the widget, so a menu awaiting its idle destruction already counts as
// closed.
bool GtkDisplay::PopupMenuOpen() const {
    for (const auto& p : popups_)
        if (p->open) return true;
    return false;
}

}  // namespace platform::display::gtk
