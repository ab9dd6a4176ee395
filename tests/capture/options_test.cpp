// The capture tool's command line: what it accepts, and the reason it gives for
// what it refuses.
#include <gmock/gmock.h>

#include "keys.h"
#include "options.h"
#include "platform/display/display.h"
#include "platform/win/user.h"

namespace capture {
namespace {

using ::testing::HasSubstr;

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
    ASSERT_TRUE(ParseOptions({"--samples", "16", "--device", "Ref", "--adapter", "0", "--fullscreen", "800x600x16",
                              "--out", "pictures/a.png"},
                             &options, &error))
        << error;
    EXPECT_EQ(options.samples, 16);
    EXPECT_EQ(options.device, "REF");
    EXPECT_EQ(options.adapter, 0u);
    ASSERT_TRUE(options.fullscreen);
    EXPECT_EQ(options.fullscreen->width, 800u);
    EXPECT_EQ(options.fullscreen->height, 600u);
    EXPECT_EQ(options.fullscreen->bits, 16u);
    EXPECT_EQ(options.out, "pictures/a.png");
    EXPECT_TRUE(options.ChoosesDevice());

    ASSERT_TRUE(ParseOptions({"--samples", "0", "--fullscreen", "640X480", "--device", "hal"}, &options, &error));
    EXPECT_EQ(options.samples, 0);
    EXPECT_EQ(options.fullscreen->bits, 0u);
    EXPECT_EQ(options.device, "HAL");
}

// Keys and commands keep the order of the command line.
TEST(CaptureOptions, KeysAndCommandsInOrder) {
    Options options;
    std::string error;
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
    EXPECT_EQ(options.steps[3].key.virtualKey, static_cast<uint32_t>('H'));
    EXPECT_EQ(options.steps[3].key.modifiers, 0u);
    EXPECT_EQ(options.steps[4].command, 40021);
    EXPECT_EQ(options.steps[5].key.virtualKey, VK_ESCAPE);
}

struct Refusal {
    std::vector<std::string> args;
    const char* reason;
};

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
                      Refusal{{"--command", "40013"}, "'40013' is not a command of the menu; the menu offers: 40002"},
                      Refusal{{"--command", "40022"}, "'40022' is not a command"},
                      Refusal{{"--command", "99999999"}, "is not a command"},
                      Refusal{{"--out", ""}, "--out needs a file name"},
                      Refusal{{"--frames", "2"}, "unknown argument '--frames'"},
                      Refusal{{"--list-devices", "--samples", "4"}, "give it alone"}));

// Every key the program binds can be named on the command line, as it is listed.
TEST(CaptureKeys, EveryBoundKeyHasAName) {
    const std::vector<std::string> names = BoundKeyNames();
    EXPECT_THAT(names, ::testing::ElementsAre("H", "I", "M", "Down", "Shift+Down", "Esc", "F2", "Left", "Shift+Left",
                                              "Alt+Enter", "Right", "Shift+Right", "Space", "Up", "Shift+Up",
                                              "Alt+X"));
    for (const std::string& name : names) {
        KeyStroke key;
        ASSERT_TRUE(ParseKeyName(name, &key)) << name;
        EXPECT_TRUE(IsBoundKey(key)) << name;
    }
}

}  // namespace
}  // namespace capture
