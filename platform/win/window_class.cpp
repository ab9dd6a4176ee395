// Window classes: registered by name (compared without case), found by name or atom.
#include <algorithm>
#include <cctype>

#include "platform/win/user_state.h"

namespace platform::win {

// Keeps the window class table in the shared state, keyed by the lower-case class name, so "Edit"
// and "EDIT" are one class. Registration validates and copies the caller's structure into an
// entry, lookup returns a pointer into that table, and unregistration uses the lookup before
// erasing. Such a pointer is dead once its entry has been erased.
std::string LowerCase(const char* text) {
    std::string s(text ? text : "");
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

const WindowClass* FindClass(LPCSTR name) {
    UserState& s = State();
    if (!name) return nullptr;
    // An atom travels in the pointer itself as a value below 0x10000, so it must be recognised
    // before anything reads the name as text.
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (const auto& [key, c] : s.classes)
            if (c.atom == atom) return &c;
        return nullptr;
    }
    auto it = s.classes.find(LowerCase(name));
    return it == s.classes.end() ? nullptr : &it->second;
}

}  // namespace platform::win

using namespace platform::win;

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0')
        return 0;
    UserState& s = State();
    std::string key = LowerCase(windowClass->lpszClassName);
    // A name already in the table fails with 0 and leaves the existing entry and the atom counter
    // untouched.
    if (s.classes.count(key)) return 0;
    WindowClass c;
    c.name = windowClass->lpszClassName;
    c.atom = s.nextAtom++;
    c.style = windowClass->style;
    c.proc = windowClass->lpfnWndProc;
    c.instance = windowClass->hInstance;
    c.icon = windowClass->hIcon;
    c.cursor = windowClass->hCursor;
    c.background = windowClass->hbrBackground;
    s.classes[key] = c;
    return c.atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    const WindowClass* c = FindClass(className);
    if (!c || c->builtIn) return FALSE;
    UserState& s = State();
    // Windows refer to their class by name, so both sides are lowered before comparing.
    for (const auto& [key, w] : s.windows)
        if (LowerCase(w->className.c_str()) == LowerCase(c->name.c_str())) return FALSE;  // still in use
    s.classes.erase(LowerCase(c->name.c_str()));
    return TRUE;
}
