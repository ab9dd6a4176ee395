// Key names of the command line and the keys of the program's accelerator table.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace capture {

// Reads "H", "Space", "Shift+Left", "Alt+Enter", ... (case does not matter).
// False when the name is not a key at all.
bool ParseKeyName(const std::string& name, KeyStroke* key);

// True when accelerator table 113 binds exactly this key and these modifiers.
bool IsBoundKey(const KeyStroke& key);
// The keys table 113 binds, named as ParseKeyName reads them, in table order.
std::vector<std::string> BoundKeyNames();

// True when the menu bar offers the command as an enabled item.
bool IsMenuCommand(uint16_t command);
// The enabled command ids of the menu bar, in menu order.
std::vector<uint16_t> MenuCommands();

}  // namespace capture
