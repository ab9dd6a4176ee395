// Texts of the resource script as GTK shows them: the & mnemonic marks of menus and
// controls become GTK's _ marks, and a menu item's key hint after \t is split off.
#pragma once

#include <string>

namespace platform::display::gtk {

// "&File" -> "_File", "&&" -> "&", "_" -> "__" (a literal underscore).
std::string MnemonicLabel(const std::string& text);

// The same text without any mark: "&File" -> "File", "&&" -> "&".
std::string PlainLabel(const std::string& text);

// The upper-case letter or digit marked with &, or 0 when there is none.
char MnemonicKey(const std::string& text);

struct MenuText {
    std::string label;  // before the tab
    std::string hint;   // after it, empty when there is none
};
MenuText SplitMenuText(const std::string& text);

}  // namespace platform::display::gtk
