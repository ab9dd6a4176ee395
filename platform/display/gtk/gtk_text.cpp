// Mnemonic marks and key hints of menu and control texts.
#include "platform/display/gtk/gtk_text.h"

#include <cctype>

namespace platform::display::gtk {

std::string MnemonicLabel(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '&') {
            // Both characters of a doubled & are consumed here, so the second is never taken as a
            // mark: "A&&B" gives "A&B". A single & at the very end marks nothing and is dropped.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < text.size()) {
                out += '_';
            }
        } else if (c == '_') {
            out += "__";
        } else {
            out += c;
        }
    }
    return out;
}

std::string PlainLabel(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

char MnemonicKey(const std::string& text) {
    // Stopping one short of the end keeps text[i + 1] in range; an empty text never enters the
    // loop.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[i + 1]);
        // The first single & decides: when a space or punctuation follows it, the result is 0 and
        // later marks are not tried.
        return std::isalnum(c) ? static_cast<char>(std::toupper(c)) : 0;
    }
    return 0;
}

MenuText SplitMenuText(const std::string& text) {
    // Only the first tab splits; further tabs stay in the hint.
    size_t tab = text.find('\t');
    if (tab == std::string::npos) return {text, ""};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

}  // namespace platform::display::gtk
