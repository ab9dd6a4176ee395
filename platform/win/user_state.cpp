// The window layer's one state object, its handle lookups and its reset.
#include "platform/win/user_state.h"

#include <cctype>

namespace platform::win {

UserState::UserState() {
    // Handles made here cannot come from NewHandle, which needs the finished state.
    auto take = [this] {
        uintptr_t value = nextHandle;
        // Same step as NewHandle, so both draw from one sequence: the arrow cursor gets 0x10000
        // and the two icons 0x10010 and 0x10020.
        nextHandle += 0x10;
        return value;
    };
    arrowCursor = reinterpret_cast<HCURSOR>(take());
    applicationIcon = reinterpret_cast<HICON>(take());
    systemIcon = reinterpret_cast<HICON>(take());
    // Must follow the handles above, because each built-in class copies arrowCursor.
    RegisterBuiltInClasses();
    AdoptCallingThread();
}

void UserState::RegisterBuiltInClasses() {
    struct BuiltIn {
        const char* name;
        WNDPROC proc;
    };
    const BuiltIn builtIns[] = {
        {"button", ButtonProc},
        {"static", StaticProc},
        {"combobox", ComboBoxProc},
        {kDialogClass, DialogWindowProc},
    };
    for (const BuiltIn& b : builtIns) {
        WindowClass c;
        c.name = b.name;
        c.atom = nextAtom++;
        c.proc = b.proc;
        c.cursor = arrowCursor;
        c.builtIn = true;
        classes[b.name] = c;
    }
}

UserState& State() {
    static UserState state;
    static bool registered = false;
    if (!registered) {
        // Set first: registering asks the translator, which comes back here.
        registered = true;
        display::RegisterInputSink(&state.translator);
    }
    return state;
}

// Goes through State() first so that the input translator is registered before the display is
// used.
display::Display& CurrentDisplay() {
    State();
    return display::Current();
}

Window* FindWindow(HWND window) {
    if (!window) return nullptr;
    UserState& s = State();
    auto it = s.windows.find(HandleKey(window));
    return it == s.windows.end() ? nullptr : it->second.get();
}

MenuRecord* FindMenu(HMENU menu) {
    if (!menu) return nullptr;
    UserState& s = State();
    auto it = s.menus.find(HandleKey(menu));
    return it == s.menus.end() ? nullptr : &it->second;
}

bool IsTopLevel(const Window& w) { return !(w.style & WS_CHILD); }

// Climbs the parent links to the first window without WS_CHILD. If a parent is gone, the last
// window found is returned; an unknown handle gives null.
HWND TopLevelOf(HWND window) {
    Window* w = FindWindow(window);
    while (w && !IsTopLevel(*w)) {
        Window* parent = FindWindow(w->parent);
        if (!parent) break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

// A disabled parent blocks its children, but a disabled owner does not count, as the walk stops at
// the top-level window.
bool EnabledForInput(HWND window) {
    Window* w = FindWindow(window);
    if (!w) return false;
    while (w) {
        if (w->style & WS_DISABLED) return false;
        if (IsTopLevel(*w)) return true;
        w = FindWindow(w->parent);
    }
    return true;
}

// Drops everything without sending window messages; just the display hears of the windows it knew.
// nextHandle is deliberately absent from the list: it keeps counting, so handles from before the
// reset stay unknown instead of naming new objects.
void ResetWindowLayer() {
    UserState& s = State();
    for (auto& [key, w] : s.windows)
        if (w->announced) CurrentDisplay().WindowDestroyed(w->handle);
    s.windows.clear();
    s.menus.clear();
    s.accelerators.clear();
    s.classes.clear();
    // Clearing the classes removed the built-in ones too, and controls and dialogs cannot be
    // created without them.
    s.RegisterBuiltInClasses();
    s.queue.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.closeSentOnExhaustion = false;
    s.modifiers = 0;
    s.keysDown.reset();
    s.foreground = nullptr;
    s.cursor = nullptr;
    s.cursorShowCount = 0;
    s.pointerWindow = nullptr;
    s.tracking = PopupTracking{};
    s.translator.nativeKeysDown.reset();
    AdoptCallingThread();
}

}  // namespace platform::win
