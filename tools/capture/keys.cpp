// Key names of the command line, matched against accelerator table 113, and the
// commands of menu bar 141.
#include "keys.h"

#include <cctype>
#include <strings.h>

#include "platform/display/display.h"
#include "platform/resources.h"
#include "platform/win/user.h"
#include "text.h"

namespace capture {
namespace {

struct NamedKey {
    const char* name;
    uint32_t virtualKey;
};

constexpr NamedKey NamedKeys[] = {
    {"Space", VK_SPACE}, {"Up", VK_UP},       {"Down", VK_DOWN}, {"Left", VK_LEFT},
    {"Right", VK_RIGHT}, {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},
};

struct NamedModifier {
    const char* prefix;
    uint32_t modifier;
    BYTE accelFlag;
};

constexpr NamedModifier Modifiers[] = {
    {"Shift+", platform::display::ModShift, FSHIFT},
    {"Ctrl+", platform::display::ModControl, FCONTROL},
    {"Alt+", platform::display::ModAlt, FALT},
};

std::string KeyBaseName(uint32_t virtualKey) {
    for (const NamedKey& key : NamedKeys) {
        if (key.virtualKey == virtualKey) return key.name;
    }
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12) return Cat("F", std::to_string(virtualKey - VK_F1 + 1));
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return std::string(1, static_cast<char>(virtualKey));
    }
    return Cat("key ", std::to_string(virtualKey));
}

uint32_t ModifiersOf(BYTE accelFlags) {
    uint32_t modifiers = 0;
    for (const NamedModifier& m : Modifiers) {
        if (accelFlags & m.accelFlag) modifiers |= m.modifier;
    }
    return modifiers;
}

void CollectCommands(const std::vector<platform::resources::MenuItem>& items, std::vector<uint16_t>* out) {
    for (const auto& item : items) {
        if (item.flags & MF_POPUP) {
            CollectCommands(item.items, out);
        } else if (!(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) && item.id != 0) {
            out->push_back(static_cast<uint16_t>(item.id));
        }
    }
}

}  // namespace

bool ParseKeyName(const std::string& name, KeyStroke* key) {
    std::string rest = name;
    uint32_t modifiers = 0;
    for (bool found = true; found;) {
        found = false;
        for (const NamedModifier& m : Modifiers) {
            const size_t length = std::char_traits<char>::length(m.prefix);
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
    if (virtualKey == 0 && rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
        virtualKey = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(rest[0])));
    }
    if (virtualKey == 0 && rest.size() >= 2 && (rest[0] == 'F' || rest[0] == 'f')) {
        const std::string digits = rest.substr(1);
        if (digits.size() <= 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
            (digits.size() == 1 || std::isdigit(static_cast<unsigned char>(digits[1])))) {
            const int number = std::stoi(digits);
            if (number >= 1 && number <= 12) virtualKey = VK_F1 + static_cast<uint32_t>(number - 1);
        }
    }
    if (virtualKey == 0) return false;
    key->virtualKey = virtualKey;
    key->modifiers = modifiers;
    key->name = name;
    return true;
}

bool IsBoundKey(const KeyStroke& key) {
    const auto* table = platform::resources::FindAccelerators(platform::resources::kAccelerators);
    if (table == nullptr) return false;
    for (const ACCEL& entry : table->entries) {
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

std::vector<uint16_t> MenuCommands() {
    std::vector<uint16_t> commands;
    if (const auto* menu = platform::resources::FindMenu(platform::resources::kMenuBar)) {
        CollectCommands(menu->items, &commands);
    }
    return commands;
}

bool IsMenuCommand(uint16_t command) {
    for (uint16_t id : MenuCommands()) {
        if (id == command) return true;
    }
    return false;
}

}  // namespace capture
