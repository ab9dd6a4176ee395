// The simulated user: picks one action at a time from what a person at the machine
// could do now (keys and menus only while the window is shown and has the focus),
// performs it through the headless display and notes what it expects to follow.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/device_dialog.h"
#include "platform/resources.h"
#include "platform/win/native.h"
#include "platform/win/user.h"
#include "tests/soak/session.h"

namespace soak {
namespace {

using platform::display::HeadlessDisplay;
using platform::display::ModAlt;
using platform::display::ModControl;
using platform::display::ModShift;

// The modifiers are the display's bits (ModShift, ModControl, ModAlt), not the flag bits of an
// accelerator entry. ModifiersOf converts those, so that the two can be compared for equality.
struct Key {
    uint32_t virtualKey;
    uint32_t modifiers;
};

// Modifiers come first in a fixed order, so VK_DOWN with ModControl and ModShift reads
// "Ctrl+Shift+Down". The last return casts the virtual key to a character, which is readable only
// for letters and digits, whose codes equal their ASCII ones. Any other kind of key added to
// StrayKeys needs a case here.
std::string KeyName(const Key& key) {
    std::string name;
    if (key.modifiers & ModControl) name += "Ctrl+";
    if (key.modifiers & ModShift) name += "Shift+";
    if (key.modifiers & ModAlt) name += "Alt+";
    switch (key.virtualKey) {
    case VK_UP: return name + "Up";
    case VK_DOWN: return name + "Down";
    case VK_LEFT: return name + "Left";
    case VK_RIGHT: return name + "Right";
    case VK_RETURN: return name + "Enter";
    case VK_ESCAPE: return name + "Esc";
    case VK_SPACE: return name + "Space";
    case VK_TAB: return name + "Tab";
    case VK_HOME: return name + "Home";
    case VK_BACK: return name + "Backspace";
    default: break;
    }
    // VK_F1 + 11 is F12. VK_F3 lies 2 above VK_F1 and so gives "F3".
    if (key.virtualKey >= VK_F1 && key.virtualKey <= VK_F1 + 11) return name + "F" + std::to_string(key.virtualKey - VK_F1 + 1);
    return name + static_cast<char>(key.virtualKey);
}

// Flags other than the three modifiers, such as FVIRTKEY, are dropped; left in, they would make
// every comparison with Key::modifiers fail.
uint32_t ModifiersOf(BYTE flags) {
    return ((flags & FSHIFT) ? ModShift : 0u) | ((flags & FCONTROL) ? ModControl : 0u) | ((flags & FALT) ? ModAlt : 0u);
}

// The accelerator resource must exist: the result of the lookup is dereferenced at once.
const std::vector<ACCEL>& AcceleratorEntries() {
    return platform::resources::FindAccelerators(platform::resources::kAccelerators)->entries;
}

// The command a key gives through the accelerator table, 0 for none.
WORD CommandOfKey(const Key& key) {
    // Modifiers must match exactly, so Shift+F2 does not give the command of a plain F2 entry. The
    // first matching entry wins.
    for (const ACCEL& entry : AcceleratorEntries())
        if (entry.key == key.virtualKey && ModifiersOf(entry.fVirt) == key.modifiers) return entry.cmd;
    return 0;
}

// Keeps the ordinary random picks of keys and menu items from ending the program, which is left to
// Exit and the context menu.
bool Ends(WORD command) { return command == CmdExit; }

// Keys that the table does not bind: other keys, and bound keys with other modifiers.
const std::vector<Key>& StrayKeys() {
    // Nothing filters these by Ends when one is picked. If the table came to bind one of them to
    // CmdExit, the program could end here even for a user who stays.
    static const std::vector<Key> keys = {
        {'A', 0},          {'Z', 0},           {'1', 0},           {VK_F1, 0},          {VK_F3, 0},
        {VK_F10, 0},       {VK_TAB, 0},        {VK_RETURN, 0},     {VK_HOME, 0},        {VK_BACK, 0},
        {'X', 0},          {'H', ModControl},  {'I', ModAlt},      {'M', ModShift},     {VK_LEFT, ModControl},
        {VK_UP, ModAlt},   {VK_DOWN, ModControl | ModShift},        {VK_F2, ModShift},   {VK_F2, ModControl},
        {VK_F2, ModAlt},   {VK_RETURN, ModShift}, {VK_RETURN, ModControl}, {VK_RETURN, ModAlt | ModShift},
        {VK_ESCAPE, ModShift}, {VK_ESCAPE, ModControl}, {'X', ModControl}, {'X', ModAlt | ModShift},
        {VK_SPACE, ModAlt}, {VK_SPACE, ModShift},
    };
    return keys;
}

// Whether an item is greyed comes from the menu resource, not from the running window; ChooseMenu
// holds the window to it.
struct MenuCommand {
    WORD id;
    bool greyed;
};

// Walks the menu depth first into one flat list. A popup adds its items but not itself, and
// separators and items with id 0 are left out because they give no command.
void CollectMenu(const std::vector<platform::resources::MenuItem>& items, std::vector<MenuCommand>* out) {
    for (const auto& item : items) {
        if (item.flags & MF_POPUP) {
            CollectMenu(item.items, out);
        } else if (!(item.flags & MF_SEPARATOR) && item.id != 0) {
            out->push_back({static_cast<WORD>(item.id), (item.flags & MF_GRAYED) != 0});
        }
    }
}

// Built on the first call and kept for the process, so greying is as the resource states it.
const std::vector<MenuCommand>& MenuCommands() {
    static const std::vector<MenuCommand> commands = [] {
        std::vector<MenuCommand> all;
        CollectMenu(platform::resources::FindMenu(platform::resources::kMenuBar)->items, &all);
        return all;
    }();
    return commands;
}

// ---- the dialog -------------------------------------------------------------------------

const platform::win::ControlView* Control(const std::vector<platform::win::ControlView>& controls, int id) {
    // The pointer returned points into the caller's vector and is valid only while that vector
    // lives and is unchanged.
    for (const auto& c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

// "none" gives 0 and "4 samples" gives 4, the same numbers as the Direct3D multisample types that
// Stored casts. A text of another form leaves -1, which equals no stored count.
int SamplesOfItem(const std::string& text) {
    if (text == "none") return 0;
    int samples = -1;
    std::sscanf(text.c_str(), "%d samples", &samples);
    return samples;
}

// The choice the dialog's controls show.
DialogChoice Shown(HWND dialog) {
    // A control the dialog lacks leaves its field at the default of DialogChoice. Samples are read
    // from the text of the selected item, because its position in the list need not be the count;
    // a selection of -1, or one past the items, is passed over.
    const auto controls = platform::win::DialogControls(dialog);
    DialogChoice choice;
    if (const auto* c = Control(controls, IdcAdapterList)) choice.adapter = c->selection;
    if (const auto* c = Control(controls, IdcDeviceList)) choice.device = c->selection;
    if (const auto* c = Control(controls, IdcWindowedRadio)) choice.windowed = c->checked;
    if (const auto* c = Control(controls, IdcFullscreenModeList)) choice.mode = c->selection;
    if (const auto* c = Control(controls, IdcMultiSampleList))
        if (c->selection >= 0 && c->selection < static_cast<int>(c->items.size()))
            choice.samples = SamplesOfItem(c->items[static_cast<size_t>(c->selection)]);
    return choice;
}

// The choice stored in the catalogue, as the dialog starts from it.
DialogChoice Stored(const GraphicsApp& app) {
    // Follows the current adapter to its current device and that device's settings, in the field
    // order of DialogChoice, so the result can be compared with Shown.
    const AdapterRecord& adapter = app.adapters[app.currentAdapter];
    const DeviceRecord& device = adapter.devices[adapter.currentDevice];
    return {static_cast<int>(app.currentAdapter), static_cast<int>(adapter.currentDevice), device.windowed != 0,
            static_cast<int>(device.currentMode), static_cast<int>(device.multiSampleType)};
}

std::string Describe(const DialogChoice& c) {
    char text[128];
    std::snprintf(text, sizeof text, "adapter %d, device %d, %s, mode %d, %d samples", c.adapter, c.device,
                  c.windowed ? "windowed" : "fullscreen", c.mode, c.samples);
    return text;
}

// A few random picks on the enabled controls, then OK, Cancel, Esc or the close box.
void AnswerDialog(Session& s, HeadlessDisplay& d, HWND dialog) {
    // Taken before any pick, as the choice that an OK is later measured against.
    const DialogChoice stored = Stored(s.app);
    // From 0 to 4 picks, so the dialog is sometimes answered untouched.
    const int picks = static_cast<int>(s.random.Below(5));
    std::string note = "  dialog:";
    for (int i = 0; i < picks; ++i) {
        // Read afresh for each pick, since the pick before may have changed what the other
        // controls hold or whether they are enabled.
        const auto controls = platform::win::DialogControls(dialog);
        std::vector<std::function<void()>> options;
        std::vector<std::string> names;
        for (int id : {IdcAdapterList, IdcDeviceList, IdcFullscreenModeList, IdcMultiSampleList}) {
            const auto* c = Control(controls, id);
            if (c == nullptr || !c->enabled || c->items.empty()) continue;
            // An index is drawn for every usable list, though at most one of them is then picked.
            // These draws are part of what a seed means: adding, removing or reordering them
            // changes every later action of the sequence.
            const int index = static_cast<int>(s.random.Below(static_cast<uint32_t>(c->items.size())));
            names.push_back(" pick " + std::to_string(id) + "/" + c->items[static_cast<size_t>(index)]);
            // The id and index are captured by value, because both are gone by the time the option
            // runs after the loops.
            options.push_back([&d, dialog, id, index] { d.PickComboItem(dialog, id, index); });
        }
        for (int id : {IdcWindowedRadio, IdcFullscreenRadio}) {
            const auto* c = Control(controls, id);
            if (c == nullptr || !c->enabled) continue;
            names.push_back(" click " + std::to_string(id));
            options.push_back([&d, dialog, id] { d.ClickButton(dialog, id); });
        }
        // With no usable control there is nothing to draw from, so the picking ends early.
        if (options.empty()) break;
        const uint32_t pick = s.random.Below(static_cast<uint32_t>(options.size()));
        note += names[pick] + ";";
        options[pick]();
    }
    // Read after the last pick but before the answer, while the dialog still has controls to read.
    const DialogChoice shown = Shown(dialog);
    s.log.Digest();
    // These counts are the baseline for what the answer causes, so they must be taken before the
    // click or key that closes the dialog.
    s.expect.devicesBefore = s.log.DevicesCreated();
    s.expect.boxesBefore = s.display.MessageBoxes().size();
    s.expect.choice = shown;
    const uint32_t ending = s.random.Below(100);
    // Of 100 draws, 0 to 54 press OK, 55 to 84 Cancel, 85 to 91 Esc, and 92 to 99 leave the dialog
    // to its close box.
    if (ending < 55) {
        note += " OK (" + Describe(shown) + ")";
        // An OK on the stored choice is expected to change nothing, just like Cancel. This happens
        // with no picks at all, or with picks that end where they began.
        if (shown == stored) {
            s.expect.dialogUnchanged = true;
        } else {
            s.expect.dialogCommitted = true;
            if (!shown.windowed) s.AskFullscreen(static_cast<uint32_t>(shown.adapter));
        }
        d.ClickButton(dialog, IDOK);
    } else {
        // The other three endings discard the picks, so nothing may change even when the controls
        // show another choice.
        s.expect.dialogUnchanged = true;
        if (ending < 85) {
            note += " Cancel";
            d.ClickButton(dialog, IDCANCEL);
        } else if (ending < 92) {
            note += " Esc";
            d.PressKey(dialog, VK_ESCAPE);
        } else {
            note += " close box";  // left open: the display closes it
        }
    }
    s.Note(note);
}

// ---- actions -----------------------------------------------------------------------------

struct Choice {
    // A share of the sum of the weights on offer at that moment, not a percentage.
    uint32_t weight;
    // Runs only if chosen, so the random details of the other choices are never drawn.
    std::function<void()> act;
};

void PressKey(Session& s, const Key& key) {
    // The command is looked up and its expected effects are recorded before the key is delivered,
    // because delivering it may already change the state read here, such as app.windowed.
    const WORD command = CommandOfKey(key);
    s.Note("key " + KeyName(key) + (command ? " -> " + std::to_string(command) : " (unbound)"));
    if (command == CmdToggleFullscreen && s.app.windowed) s.AskFullscreen(s.app.currentAdapter);
    s.settings.Apply(command);
    s.display.PressKey(s.app.mainWindow, key.virtualKey, key.modifiers);
}

// Unlike PressKey, this delivers first: only the display's answer tells whether the item was
// accepted, and a refused item must leave the expected settings alone.
void ChooseMenu(Session& s, const MenuCommand& item) {
    const bool chosen = s.display.ChooseMenu(s.app.mainWindow, item.id);
    s.Note("menu " + std::to_string(item.id) + (chosen ? "" : " (refused)"));
    if (item.greyed && chosen) s.Fail("the greyed menu item " + std::to_string(item.id) + " was chosen");
    if (!item.greyed && !chosen) s.Fail("the menu item " + std::to_string(item.id) + " was refused");
    if (chosen) s.settings.Apply(item.id);
}

void MoveWindow(Session& s) {
    RECT rect{};
    GetWindowRect(s.app.mainWindow, &rect);
    // Both corners shift by the same amounts, so the size is kept unless the block below sets a
    // new one.
    const LONG dx = s.random.Between(-80, 80), dy = s.random.Between(-60, 60);
    RECT to{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    if (s.random.Chance(600)) {
        // Mostly small client areas, which keep the frames cheap; 100 x 100 is the
        // smallest the window takes.
        const bool large = s.random.Chance(150);
        // The lower bound of 60 is under that smallest size, so some requests ask for less than
        // the window takes.
        to.right = to.left + s.random.Between(60, large ? 560 : 300);
        to.bottom = to.top + s.random.Between(60, large ? 420 : 220);
    }
    char note[96];
    std::snprintf(note, sizeof note, "move window to (%ld, %ld, %ld, %ld)", static_cast<long>(to.left),
                  static_cast<long>(to.top), static_cast<long>(to.right), static_cast<long>(to.bottom));
    s.Note(note);
    s.display.MoveWindowTo(s.app.mainWindow, to);
}

// Braces evaluate from left to right, so x is drawn before y. As function arguments the order
// would be unspecified, and a seed could replay differently with another compiler.
POINT RandomPoint(Session& s) { return {s.random.Between(-20, 700), s.random.Between(-20, 500)}; }

void ArmFault(Session& s) {
    static const char* const methods[] = {"CreateVertexBuffer", "CreateTexture"};
    static const HRESULT codes[] = {E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY, E_FAIL};
    const char* method = methods[s.random.Below(2)];
    const HRESULT code = codes[s.random.Below(3)];
    // Up to three calls of the method go through before the failing one: with 2, the third call
    // from now fails. Only one call fails, and none does if the run ends first.
    const uint32_t after = s.random.Below(4);
    char note[96];
    std::snprintf(note, sizeof note, "arm fault: %s fails with 0x%08X after %u more", method,
                  static_cast<unsigned>(code), after);
    s.Note(note);
    // The session keeps a pointer to the recorder's rule, so the rule must stay in place for as
    // long as the session reads it.
    s.faults.push_back(&s.recorder.Fail(method, code).After(after).Times(1));
}

// Four equally likely ways out: Esc, Alt+X, the menu and the close box. The menu item is passed as
// not greyed, so a refusal fails the sequence.
void Exit(Session& s) {
    switch (s.random.Below(4)) {
    case 0: PressKey(s, {VK_ESCAPE, 0}); break;
    case 1: PressKey(s, {'X', ModAlt}); break;
    case 2: ChooseMenu(s, {CmdExit, false}); break;
    default:
        s.Note("close box");
        s.display.ClickCloseBox(s.app.mainWindow);
        break;
    }
}

}  // namespace

// Gathers the actions possible in the present state, each with a weight, then draws one and
// performs it. The minimised and focused flags are the session's own record of what the display
// was told; the actions that alter them do so before calling the display, so that they already
// hold while the program reacts.
void PerformAction(Session& s) {
    HWND window = s.app.mainWindow;
    HeadlessDisplay& d = s.display;
    const bool fullscreen = !s.app.windowed;
    std::vector<Choice> choices;
    // The order and weights of these calls decide what each draw selects, so changing either makes
    // existing seeds run different sequences. The actions may capture locals by reference because
    // the chosen one runs before this function returns.
    auto add = [&](uint32_t weight, std::function<void()> act) { choices.push_back({weight, std::move(act)}); };

    // Restoring is the only choice while minimised, and it brings the focus back as well.
    if (s.minimised) {
        add(1, [&] {
            s.Note("restore");
            s.minimised = false;
            s.focused = true;
            d.Restore(window);
        });
    } else if (!s.focused) {
        // In a window the weights here add up to 75, so the focus returns in 40 of 75 draws; in
        // fullscreen, without the move, in 40 of 70.
        add(40, [&] {
            s.Note("focus returns");
            s.focused = true;
            d.SetFocus(window, true);
        });
        // Sets no pointerMoved expectation, unlike the same move made with the focus.
        add(15, [&] {
            const POINT p = RandomPoint(s);
            s.Note("pointer to (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            d.MovePointer(window, p);
        });
        add(10, [&] {
            s.Note("expose");
            d.Expose(window);
        });
        add(5, [&] {
            s.Note("minimise");
            s.minimised = true;
            d.Minimise(window);
        });
        if (!fullscreen) add(5, [&] { MoveWindow(s); });
    } else {
        const auto& table = AcceleratorEntries();
        add(30, [&] {
            // Every entry but the two that end the program.
            std::vector<Key> keys;
            for (const ACCEL& entry : table)
                if (!Ends(entry.cmd)) keys.push_back({entry.key, ModifiersOf(entry.fVirt)});
            PressKey(s, keys[s.random.Below(static_cast<uint32_t>(keys.size()))]);
        });
        add(8, [&] { PressKey(s, StrayKeys()[s.random.Below(static_cast<uint32_t>(StrayKeys().size()))]); });
        // Greyed items stay in the list, and ChooseMenu then expects the display to refuse them.
        add(20, [&] {
            std::vector<MenuCommand> items;
            for (const MenuCommand& item : MenuCommands())
                if (!Ends(item.id)) items.push_back(item);
            ChooseMenu(s, items[s.random.Below(static_cast<uint32_t>(items.size()))]);
        });
        add(3, [&] {
            s.Note("menu opened and closed");
            d.OpenAndCloseMenu(window);
        });
        add(5, [&] {
            const POINT p = {s.random.Between(0, 300), s.random.Between(0, 200)};
            s.Note("right click at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            s.expect.rightClicked = true;
            // The window state and popup count are read before the click, since the click can open
            // the context menu, whose answer may change both.
            s.expect.rightClickWindowed = s.app.windowed != 0;
            s.expect.popupsBefore = d.PopupMenus().size();
            d.RightClick(window, p);
        });
        add(8, [&] {
            const POINT p = RandomPoint(s);
            s.Note("pointer to (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
            s.expect.pointerMoved = true;
            d.MovePointer(window, p);
        });
        add(4, [&] {
            s.Note("expose");
            d.Expose(window);
        });
        if (!fullscreen) add(10, [&] { MoveWindow(s); });
        add(3, [&] {
            s.Note("minimise");
            s.minimised = true;
            // Minimising takes the focus away too; the branch without focus has no need to say so.
            s.focused = false;
            d.Minimise(window);
        });
        add(fullscreen ? 8 : 4, [&] {
            s.Note("focus lost");
            s.focused = false;
            d.SetFocus(window, false);
        });
        // Fullscreen frames are the dearest: the user soon goes back to the window.
        if (fullscreen) add(20, [&] { PressKey(s, {VK_RETURN, ModAlt}); });
        // So are the tiled modes.
        if (s.app.mode != ThreeSquare) add(fullscreen ? 80 : 30, [&] { ChooseMenu(s, {CmdModeThreeSquare, false}); });
        if (s.setup.faults) add(2, [&] { ArmFault(s); });
        // Ending is considered only past action 20 and for a user who may leave. Its weight of
        // 1000 then nearly decides the draw: against the 95 of a plain window in ThreeSquare mode
        // without faults, it wins 1000 times in 1095. The chance is drawn only when the first two
        // conditions hold, so the same seed runs differently with `stay`.
        if (!s.stay && s.action > 20 && s.random.Chance(1)) add(1000, [&] { Exit(s); });
    }

    // Each branch above adds at least one choice, so the total is never 0. The draw walks the
    // list, taking off weights: without focus in a window, 57 less 40 is 17, less 15 is 2, which
    // is under 10 and selects the expose.
    uint32_t total = 0;
    for (const Choice& c : choices) total += c.weight;
    uint32_t pick = s.random.Below(total);
    for (const Choice& c : choices) {
        if (pick < c.weight) {
            c.act();
            return;
        }
        pick -= c.weight;
    }
}

// The responders hold the session by reference, so it must outlive their use by the display. They
// draw from the same random source as the actions, which makes the answers part of what a seed
// replays.
void InstallResponders(Session& s) {
    s.display.SetDialogResponder([&s](HeadlessDisplay& d, HWND dialog) { AnswerDialog(s, d, dialog); });
    s.display.SetPopupMenuResponder([&s](HeadlessDisplay&, const platform::display::PopupMenuRecord&) -> uint16_t {
        const uint32_t pick = s.random.Below(100);
        if (pick < 60) {
            s.Note("  context menu: nothing chosen");
            return 0;
        }
        // Draws 60 to 98 change the device, and 99 exits. In the first 20 actions, or for a user
        // who stays, 99 changes the device too, matching the limits on Exit in PerformAction.
        if (pick < 99 || s.action <= 20 || s.stay) {
            s.Note("  context menu: change device");
            return CmdChangeDevice;
        }
        s.Note("  context menu: exit");
        return CmdExit;
    });
    s.display.SetMessageBoxResponder([&s](const platform::display::MessageBoxRecord& box) {
        // Only the first line of the text is noted; without a newline, find gives npos and the
        // whole text is kept.
        s.Note("  message box: " + box.text.substr(0, box.text.find('\n')));
        return IDOK;
    });
}

}  // namespace soak
