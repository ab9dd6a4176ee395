// The capture tool's command line: what it accepts, and the reason it gives for
// what it refuses.
#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "keys.h"
#include "options.h"
#include "platform/display/display.h"
#include "platform/win/user.h"

namespace capture {
namespace {

using ::testing::HasSubstr;

// Argument vectors go straight to ParseOptions, and the tests read back either the filled Options
// or a fragment of the error string. Device settings land in fields of their own, while --keys and
// --command append to one shared list of steps. Refused arguments run through a parameterised
// suite whose rows pair the arguments with the expected reason. The later tests go one level down,
// to ParseMenuCommand and ParseKeyName, and hold the menu's items, the help text, the README and
// the bound keys against each other, so a change to one of these lists usually needs a matching
// change elsewhere.
TEST(CaptureOptions, DefaultsWithoutArguments) {
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({}, &options, &error));
    EXPECT_EQ(options.out, "tessary.png");
    EXPECT_FALSE(options.ChoosesDevice());
    EXPECT_TRUE(options.steps.empty());
    EXPECT_FALSE(options.listDevices);
    EXPECT_FALSE(options.help);
}

TEST(CaptureOptions, DeviceChoices) {
    Options options;
    std::string error;
    // The values are deliberately not in their stored form: "Ref" has to come back as "REF", and
    // "800x600x16" splits into width 800, height 600 and 16 bits.
    ASSERT_TRUE(ParseOptions({"--samples", "16", "--device", "Ref", "--adapter", "0", "--fullscreen", "800x600x16",
                              "--out", "pictures/a.png"},
                             &options, &error))
        << error;
    EXPECT_EQ(options.samples, 16);
    EXPECT_EQ(options.device, "REF");
    EXPECT_EQ(options.adapter, 0u);
    // The next lines dereference the mode, so a missing one has to end the test here.
    ASSERT_TRUE(options.fullscreen);
    EXPECT_EQ(options.fullscreen->width, 800u);
    EXPECT_EQ(options.fullscreen->height, 600u);
    EXPECT_EQ(options.fullscreen->bits, 16u);
    EXPECT_EQ(options.out, "pictures/a.png");
    EXPECT_TRUE(options.ChoosesDevice());

    // The same Options object is parsed into again, so each value must replace the earlier one:
    // samples go from 16 to 0, the device from REF to HAL. The capital X is accepted as a
    // separator too.
    ASSERT_TRUE(ParseOptions({"--samples", "0", "--fullscreen", "640X480", "--device", "hal"}, &options, &error));
    EXPECT_EQ(options.samples, 0);
    // A mode given without a depth is stored with 0 bits, replacing the 16 of the first parse.
    EXPECT_EQ(options.fullscreen->bits, 0u);
    EXPECT_EQ(options.device, "HAL");
}

// Keys and commands keep the order of the command line.
TEST(CaptureOptions, KeysAndCommandsInOrder) {
    Options options;
    std::string error;
    // One --keys value may hold several strokes, separated by any run of blanks. The counts add up
    // as one command, three keys, one command and one key, which makes the six steps checked
    // below.
    ASSERT_TRUE(ParseOptions({"--command", "40011", "--keys", "  shift+left Alt+Enter  H ", "--command", "40021",
                              "--keys", "Esc"},
                             &options, &error))
        << error;
    ASSERT_EQ(options.steps.size(), 6u);
    EXPECT_EQ(options.steps[0].kind, Step::Command);
    EXPECT_EQ(options.steps[0].command, 40011);
    EXPECT_EQ(options.steps[1].key.virtualKey, VK_LEFT);
    EXPECT_EQ(options.steps[1].key.modifiers, platform::display::ModShift);
    EXPECT_EQ(options.steps[2].key.virtualKey, VK_RETURN);
    EXPECT_EQ(options.steps[2].key.modifiers, platform::display::ModAlt);
    // A letter key's virtual key code is its upper-case character, and a plain letter carries no
    // modifier.
    EXPECT_EQ(options.steps[3].key.virtualKey, static_cast<uint32_t>('H'));
    EXPECT_EQ(options.steps[3].key.modifiers, 0u);
    EXPECT_EQ(options.steps[4].command, 40021);
    EXPECT_EQ(options.steps[5].key.virtualKey, VK_ESCAPE);
}

// The reason is only a fragment of the expected message, so a row can pin the telling part and
// leave the rest of the wording free.
struct Refusal {
    std::vector<std::string> args;
    const char* reason;
};

// GoogleTest finds this function by its name and argument type and prints the arguments of a
// failing row with it, instead of the raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) {
    for (const std::string& arg : r.args) *os << arg << " ";
}

class CaptureRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(CaptureRefusals, GiveTheReason) {
    Options options;
    std::string error;
    EXPECT_FALSE(ParseOptions(GetParam().args, &options, &error));
    EXPECT_THAT(error, HasSubstr(GetParam().reason));
}

// Many rows sit just beyond something that is accepted: 1 and 17 around the range of 2 to 16, a
// depth of 24 where 16 parses, Shift+H where H alone is bound, a doubled Shift before Left. The
// greyed item is refused both by id and by name, and the message shows the menu's spelling, not
// the one typed. A label with its & mark or its tabbed key hint is not taken as a name.
INSTANTIATE_TEST_SUITE_P(
    Capture, CaptureRefusals,
    ::testing::Values(Refusal{{"--samples", "1"}, "0 (none) or a sample count from 2 to 16, not '1'"},
                      Refusal{{"--samples", "17"}, "not '17'"}, Refusal{{"--samples", "-2"}, "not '-2'"},
                      Refusal{{"--samples"}, "--samples needs a value"},
                      Refusal{{"--device", "sw"}, "--device takes ref or hal, not 'sw'"},
                      Refusal{{"--adapter", "first"}, "--adapter takes the adapter's position"},
                      Refusal{{"--fullscreen", "640"}, "WxH or WxHxBITS"},
                      Refusal{{"--fullscreen", "0x480"}, "not '0x480'"},
                      Refusal{{"--fullscreen", "640x480x24"}, "not '640x480x24'"},
                      Refusal{{"--keys", "Shift+H"}, "'Shift+H' is not a key of the program; the keys are: H I M Down"},
                      Refusal{{"--keys", "Ctrl+X"}, "'Ctrl+X' is not a key"},
                      Refusal{{"--keys", "Shift+Shift+Left"}, "is not a key"},
                      Refusal{{"--keys", "F13"}, "'F13' is not a key"},
                      Refusal{{"--keys", "Q"}, "'Q' is not a key"},
                      // The greyed 128 x 128 item cannot be chosen; offsets have no menu items.
                      Refusal{{"--command", "40013"},
                              "'40013' is not a command of the menu; the menu offers: Change device... (40002), "
                              "Exit (40006), 32x32 Grid (40011)"},
                      Refusal{{"--command", "128x128 grid"}, "'128x128 Grid' is greyed in the menu and cannot be"},
                      Refusal{{"--command", "Grid"}, "'Grid' is not an item of the menu; the menu offers: Change"},
                      Refusal{{"--command", "&Invert Colours"}, "is not an item of the menu"},
                      Refusal{{"--command", "Invert Colours\tSpace"}, "is not an item of the menu"},
                      Refusal{{"--command", "40022"}, "'40022' is not a command"},
                      Refusal{{"--command", "99999999"}, "is not a command"},
                      Refusal{{"--out", ""}, "--out needs a file name"},
                      Refusal{{"--frames", "2"}, "unknown argument '--frames'"},
                      Refusal{{"--list-devices", "--samples", "4"}, "give it alone"}));

// A menu command by the name a person reads in the menu: without the & marks and
// the key hint, in any case; or by its id.
TEST(CaptureCommands, ByNameOrId) {
    const struct {
        const char* given;
        uint16_t command;
    } cases[] = {
        {"32x32 Grid", 40011}, {"32X32 GRID", 40011},      {"invert colours", 40021}, {"Show Highlight", 40019},
        {"1/64 point size", 40018}, {"Change device...", 40002}, {"exit", 40006},        {"Both", 40033},
        {"40020", 40020},
    };
    // Options is new for each case, so the single step checked below comes from this case alone.
    for (const auto& c : cases) {
        Options options;
        std::string error;
        ASSERT_TRUE(ParseOptions({"--command", c.given}, &options, &error)) << c.given << ": " << error;
        ASSERT_EQ(options.steps.size(), 1u);
        EXPECT_EQ(options.steps[0].command, c.command) << c.given;
    }
}

// Every enabled item of the menu bar has a name of its own that leads back to it,
// and the help lists it with its id; the greyed item is not listed.
TEST(CaptureCommands, EveryMenuItemIsNamedAndListed) {
    const std::string help = UsageText();
    size_t enabled = 0;
    for (const MenuCommand& item : MenuCommandItems()) {
        uint16_t command = 0;
        std::string error;
        // A greyed item is refused even under its exact name, and that name may not appear
        // anywhere in the help, not even inside another entry.
        if (!item.enabled) {
            EXPECT_FALSE(ParseMenuCommand(item.name, &command, &error)) << item.name;
            EXPECT_THAT(help, ::testing::Not(HasSubstr(item.name)));
            continue;
        }
        ++enabled;
        ASSERT_TRUE(ParseMenuCommand(item.name, &command, &error)) << item.name << ": " << error;
        EXPECT_EQ(command, item.id) << item.name;
        // The name becomes part of a regular expression in which " +" matches the padding of one
        // or more spaces before the id.
        EXPECT_THAT(help, ::testing::ContainsRegex(item.name + " +" + std::to_string(item.id))) << item.name;
    }
    // MenuCommands must hold as many entries as there are enabled items, so an item added to only
    // one of the two lists shows up here.
    EXPECT_EQ(enabled, MenuCommands().size());
}

// A name that two different commands share cannot choose between them; a command
// that stands in two places under one name is no choice at all.
TEST(CaptureCommands, AmbiguousNamesAreRefused) {
    // The list is passed in, so the test does not depend on the real menu having such clashes.
    // Exit stands twice under one id, while Grid and grid have different ids and differ only in
    // case.
    const std::vector<MenuCommand> items = {
        {40002, "Change device...", true}, {40006, "Exit", true}, {40006, "Exit", true},
        {40011, "Grid", true},             {40012, "grid", true}, {40013, "Greyed", false},
    };
    uint16_t command = 0;
    std::string error;
    // Both matches carry the id 40006, so the name still leads to one command.
    ASSERT_TRUE(ParseMenuCommand("EXIT", items, &command, &error)) << error;
    EXPECT_EQ(command, 40006);
    EXPECT_FALSE(ParseMenuCommand("Grid", items, &command, &error));
    // The offered list is the given one in its order, with Exit repeated and the greyed 40013 left
    // out.
    EXPECT_THAT(error, HasSubstr("'Grid' names more than one menu item (40011 or 40012); give the id: Change device... "
                                 "(40002), Exit (40006), Exit (40006), Grid (40011), grid (40012)"));
    // The id stays usable when the name is ambiguous.
    ASSERT_TRUE(ParseMenuCommand("40012", items, &command, &error)) << error;
    EXPECT_EQ(command, 40012);
    EXPECT_FALSE(ParseMenuCommand("40013", items, &command, &error));
    EXPECT_FALSE(ParseMenuCommand("greyed", items, &command, &error));
    EXPECT_THAT(error, HasSubstr("'Greyed' is greyed in the menu"));
}

// The README's reference of keys and menu commands has a row for every key the
// program binds and every item of its menu bar, under the names the tool takes.
TEST(CaptureCommands, ReadmeReferenceCoversEveryKeyAndItem) {
    std::ifstream in(std::string(TESSARY_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const size_t start = readme.find("## Keys and menu commands");
    // A README that could not be opened reads as empty text, so it also ends the test here.
    ASSERT_NE(start, std::string::npos);
    // The section runs up to the next heading of the same level. If none follows, find returns
    // npos, and the oversized length makes substr take the rest of the text.
    const std::string reference = readme.substr(start, readme.find("\n## ", start + 1) - start);
    for (const std::string& key : BoundKeyNames()) {
        // The backticks are part of the search, so a row for `Shift+Down` does not count as one
        // for `Down`.
        EXPECT_NE(reference.find("`" + key + "`"), std::string::npos) << "no row for the key " << key;
    }
    for (const MenuCommand& item : MenuCommandItems()) {
        // The cell must match to the character, for example "| Exit (40006) |".
        const std::string cell = "| " + item.name + " (" + std::to_string(item.id) + ") |";
        if (item.enabled) {
            EXPECT_NE(reference.find(cell), std::string::npos) << "no row for the menu item " << cell;
        }
    }
}

// Every key the program binds can be named on the command line, as it is listed.
TEST(CaptureKeys, EveryBoundKeyHasAName) {
    const std::vector<std::string> names = BoundKeyNames();
    // ElementsAre fixes the order as well as the names, so binding another key means extending
    // this list.
    EXPECT_THAT(names, ::testing::ElementsAre("H", "I", "M", "Down", "Shift+Down", "Esc", "F2", "Left", "Shift+Left",
                                              "Alt+Enter", "Right", "Shift+Right", "Space", "Up", "Shift+Up",
                                              "Alt+X"));
    for (const std::string& name : names) {
        KeyStroke key;
        ASSERT_TRUE(ParseKeyName(name, &key)) << name;
        // The name has to lead back to a stroke the program binds, not merely be readable as a
        // key.
        EXPECT_TRUE(IsBoundKey(key)) << name;
    }
}

}  // namespace
}  // namespace capture
