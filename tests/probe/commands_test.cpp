// The probe's settings and commands: start values, the effect of every command,
// which commands rebuild the resources, the offset wrap, the mode cycle, the keys.
#include <gmock/gmock.h>

#include "tests/support/probe_fixture.h"
#include "util/overlay_font.h"

namespace probe_test {
namespace {

using ::testing::ElementsAre;

// Adds a way to tell a rebuild from a mere redraw, by looking at the device calls the recorder has
// logged. Tests that need a device call Start themselves.
class ProbeCommands : public ProbeFixture {
protected:
    // Releases the textured quad so that a rebuild has to create it again: a
    // creation of 80 bytes afterwards tells that BuildProbeResources ran.
    void ForgetQuad() {
        // Needs a started app, since the quad doesn't exist before that. The pointer is cleared
        // after the release so that the app sees the quad as missing and doesn't use the freed
        // buffer.
        app->texQuadVertexBuffer->Release();
        app->texQuadVertexBuffer = nullptr;
        // Drops the calls of start-up; the quad's first creation is among them and would make
        // Rebuilt true at once.
        recorder.Clear();
        // Cleared so that a set flag afterwards comes from the command under test.
        app->redrawWanted = 0;
    }
    bool Rebuilt() const {
        // The first argument of CreateVertexBuffer is the length in bytes, which picks the quad
        // out from the other buffers.
        return recorder.Find("CreateVertexBuffer", [](const platform::d3d8::Call& c) { return c.Int(0) == 80; }) !=
               nullptr;
    }
};

// Looks at the app before Start: the window, font and settings are there, while the buffers and
// textures are still null because they need a device.
TEST_F(ProbeCommands, StartsInThreeSquareModeWithTheDefaults) {
    EXPECT_STREQ(app->windowTitle, "Tessary");
    EXPECT_EQ(app->clientWidth, 512u);
    EXPECT_EQ(app->clientHeight, 384u);
    ASSERT_NE(app->font, nullptr);
    EXPECT_EQ(app->mode, ThreeSquare);
    EXPECT_EQ(app->gridSize, 64);
    // The size is one over the number in the command's name, here 1/8. Such powers of two are
    // exact in float, so plain equality is enough here and below.
    EXPECT_EQ(app->pointSize, 0.125f);
    EXPECT_TRUE(app->showHighlight);
    EXPECT_FALSE(app->invertColours);
    EXPECT_EQ(app->probeVertexBufferBytes, 0u);
    EXPECT_EQ(app->probeVertexBuffer, nullptr);
    EXPECT_EQ(app->texQuadVertexBuffer, nullptr);
    EXPECT_EQ(app->pointTexture, nullptr);
    EXPECT_EQ(app->overlayTexture, nullptr);
    EXPECT_EQ(app->geoOffsetX, 0.0f);
    EXPECT_EQ(app->geoOffsetY, 0.0f);
    EXPECT_EQ(app->texOffsetX, 0.0f);
    EXPECT_EQ(app->texOffsetY, 0.0f);
}

// One command with its expected effect. The expectation is a predicate, so rows can look at
// different fields of the app.
struct CommandCase {
    const char* name;
    WORD id;
    // True for grid, point size and offsets; false for mode, highlight and inversion, which need
    // only a redraw.
    bool rebuilds;
    // Reads the setting the command changes from an app in its start state.
    std::function<bool(const ProbeApp&)> changed;
};

// Lets GoogleTest show the row by its name in messages.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class EveryCommand : public ProbeCommands, public ::testing::WithParamInterface<CommandCase> {};

// ForgetQuad has to stand between Start and the command, or the creations of start-up would count
// as a rebuild.
TEST_P(EveryCommand, ChangesItsSettingAndRebuildsOrRedraws) {
    const CommandCase& c = GetParam();
    ASSERT_EQ(Start(), S_OK);
    ForgetQuad();
    Command(c.id);
    // Grid64, Point8 and ModeThreeSquare name the start values, so this holds for them even before
    // the command; the redraw flag and Rebuilt show that they took effect.
    EXPECT_TRUE(c.changed(*app));
    EXPECT_TRUE(app->redrawWanted);
    // Checks both ways: a command marked false must not create the quad again.
    EXPECT_EQ(Rebuilt(), c.rebuilds);
    EXPECT_TRUE(MessageBoxTexts().size() <= 1u);  // only the reference-device notice of start-up
}

// One offset step, 1/32, exact in float, so sums of steps can be compared with ==.
constexpr float Step = 0.03125f;

// For the same direction the two offsets move with opposite signs: GeoLeft adds a step to x where
// TexLeft subtracts one, and GeoUp adds to y where TexUp subtracts.
INSTANTIATE_TEST_SUITE_P(
    Probe, EveryCommand,
    ::testing::Values(
        CommandCase{"Grid32", CmdGrid32, true, [](const ProbeApp& a) { return a.gridSize == 32; }},
        CommandCase{"Grid64", CmdGrid64, true, [](const ProbeApp& a) { return a.gridSize == 64; }},
        CommandCase{"Grid96", CmdGrid96, true, [](const ProbeApp& a) { return a.gridSize == 96; }},
        CommandCase{"Grid128", CmdGrid128, true, [](const ProbeApp& a) { return a.gridSize == 128; }},
        CommandCase{"Point8", CmdPoint8, true, [](const ProbeApp& a) { return a.pointSize == 0.125f; }},
        CommandCase{"Point16", CmdPoint16, true, [](const ProbeApp& a) { return a.pointSize == 0.0625f; }},
        CommandCase{"Point32", CmdPoint32, true, [](const ProbeApp& a) { return a.pointSize == 0.03125f; }},
        CommandCase{"Point64", CmdPoint64, true, [](const ProbeApp& a) { return a.pointSize == 0.015625f; }},
        CommandCase{"GeoUp", CmdGeoUp, true, [](const ProbeApp& a) { return a.geoOffsetY == Step; }},
        CommandCase{"GeoDown", CmdGeoDown, true, [](const ProbeApp& a) { return a.geoOffsetY == -Step; }},
        CommandCase{"GeoLeft", CmdGeoLeft, true, [](const ProbeApp& a) { return a.geoOffsetX == Step; }},
        CommandCase{"GeoRight", CmdGeoRight, true, [](const ProbeApp& a) { return a.geoOffsetX == -Step; }},
        CommandCase{"TexLeft", CmdTexLeft, true, [](const ProbeApp& a) { return a.texOffsetX == -Step; }},
        CommandCase{"TexRight", CmdTexRight, true, [](const ProbeApp& a) { return a.texOffsetX == Step; }},
        CommandCase{"TexUp", CmdTexUp, true, [](const ProbeApp& a) { return a.texOffsetY == -Step; }},
        CommandCase{"TexDown", CmdTexDown, true, [](const ProbeApp& a) { return a.texOffsetY == Step; }},
        CommandCase{"ToggleHighlight", CmdToggleHighlight, false, [](const ProbeApp& a) { return !a.showHighlight; }},
        CommandCase{"InvertColours", CmdInvertColours, false, [](const ProbeApp& a) { return a.invertColours != 0; }},
        CommandCase{"NextMode", CmdNextMode, false, [](const ProbeApp& a) { return a.mode == Both; }},
        CommandCase{"ModeGeometryOnly", CmdModeGeometryOnly, false,
                    [](const ProbeApp& a) { return a.mode == GeometryOnly; }},
        CommandCase{"ModeTextureOnly", CmdModeTextureOnly, false,
                    [](const ProbeApp& a) { return a.mode == TextureOnly; }},
        CommandCase{"ModeBoth", CmdModeBoth, false, [](const ProbeApp& a) { return a.mode == Both; }},
        CommandCase{"ModeThreeSquare", CmdModeThreeSquare, false,
                    [](const ProbeApp& a) { return a.mode == ThreeSquare; }}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// The app doesn't compare the new value with the old one; 64 is the start value and choosing it
// rebuilds all the same.
TEST_F(ProbeCommands, ChoosingTheValueAlreadySetStillRebuilds) {
    ASSERT_EQ(Start(), S_OK);
    ForgetQuad();
    Command(CmdGrid64);
    EXPECT_TRUE(Rebuilt());
    EXPECT_TRUE(app->redrawWanted);
}

TEST_F(ProbeCommands, OtherCommandsAndMessagesChangeNothing) {
    ASSERT_EQ(Start(), S_OK);
    ForgetQuad();
    // An id outside the command set must be ignored.
    Command(40099);
    // Here a valid command id arrives as the parameter of a key message. It must have no effect,
    // because only the kind of message makes it a command.
    app->HandleMessage(app->mainWindow, WM_KEYDOWN, CmdGrid32, 0);
    EXPECT_EQ(app->gridSize, 64);
    EXPECT_EQ(app->mode, ThreeSquare);
    EXPECT_FALSE(Rebuilt());
    EXPECT_FALSE(app->redrawWanted);
}

// Offsets step by 1/32 and wrap past either end of the pixel; both ends are kept.
TEST_F(ProbeCommands, OffsetsWrapAtHalfAPixel) {
    // Sixteen steps of 1/32 reach exactly 0.5, which is kept. The next would be 0.53125; it has
    // one whole pixel subtracted and becomes -0.46875.
    for (int i = 0; i < 16; ++i) Command(CmdGeoUp);
    EXPECT_EQ(app->geoOffsetY, 0.5f);
    Command(CmdGeoUp);
    EXPECT_EQ(app->geoOffsetY, -0.46875f);

    // The same at the lower end: -0.5 is kept, and -0.53125 plus 1 gives 0.46875.
    for (int i = 0; i < 16; ++i) Command(CmdTexUp);
    EXPECT_EQ(app->texOffsetY, -0.5f);
    Command(CmdTexUp);
    EXPECT_EQ(app->texOffsetY, 0.46875f);

    // A step and its opposite return to the start unless the first one wraps.
    app->geoOffsetX = 0.5f;
    // From 0.5 the step left wraps to -0.46875, and the step right then gives -0.5, not 0.5. The
    // two ends lie a whole pixel apart but stay distinct values, so the way back depends on the
    // side reached.
    Command(CmdGeoLeft);
    EXPECT_EQ(app->geoOffsetX, -0.46875f);
    Command(CmdGeoRight);
    EXPECT_EQ(app->geoOffsetX, -0.5f);
    Command(CmdGeoRight);
    EXPECT_EQ(app->geoOffsetX, 0.46875f);
    Command(CmdGeoLeft);
    EXPECT_EQ(app->geoOffsetX, 0.5f);

    // Far from both ends nothing wraps, so the value comes back exactly.
    app->texOffsetX = 0.25f;
    Command(CmdTexRight);
    Command(CmdTexLeft);
    EXPECT_EQ(app->texOffsetX, 0.25f);
}

// Begins at ThreeSquare, so the fourth step has to arrive there again.
TEST_F(ProbeCommands, NextModeCyclesThroughAllFourModes) {
    std::vector<ProbeMode> seen;
    for (int i = 0; i < 4; ++i) {
        Command(CmdNextMode);
        seen.push_back(app->mode);
    }
    EXPECT_THAT(seen, ElementsAre(Both, GeometryOnly, TextureOnly, ThreeSquare));
}

// The keyboard reaches the commands through accelerator table 113.
struct KeyCase {
    // The name serves as the test's suffix as well as its label, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    uint32_t key;
    uint32_t modifiers;
    std::function<bool(const ProbeApp&)> changed;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ProbeKeys : public ProbeCommands, public ::testing::WithParamInterface<KeyCase> {};

// Presses the key instead of sending the command, so the path from key to command is tested along
// with its effect.
TEST_P(ProbeKeys, PressChangesTheSetting) {
    ASSERT_EQ(Start(), S_OK);
    Press(GetParam().key, GetParam().modifiers);
    EXPECT_TRUE(GetParam().changed(*app));
}

using platform::display::ModShift;

// The arrows alone move the geometry and with Shift the texture, with the same signs as the
// commands in the table above.
INSTANTIATE_TEST_SUITE_P(
    Probe, ProbeKeys,
    ::testing::Values(
        KeyCase{"H", 'H', 0, [](const ProbeApp& a) { return !a.showHighlight; }},
        KeyCase{"I", 'I', 0, [](const ProbeApp& a) { return a.invertColours != 0; }},
        KeyCase{"Space", VK_SPACE, 0, [](const ProbeApp& a) { return a.invertColours != 0; }},
        KeyCase{"M", 'M', 0, [](const ProbeApp& a) { return a.mode == Both; }},
        KeyCase{"Up", VK_UP, 0, [](const ProbeApp& a) { return a.geoOffsetY == Step; }},
        KeyCase{"Down", VK_DOWN, 0, [](const ProbeApp& a) { return a.geoOffsetY == -Step; }},
        KeyCase{"Left", VK_LEFT, 0, [](const ProbeApp& a) { return a.geoOffsetX == Step; }},
        KeyCase{"Right", VK_RIGHT, 0, [](const ProbeApp& a) { return a.geoOffsetX == -Step; }},
        KeyCase{"ShiftLeft", VK_LEFT, ModShift, [](const ProbeApp& a) { return a.texOffsetX == -Step; }},
        KeyCase{"ShiftRight", VK_RIGHT, ModShift, [](const ProbeApp& a) { return a.texOffsetX == Step; }},
        KeyCase{"ShiftUp", VK_UP, ModShift, [](const ProbeApp& a) { return a.texOffsetY == -Step; }},
        KeyCase{"ShiftDown", VK_DOWN, ModShift, [](const ProbeApp& a) { return a.texOffsetY == Step; }}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// If each key had a flag of its own, the second press couldn't undo the first.
TEST_F(ProbeCommands, IAndSpaceToggleTheSameInversion) {
    ASSERT_EQ(Start(), S_OK);
    Press('I');
    EXPECT_TRUE(app->invertColours);
    Press(VK_SPACE);
    EXPECT_FALSE(app->invertColours);
}

// Without a device the setting changes and is used by the next device.
TEST_F(ProbeCommands, RebuildWithoutADeviceOnlyChangesTheSetting) {
    // Both commands normally rebuild. Without a device they must store the setting and ask for a
    // redraw, but make no attempt to create a buffer.
    Command(CmdGrid32);
    Command(CmdGeoLeft);
    EXPECT_EQ(app->gridSize, 32);
    EXPECT_EQ(app->geoOffsetX, Step);
    EXPECT_TRUE(app->redrawWanted);
    EXPECT_EQ(app->probeVertexBuffer, nullptr);
    EXPECT_EQ(recorder.Count("CreateVertexBuffer"), 0u);

    ASSERT_EQ(Start(), S_OK);
    // The buffer has the size for grid 32, so Start used the stored setting and didn't return to
    // the default of 64.
    EXPECT_EQ(app->probeVertexBufferBytes, ProbeBufferBytes(32));
}

// The fatal report runs a modal loop; a paint that arrives there draws a frame
// while the probe buffer is missing. That frame shows only the background.
TEST_F(ProbeCommands, FailedRebuildIsFatalAndKeepsTheNewSetting) {
    ASSERT_EQ(Start(), S_OK);
    // Kept in a local because the handle is still needed after the app has shut down.
    const HWND window = app->mainWindow;
    std::vector<std::string> paintCalls;
    // Runs while the message box is open, that is, inside the Command call below, when the rebuild
    // has already failed but the app is not yet closed.
    display().SetMessageBoxResponder([&](const platform::display::MessageBoxRecord&) {
        // Remembers how many calls were logged, so that only those made by this paint are copied
        // to paintCalls.
        const size_t from = recorder.Calls().size();
        clock.Advance(0.05);
        SendMessageA(window, WM_PAINT, 0, 0);
        const std::vector<std::string> methods = recorder.Methods();
        paintCalls.assign(methods.begin() + static_cast<long>(from), methods.end());
        return IDOK;
    });
    // Set after Start, so that start-up can create its buffers and only the rebuild fails.
    recorder.Fail("CreateVertexBuffer", E_OUTOFMEMORY);
    Command(CmdGrid96);
    // The setting is stored before the rebuild and isn't rolled back when that fails.
    EXPECT_EQ(app->gridSize, 96);
    ASSERT_FALSE(MessageBoxTexts().empty());
    // Takes the last text, as start-up may already have shown the reference-device notice.
    EXPECT_THAT(MessageBoxTexts().back(), ::testing::StartsWith("Could not load required media."));
    using ::testing::Contains;
    using ::testing::Not;
    EXPECT_THAT(paintCalls, Contains("Clear"));
    EXPECT_THAT(paintCalls, Contains("Present"));
    for (const char* drawing : {"BeginScene", "SetStreamSource", "DrawPrimitive", "DrawPrimitiveUP"})
        EXPECT_THAT(paintCalls, Not(Contains(drawing)));
    // The report ends the program: by the time Command returns, the window is destroyed and the
    // device released.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app->device, nullptr);
}

TEST_F(ProbeCommands, RefusesPureDevicesOnly) {
    const struct {
        DWORD flags;
        HRESULT result;
    } cases[] = {
        {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, E_FAIL},
        {D3DCREATE_PUREDEVICE, E_FAIL},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, S_OK},
        {D3DCREATE_MIXED_VERTEXPROCESSING, S_OK},
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, S_OK},
    };
    // Empty capabilities and one fixed format for all rows, so the flags alone make the
    // difference.
    D3DCAPS8 caps{};
    for (const auto& c : cases) {
        EXPECT_EQ(app->AcceptDevice(&caps, c.flags, D3DFMT_X8R8G8B8), c.result) << std::hex << c.flags;
    }
}

TEST_F(ProbeCommands, NoFontMeansNoTextButAFrame) {
    // Shutting down before the start takes the font away, and Start must then manage without it,
    // as it doesn't create a new one.
    app->ShutdownOnce();
    ASSERT_EQ(app->font, nullptr);
    ASSERT_EQ(Start(), S_OK);
    // Leaves only the calls of the next frame, so the counts below belong to a single scene.
    recorder.Clear();
    const platform::display::Image image = Frame();
    EXPECT_EQ(image.width, 512u);
    EXPECT_EQ(recorder.Count("DrawPrimitiveUP"), 6u);  // the overlay
    EXPECT_EQ(recorder.Count("EndScene"), 1u);
    // Text is drawn from pre-transformed glyph vertices; none are set up.
    EXPECT_EQ(recorder.Find("SetVertexShader", [](const platform::d3d8::Call& c) { return c.Int(0) == 0x144; }),
              nullptr);
}

}  // namespace
}  // namespace probe_test
