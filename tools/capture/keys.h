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

// A command item of the menu bar, named as a person reads it: the item's text
// without its & mnemonic marks and without the key hint after the tab.
struct MenuCommand {
    uint16_t id = 0;
    std::string name;      // "32x32 Grid", "Invert Colours"
    bool enabled = true;   // greyed items cannot be chosen
};

// Every command item of the menu bar, greyed ones included, in menu order.
std::vector<MenuCommand> MenuCommandItems();

// True when the menu bar offers the command as an enabled item.
bool IsMenuCommand(uint16_t command);
// The enabled command ids of the menu bar, in menu order.
std::vector<uint16_t> MenuCommands();

// Reads a --command value: an enabled item's id ("40011") or its name ("32x32
// grid", case does not matter). False with a reason that lists the names in `error`.
bool ParseMenuCommand(const std::string& text, uint16_t* command, std::string* error);
// The same against a given list of items. A name that two items with different ids
// share is refused as ambiguous; the same id under one name (a command that is in
// two places) is not.
bool ParseMenuCommand(const std::string& text, const std::vector<MenuCommand>& items, uint16_t* command,
                      std::string* error);

}  // namespace capture
