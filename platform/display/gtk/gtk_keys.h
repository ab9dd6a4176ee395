// Keys of GDK as the window layer takes them: virtual-key codes and modifiers.
#pragma once

#include <gdk/gdk.h>

#include <cstdint>

namespace platform::display::gtk {

// The virtual-key code of the physical key, read from its unshifted meaning in the
// current layout (so Shift+1 is the key '1'); 0 for keys the layer has no code for.
uint32_t VirtualKeyOf(const GdkEventKey* event);

// Shift, Ctrl and Alt as held with this key event. A modifier key itself counts as
// held while it is down, as the desktop the program came from reports it.
uint32_t ModifiersOf(const GdkEventKey* event, uint32_t virtualKey);

}  // namespace platform::display::gtk
