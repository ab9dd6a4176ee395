// Key names of the command line, matched against accelerator table 113, and the
// commands of menu bar 141 by id or by name.
#include "keys.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

#include "platform/display/display.h"
#include "platform/resources.h"
#include "platform/win/user.h"
#include "text.h"

namespace capture {
namespace {

// Translates between the text a user types and the numeric codes of the program's accelerator
// table and menu bar, in both directions. ParseKeyName turns a name into a KeyStroke without
// looking at the accelerator table; IsBoundKey then compares that stroke with the table, so a
// caller that wants a usable key needs both, in that order. The menu functions start from
// CollectCommands, which flattens the menu tree into a list that they filter or search. Nothing is
// cached: the resources are looked up again on each call.
struct NamedKey {
    const char* name;
    uint32_t virtualKey;
};

// KeyBaseName prints the spelling given here, while ParseKeyName accepts it in any case. No entry
// may have virtual key 0, because the parser uses 0 for "not found yet".
constexpr NamedKey NamedKeys[] = {
    {"Space", VK_SPACE}, {"Up", VK_UP},       {"Down", VK_DOWN}, {"Left", VK_LEFT},
    {"Right", VK_RIGHT}, {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},
};

struct NamedModifier {
    const char* prefix;
    uint32_t modifier;
    BYTE accelFlag;
};

// Each row ties one prefix to two different encodings, the display's modifier bit and the
// accelerator table's flag. The row order is also the order in which BoundKeyNames puts the
// prefixes.
constexpr NamedModifier Modifiers[] = {
    {"Shift+", platform::display::ModShift, FSHIFT},
    {"Ctrl+", platform::display::ModControl, FCONTROL},
    {"Alt+", platform::display::ModAlt, FALT},
};

std::string KeyBaseName(uint32_t virtualKey) {
    for (const NamedKey& key : NamedKeys) {
        if (key.virtualKey == virtualKey) return key.name;
    }
    // VK_F1 to VK_F12 are consecutive, so VK_F1 + 11 gives "F12".
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12) return Cat("F", std::to_string(virtualKey - VK_F1 + 1));
    // The virtual key codes of letters and digits equal their upper-case ASCII codes, so the code
    // can be used as the character itself: 72 gives "H".
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return std::string(1, static_cast<char>(virtualKey));
    }
    return Cat("key ", std::to_string(virtualKey));
}

// Converts accelerator flags to the modifier bits a KeyStroke holds, so that the two can be
// compared. Bits without a row in Modifiers, such as FVIRTKEY, drop out.
uint32_t ModifiersOf(BYTE accelFlags) {
    uint32_t modifiers = 0;
    for (const NamedModifier& m : Modifiers) {
        if (accelFlags & m.accelFlag) modifiers |= m.modifier;
    }
    return modifiers;
}

// "&Invert Colours\tSpace" reads "Invert Colours"; "&&" stands for one "&".
std::string ReadableName(const std::string& text) {
    std::string name;
    for (size_t i = 0; i < text.size() && text[i] != '\t'; ++i) {
        if (text[i] == '&') {
            // The second "&" of a pair is consumed here, so it cannot start another mark: "A&&B"
            // gives "A&B". A single "&" adds nothing.
            if (i + 1 < text.size() && text[i + 1] == '&') name += text[++i];
            continue;
        }
        name += text[i];
    }
    return name;
}

// Walks the menu depth first and appends to `out`, which keeps the order in which a reader meets
// the items. A popup contributes its children but no entry of its own.
void CollectCommands(const std::vector<platform::resources::MenuItem>& items, std::vector<MenuCommand>* out) {
    for (const auto& item : items) {
        if (item.flags & MF_POPUP) {
            CollectCommands(item.items, out);
        } else if (!(item.flags & MF_SEPARATOR) && item.id != 0) {
            // Greyed items are kept with enabled set to false, so that ParseMenuCommand can tell
            // "greyed" from "no such item".
            out->push_back(MenuCommand{static_cast<uint16_t>(item.id), ReadableName(item.text),
                                       !(item.flags & (MF_GRAYED | MF_DISABLED))});
        }
    }
}

// All digits: an id, which is 0 when it is too long to be one.
bool ParseId(const std::string& text, uint32_t* value) {
    // Empty text is not an id, so the caller goes on to look it up as a name.
    if (text.empty()) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *value = text.size() <= 5 ? static_cast<uint32_t>(std::stoul(text)) : 0;
    return true;
}

std::string EnabledNames(const std::vector<MenuCommand>& items) {
    std::string names;
    for (const MenuCommand& item : items) {
        if (item.enabled) names += Cat(names.empty() ? "" : ", ", item.name, " (", std::to_string(item.id), ")");
    }
    return names;
}

}  // namespace

bool ParseKeyName(const std::string& name, KeyStroke* key) {
    std::string rest = name;
    uint32_t modifiers = 0;
    // Prefixes are accepted in any order, so the table is scanned again until a pass strips
    // nothing. "Ctrl+Shift+Left" loses "Ctrl+" in the first pass, "Shift+" in the second, and the
    // third ends the loop with "Left".
    for (bool found = true; found;) {
        found = false;
        for (const NamedModifier& m : Modifiers) {
            const size_t length = std::char_traits<char>::length(m.prefix);
            // The strict comparison requires something after the prefix. A bare "Shift+" is
            // therefore left whole and fails below as an unknown key.
            if (rest.size() > length && strncasecmp(rest.c_str(), m.prefix, length) == 0) {
                if (modifiers & m.modifier) return false;  // the same modifier twice
                modifiers |= m.modifier;
                rest.erase(0, length);
                found = true;
            }
        }
    }
    uint32_t virtualKey = 0;
    for (const NamedKey& named : NamedKeys) {
        if (strcasecmp(rest.c_str(), named.name) == 0) virtualKey = named.virtualKey;
    }
    // A single "f" is taken here as the letter key; the function keys below need at least two
    // characters.
    if (virtualKey == 0 && rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        virtualKey = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(rest[0])));
    }
    if (virtualKey == 0 && rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f')) {
        const std::string digits = rest.substr(1);
        // At most two digits reach stoi, so it can neither throw nor overflow. "F12" gives VK_F1 +
        // 11, while "F0" and "F13" leave virtualKey at 0 and are refused.
        if (digits.size() <= 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
            (digits.size() == 1 || std::isdigit(static_cast<unsigned char>(digits[1])))) {
            const int number = std::stoi(digits);
            if (number >= 1 && number <= 12) virtualKey = VK_F1 + static_cast<uint32_t>(number - 1);
        }
    }
    if (virtualKey == 0) return false;
    // `key` is written only once the whole name has been read, so a refused name leaves it
    // unchanged.
    key->virtualKey = virtualKey;
    key->modifiers = modifiers;
    key->name = name;
    return true;
}

bool IsBoundKey(const KeyStroke& key) {
    const auto* table = platform::resources::FindAccelerators(platform::resources::kAccelerators);
    if (table == nullptr) return false;
    for (const ACCEL& entry : table->entries) {
        // Modifiers must match exactly, not merely be included: a table entry for Shift+Left does
        // not make plain Left a bound key. Entries without FVIRTKEY hold a character code instead
        // of a virtual key and are passed over.
        if ((entry.fVirt & FVIRTKEY) && entry.key == key.virtualKey && ModifiersOf(entry.fVirt) == key.modifiers) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> BoundKeyNames() {
    std::vector<std::string> names;
    const auto* table = platform::resources::FindAccelerators(platform::resources::kAccelerators);
    if (table == nullptr) return names;
    for (const ACCEL& entry : table->entries) {
        if (!(entry.fVirt & FVIRTKEY)) continue;
        std::string name;
        for (const NamedModifier& m : Modifiers) {
            if (entry.fVirt & m.accelFlag) name += m.prefix;
        }
        names.push_back(Cat(name, KeyBaseName(entry.key)));
    }
    return names;
}

std::vector<MenuCommand> MenuCommandItems() {
    std::vector<MenuCommand> items;
    if (const auto* menu = platform::resources::FindMenu(platform::resources::kMenuBar)) {
        CollectCommands(menu->items, &items);
    }
    return items;
}

std::vector<uint16_t> MenuCommands() {
    std::vector<uint16_t> commands;
    for (const MenuCommand& item : MenuCommandItems()) {
        if (item.enabled) commands.push_back(item.id);
    }
    return commands;
}

bool ParseMenuCommand(const std::string& text, uint16_t* command, std::string* error) {
    return ParseMenuCommand(text, MenuCommandItems(), command, error);
}

bool ParseMenuCommand(const std::string& text, const std::vector<MenuCommand>& items, uint16_t* command,
                      std::string* error) {
    uint32_t id = 0;
    // Text made only of digits is treated as an id and never tried as a name, so an item whose
    // name is a plain number can be chosen only by its id.
    if (ParseId(text, &id)) {
        // The comparison is made in 32 bits, before narrowing. 99999 passes ParseId but matches no
        // 16-bit id, whereas a cast made first would turn it into 34463.
        const bool offered =
            std::any_of(items.begin(), items.end(), [&](const MenuCommand& item) { return item.enabled && item.id == id; });
        if (offered) {
            *command = static_cast<uint16_t>(id);
            return true;
        }
        *error = Cat("'", text, "' is not a command of the menu; the menu offers: ", EnabledNames(items));
        return false;
    }
    std::vector<MenuCommand> found;
    for (const MenuCommand& item : items) {
        // Matches are collected once per id, so a command placed in two menus under one name
        // counts as one and is not ambiguous.
        const bool known = std::any_of(found.begin(), found.end(), [&](const MenuCommand& f) { return f.id == item.id; });
        if (!known && strcasecmp(item.name.c_str(), text.c_str()) == 0) found.push_back(item);
    }
    if (found.size() == 1 && found[0].enabled) {
        *command = found[0].id;
        return true;
    }
    // A single match that gets here is greyed, since an enabled one has already returned.
    if (found.size() == 1) {
        *error = Cat("'", found[0].name, "' is greyed in the menu and cannot be chosen; the menu offers: ",
                     EnabledNames(items));
    } else if (found.size() > 1) {
        std::string ids;
        for (const MenuCommand& f : found) ids += Cat(ids.empty() ? "" : " or ", std::to_string(f.id));
        *error = Cat("'", text, "' names more than one menu item (", ids, "); give the id: ", EnabledNames(items));
    } else {
        *error = Cat("'", text, "' is not an item of the menu; the menu offers: ", EnabledNames(items));
    }
    return false;
}

bool IsMenuCommand(uint16_t command) {
    for (uint16_t id : MenuCommands()) {
        if (id == command) return true;
    }
    return false;
}

}  // namespace capture
