// GDK key values to virtual-key codes.
#include "platform/display/gtk/gtk_keys.h"

#include "platform/display/display.h"
#include "platform/win/user.h"

namespace platform::display::gtk {
namespace {

// Codes the window layer's header does not name.
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
constexpr uint32_t kKeyCount = 24;  // F1 to F24

struct KeyPair {
    guint keyval;
    uint32_t virtualKey;
};

// Left and right modifiers share one code, as do the main and keypad versions of a key, so callers
// cannot tell such pairs apart. GDK_KEY_ISO_Left_Tab is what Shift+Tab commonly produces, and it
// must still count as VK_TAB.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, VK_BACK},  {GDK_KEY_Tab, VK_TAB},         {GDK_KEY_ISO_Left_Tab, VK_TAB},
    {GDK_KEY_Return, VK_RETURN},   {GDK_KEY_KP_Enter, VK_RETURN}, {GDK_KEY_Shift_L, VK_SHIFT},
    {GDK_KEY_Shift_R, VK_SHIFT},   {GDK_KEY_Control_L, VK_CONTROL}, {GDK_KEY_Control_R, VK_CONTROL},
    {GDK_KEY_Alt_L, VK_MENU},      {GDK_KEY_Alt_R, VK_MENU},      {GDK_KEY_Meta_L, VK_MENU},
    {GDK_KEY_Meta_R, VK_MENU},     {GDK_KEY_Escape, VK_ESCAPE},   {GDK_KEY_space, VK_SPACE},
    {GDK_KEY_KP_Space, VK_SPACE},  {GDK_KEY_Page_Up, VK_PRIOR},   {GDK_KEY_KP_Page_Up, VK_PRIOR},
    {GDK_KEY_Page_Down, VK_NEXT},  {GDK_KEY_KP_Page_Down, VK_NEXT}, {GDK_KEY_End, VK_END},
    {GDK_KEY_KP_End, VK_END},      {GDK_KEY_Home, VK_HOME},       {GDK_KEY_KP_Home, VK_HOME},
    {GDK_KEY_Left, VK_LEFT},       {GDK_KEY_KP_Left, VK_LEFT},    {GDK_KEY_Up, VK_UP},
    {GDK_KEY_KP_Up, VK_UP},        {GDK_KEY_Right, VK_RIGHT},     {GDK_KEY_KP_Right, VK_RIGHT},
    {GDK_KEY_Down, VK_DOWN},       {GDK_KEY_KP_Down, VK_DOWN},    {GDK_KEY_Insert, kInsert},
    {GDK_KEY_KP_Insert, kInsert},  {GDK_KEY_Delete, kDelete},     {GDK_KEY_KP_Delete, kDelete},
};

// Letters, digits and function keys are contiguous runs, so the offset from the start of a run
// carries over: GDK_KEY_c is 2 past GDK_KEY_a and gives 'C', and so does GDK_KEY_C. Other values
// are looked up in kKeys; 0 means there is no code.
uint32_t FromKeyval(guint keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
    // The upper bound is exclusive: F24 is 23 past F1 and passes, while F25 falls through to the
    // table and ends as 0.
    if (keyval >= GDK_KEY_F1 && keyval < GDK_KEY_F1 + kKeyCount) return VK_F1 + (keyval - GDK_KEY_F1);
    for (const KeyPair& k : kKeys)
        if (k.keyval == keyval) return k.virtualKey;
    return 0;
}

}  // namespace

uint32_t VirtualKeyOf(const GdkEventKey* event) {
    guint keyval = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
    // Passing no modifiers undoes Shift, while keeping the event's group stays in the layout the
    // user has active.
    if (keymap && gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, static_cast<GdkModifierType>(0),
                                                      event->group, &keyval, nullptr, nullptr, nullptr)) {
        if (uint32_t vk = FromKeyval(keyval)) return vk;
    }
    // Reached when the translation fails or the unshifted symbol has no code; the event's own
    // keyval, with modifiers applied, may still have one.
    return FromKeyval(event->keyval);
}

uint32_t ModifiersOf(const GdkEventKey* event, uint32_t virtualKey) {
    uint32_t m = 0;
    if (event->state & GDK_SHIFT_MASK) m |= ModShift;
    if (event->state & GDK_CONTROL_MASK) m |= ModControl;
    if (event->state & GDK_MOD1_MASK) m |= ModAlt;
    // The state of a key event is the state before it: a modifier's own press is
    // not in it yet, its release still is.
    uint32_t own = 0;
    if (virtualKey == VK_SHIFT) own = ModShift;
    if (virtualKey == VK_CONTROL) own = ModControl;
    if (virtualKey == VK_MENU) own = ModAlt;
    // Only the key's own bit is corrected: pressing Ctrl with Shift held gives ModShift and
    // ModControl, and releasing Ctrl then leaves ModShift.
    if (own) {
        if (event->type == GDK_KEY_PRESS) m |= own;
        else m &= ~own;
    }
    return m;
}

}  // namespace platform::display::gtk
