// Menus 141 and 142 as the window layer builds them, menu queries and bad calls,
// and accelerator table 113 turning key presses into commands.
#include <string>

#include "platform/resources.h"
#include "tests/win/win_fixture.h"

namespace wintest {
namespace {

using platform::display::ModAlt;
using platform::display::ModControl;
using platform::display::ModShift;

// Loads the module's menus, accelerator table and icon and compares them with exact expected
// contents. DumpMenu flattens a menu tree into text so that a whole menu is checked by one string
// comparison, while the other menu tests probe single items, bad arguments and the lifetime of
// handles. CommandFor presses a key through the display, runs its own message loop with the
// accelerator table and reads the resulting command from the fixture's log. The resource tests at
// the end need no window: they resolve names and sample the icon at several sizes.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// One line per item: indentation by depth, the text, "= id" for commands, "---"
// for separators, "(greyed)" for greyed items.
void Dump(HMENU menu, int depth, std::string* out) {
    // An invalid menu gives -1, so the loop body does not run and nothing is written.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        *out += std::string(static_cast<size_t>(depth) * 2, ' ');
        // Handled first because a separator has neither text nor a useful id.
        if (state & MF_SEPARATOR) {
            *out += "---\n";
            continue;
        }
        // Room for 63 characters and the terminator; a longer text would be cut in the dump.
        char text[64] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        *out += text;
        if (state & MF_POPUP) {
            *out += "\n";
            // Popups have no command id, so only their text is written, and their items follow two
            // spaces further in.
            Dump(GetSubMenu(menu, i), depth + 1, out);
            continue;
        }
        *out += " = " + std::to_string(GetMenuItemID(menu, i));
        if (state & MF_GRAYED) *out += " (greyed)";
        *out += "\n";
    }
}

// Each call loads a tree of its own and destroys it again. If the load fails the result is an
// empty string, so the caller's comparison fails with a readable difference.
std::string DumpMenu(int id) {
    HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCEA(id));
    std::string out;
    if (menu) Dump(menu, 0, &out);
    DestroyMenu(menu);
    return out;
}

class MenuTest : public WinTest {};

TEST_F(MenuTest, MenuBarHoldsTheFileAndSettingsCommands) {
    // Texts are compared as stored: the ampersand that marks the mnemonic and the tab before the
    // shortcut are part of the string.
    EXPECT_EQ(DumpMenu(141),
              "&File\n"
              "  &Change device...\tF2 = 40002\n"
              "  ---\n"
              "  E&xit\tESC = 40006\n"
              "&Settings\n"
              "  Grid Size\n"
              "    &32x32 Grid = 40011\n"
              "    &64x64 Grid = 40012\n"
              "    &96x96 Grid = 40020\n"
              "    &128x128 Grid = 40013 (greyed)\n"
              "  Point Size\n"
              "    1/8 Point Size = 40015\n"
              "    1/16 Point Size = 40016\n"
              "    1/32 Point Size = 40017\n"
              "    1/64 Point Size = 40018\n"
              "  Mode\n"
              "    Geometry Only = 40031\n"
              "    Texture Only = 40032\n"
              "    Both = 40033\n"
              "    Three Square = 40034\n"
              "  ---\n"
              "  Show Highlight\tH = 40019\n"
              "  ---\n"
              "  &Invert Colours\tSpace = 40021\n");
}

TEST_F(MenuTest, ContextMenuIsOnePopupWithChangeDeviceAndExit) {
    // The ids are those of the matching File menu items, but the texts carry no shortcut part.
    EXPECT_EQ(DumpMenu(142),
              "Context\n"
              "  &Change device... = 40002\n"
              "  E&xit = 40006\n");
}

TEST_F(MenuTest, EachLoadIsItsOwnTreeAndDestroyedTreesFail) {
    HMENU a = LoadMenuA(Module(), MAKEINTRESOURCEA(141));
    // "#141" is the text form of the integer id and names the same resource.
    HMENU b = LoadMenuA(Module(), "#141");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    HMENU settingsA = GetSubMenu(a, 1);
    // Fetched while the tree is alive, so that the handle can be tested again after its parent is
    // destroyed.
    HMENU gridA = GetSubMenu(settingsA, 0);
    // Enabling the greyed item in one tree leaves the other alone; the previous state comes back.
    EXPECT_EQ(EnableMenuItem(a, 40013, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    // Position 3 counts from zero: after 32x32, 64x64 and 96x96 comes 40013, the item just
    // enabled.
    EXPECT_EQ(GetMenuState(gridA, 3, MF_BYPOSITION), MF_ENABLED);
    // Lookup by command starts at the bar and descends through the popups; this item lies two
    // levels below it.
    EXPECT_EQ(GetMenuState(b, 40013, MF_BYCOMMAND), MF_GRAYED);
    // For a popup the state also holds its item count from bit 8 up: four grid sizes give 0x400,
    // and with MF_POPUP the value is 0x410.
    EXPECT_EQ(GetMenuState(settingsA, 0, MF_BYPOSITION), MF_POPUP | (4u << 8));

    ASSERT_TRUE(DestroyMenu(a));
    EXPECT_FALSE(IsMenu(a));
    EXPECT_FALSE(IsMenu(gridA)) << "the popups go with their menu";
    EXPECT_FALSE(DestroyMenu(a));
    // A destroyed handle makes queries return their error values: -1 for a count, null for a
    // submenu.
    EXPECT_EQ(GetMenuItemCount(a), -1);
    EXPECT_EQ(GetSubMenu(a, 0), nullptr);
    EXPECT_TRUE(IsMenu(b));
    DestroyMenu(b);
}

TEST_F(MenuTest, BadPositionsIdsAndNamesFail) {
    HMENU m = LoadMenuA(Module(), MAKEINTRESOURCEA(141));
    HMENU file = GetSubMenu(m, 0);
    char text[8] = "unset";
    // The bar has entries 0 and 1, so 2 is the first position past the end.
    EXPECT_EQ(GetSubMenu(m, 2), nullptr);
    EXPECT_EQ(GetSubMenu(m, -1), nullptr);
    EXPECT_EQ(GetSubMenu(file, 0), nullptr) << "a command item has no popup";
    EXPECT_EQ(GetMenuItemID(m, 0), 0xFFFFFFFFu) << "popups have no id";
    EXPECT_EQ(GetMenuItemID(file, 1), 0u) << "separators have id 0";
    // File holds three items, at 0 to 2. A position past the end gives the same value as a popup,
    // so the result alone does not tell them apart.
    EXPECT_EQ(GetMenuItemID(file, 3), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(m, 12345, MF_BYCOMMAND), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuState(m, 9, MF_BYPOSITION), 0xFFFFFFFFu);
    // Failure is -1 because 0 is a valid previous state, MF_ENABLED.
    EXPECT_EQ(EnableMenuItem(m, 12345, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuStringA(m, 12345, text, sizeof text, MF_BYCOMMAND), 0);
    // A short buffer gets what fits and its terminator.
    EXPECT_EQ(GetMenuStringA(m, 40006, text, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "E&x");
    // A null buffer asks for the length without the terminator: five characters in "E&xit", the
    // tab and three in "ESC" make 9.
    EXPECT_EQ(GetMenuStringA(m, 40006, nullptr, 0, MF_BYCOMMAND), 9);
    EXPECT_EQ(LoadMenuA(Module(), MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LoadMenuA(Module(), "menu"), nullptr);
    // The id exists, but the module handle is not this program's, so the load fails.
    EXPECT_EQ(LoadMenuA(reinterpret_cast<HINSTANCE>(0x777000), MAKEINTRESOURCEA(141)), nullptr);
    EXPECT_FALSE(TrackPopupMenuEx(nullptr, 0, 0, 0, nullptr, nullptr));
    DestroyMenu(m);
}

TEST_F(MenuTest, AWindowsMenuIsDestroyedWithItAndTheDisplayForgetsIt) {
    HMENU m = LoadMenuA(Module(), MAKEINTRESOURCEA(141));
    HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 200, m);
    EXPECT_EQ(GetMenu(w), m);
    // Destroying the attached menu directly must clear it in two places: what GetMenu returns and
    // the state the display keeps for the window.
    ASSERT_TRUE(DestroyMenu(GetMenu(w)));
    EXPECT_EQ(GetMenu(w), nullptr);
    platform::display::WindowState st;
    ASSERT_TRUE(display.GetWindowState(w, &st));
    EXPECT_EQ(st.menu, nullptr);

    HMENU again = LoadMenuA(Module(), MAKEINTRESOURCEA(141));
    // Once attached, the menu belongs to the window, which is why the test never destroys it
    // itself.
    ASSERT_TRUE(SetMenu(w, again));
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(again));
}

class AcceleratorTest : public WinTest {
protected:
    // Presses the key through the display and returns the id that table 113 made of
    // it (0 for none), checking that the command came as an accelerator's does.
    int CommandFor(HWND w, HACCEL table, uint32_t key, uint32_t modifiers) {
        // Empties the log so that a command left from an earlier key is not counted for this one.
        Take();
        // Only the press is queued here; the release follows after the command has been read.
        display.KeyDown(w, key, modifiers);
        int id = 0;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_PAINT comes back until the window is validated, so it has to be dispatched or
            // this loop would not end.
            if (msg.message == WM_PAINT) {
                DispatchMessageA(&msg);
                continue;
            }
            // A nonzero result means the key became a command that was sent to the window. Such a
            // key must not be dispatched as well, or it would be handled twice.
            if (!TranslateAcceleratorA(w, table, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        for (const Received& r : Take()) {
            if (r.message != WM_COMMAND) continue;
            EXPECT_EQ(HIWORD(r.wParam), 1) << "accelerator commands carry 1 in the high word";
            EXPECT_EQ(r.lParam, 0);
            // id is still 0 until the first command is found, so a second command for the same key
            // fails here.
            EXPECT_EQ(id, 0) << "one command per key";
            id = LOWORD(r.wParam);
        }
        // Releases the key with the same modifiers and drains, so that no key message is left for
        // the next case.
        display.KeyUp(w, key, modifiers);
        DrainQueue();
        return id;
    }
};

TEST_F(AcceleratorTest, Table113MapsEveryKeyWithItsExactModifiers) {
    HWND w = MakeWindow();
    HACCEL table = LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(113));
    ASSERT_NE(table, nullptr);
    struct Case {
        uint32_t key, modifiers;
        int id;
    };
    // The first 16 rows are the whole table, matching the count that CopyAcceleratorTableA reports
    // in the next test; the last 8 must find nothing. Ids 40021 and 40006 are each reached by two
    // keys.
    const Case cases[] = {
        {'H', 0, 40019},
        {'I', 0, 40021},
        {VK_SPACE, 0, 40021},
        {'M', 0, 40030},
        {VK_DOWN, 0, 40023},
        {VK_DOWN, ModShift, 40029},
        {VK_ESCAPE, 0, 40006},
        {VK_F2, 0, 40002},
        {VK_LEFT, 0, 40024},
        {VK_LEFT, ModShift, 40026},
        {VK_RETURN, ModAlt, 40003},
        {VK_RIGHT, 0, 40025},
        {VK_RIGHT, ModShift, 40027},
        {VK_UP, 0, 40022},
        {VK_UP, ModShift, 40028},
        {'X', ModAlt, 40006},
        // No entry: other modifier states and keys.
        {'H', ModShift, 0},
        {VK_LEFT, ModControl, 0},
        {VK_LEFT, ModShift | ModControl, 0},
        {VK_RETURN, 0, 0},
        {'X', 0, 0},
        {'X', ModAlt | ModShift, 0},
        {VK_F2, ModAlt, 0},
        {'A', 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandFor(w, table, c.key, c.modifiers), c.id)
            << "key 0x" << std::hex << c.key << " modifiers " << c.modifiers;
}

TEST_F(AcceleratorTest, AltEntriesAnswerOnlySystemKeysAndOnlyForTheirWindow) {
    HWND w = MakeWindow();
    HWND other = MakeWindow();
    HACCEL table = LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(113));
    GetKeyState(0);  // no modifiers are current
    // A plain key press, while the table lists Return only with Alt.
    MSG enter{w, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(w, table, &enter), 0);
    MSG escape{other, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(w, table, &escape), 0) << "a key of another window";
    MSG up{w, WM_KEYUP, VK_ESCAPE, 0, 0, {}};
    EXPECT_EQ(TranslateAcceleratorA(w, table, &up), 0);
    // The same message aimed at the right window now translates, which shows that the window alone
    // caused the earlier refusal.
    escape.hwnd = w;
    EXPECT_EQ(TranslateAcceleratorA(w, table, &escape), 1);
    EXPECT_EQ(TranslateAcceleratorA(w, nullptr, &escape), 0);
    EXPECT_EQ(TranslateAcceleratorA(w, table, nullptr), 0);

    ACCEL entries[20];
    // A null destination returns the number of entries and copies none.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 16);
    ASSERT_EQ(CopyAcceleratorTableA(table, entries, 20), 16);
    // The mask leaves out the Shift, Control and Alt bits, which differ from entry to entry.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(entries[i].fVirt & (FVIRTKEY | FNOINVERT), FVIRTKEY | FNOINVERT);
    // A count below the table size limits the copy to that many entries.
    EXPECT_EQ(CopyAcceleratorTableA(table, entries, 2), 2);
    ASSERT_TRUE(DestroyAcceleratorTable(table));
    // The same message translated before, so the 0 comes from the destroyed table.
    EXPECT_EQ(TranslateAcceleratorA(w, table, &escape), 0);
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    EXPECT_EQ(LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(114)), nullptr);
}

TEST(ResourceScript, NamesAndIdsResolve) {
    using platform::resources::ResourceId;
    EXPECT_EQ(ResourceId(MAKEINTRESOURCEA(144)), 144);
    EXPECT_EQ(ResourceId("#113"), 113);
    EXPECT_EQ(ResourceId("#"), -1);
    EXPECT_EQ(ResourceId("#12a"), -1);
    // The number does not fit in 32 bits; it is rejected and not wrapped to some other id.
    EXPECT_EQ(ResourceId("#99999999999"), -1);
    EXPECT_EQ(ResourceId(nullptr), -1);
    const platform::resources::IconImage* icon = platform::resources::FindIcon(101);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32u);
    // One 32-bit value per pixel, stored without padding between rows.
    EXPECT_EQ(icon->pixels.size(), 32u * 32u);
    EXPECT_EQ(platform::resources::FindIcon(102), nullptr);
}

// The icon drawn for the desktop's sizes is the same picture: the grid lines on the
// cell borders, the four dots at the 4-sample positions, background in between;
// at 32 pixels it is the resource itself.
TEST(ResourceScript, IconAtEveryDesktopSize) {
    using platform::resources::RenderApplicationIcon;
    const platform::resources::IconImage* resource = platform::resources::FindIcon(101);
    ASSERT_NE(resource, nullptr);
    EXPECT_TRUE(RenderApplicationIcon(32).pixels == resource->pixels);
    for (uint32_t size : {16u, 32u, 48u, 64u, 128u, 256u}) {
        const platform::resources::IconImage icon = RenderApplicationIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.pixels.size(), size_t{size} * size);
        // Scales grid units to a pixel and truncates. At size 48 the point (12.5, 4.5) becomes
        // column 18 and row 6, so index 6 * 48 + 18 = 306.
        auto at = [&](double ux, double uy) {  // in units of the 32-unit grid
            return icon.pixels[static_cast<size_t>(uy * size / 32) * size + static_cast<size_t>(ux * size / 32)];
        };
        // 31.9 stands for the closing line because 32 would index one past the last pixel. At size
        // 16 it gives 15.95, so column 15; at 256 it gives 255.2, so column 255.
        for (double line : {0.0, 8.0, 16.0, 24.0, 31.9}) {
            EXPECT_EQ(at(line, 12.0), 0xFF3A4450u) << size << " line " << line;
            EXPECT_EQ(at(12.0, line), 0xFF3A4450u) << size << " line " << line;
        }
        EXPECT_EQ(at(4.5, 4.5), 0xFF101418u) << size;
        // A position (a, b) lies at grid unit 16 + 2a, 16 + 2b, and the half unit moves inside the
        // dot: (-2, -6) gives 12 and 4, sampled at 12.5 and 4.5.
        EXPECT_EQ(at(12.5, 4.5), 0xFF00FFFFu) << size;   // (-2, -6)
        EXPECT_EQ(at(28.5, 12.5), 0xFFFF00FFu) << size;  // (6, -2)
        EXPECT_EQ(at(4.5, 20.5), 0xFFFFFFFFu) << size;   // (-6, 2)
        EXPECT_EQ(at(20.5, 28.5), 0xFF00FFFFu) << size;  // (2, 6)
    }
}

}  // namespace
}  // namespace wintest
