// The probe on the Vulkan device against the reference device: the same settings
// give the same picture at every sample count both devices offer, in every mode,
// with offsets, inverted and highlighted, under the validation layer.
//
// As on the OpenGL device, the first status line names the device, so its rows
// differ; and the overlay's texture strips put a texel edge exactly through some
// pixel centres, where the driver may take the other texel (kStripTies pixels).
// The comparison holds on devices with standard sample locations (lavapipe, which
// CI uses); on others the test reports how many pixels differ instead of failing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/d3d8/vk/hal_device.h"
#include "catalogue/device_dialog.h"
#include "platform/win/native.h"
#include "probe/probe_app.h"
#include "tests/support/probe_fixture.h"

namespace probe_test {
namespace {

struct PictureCase {
    const char* name;
    std::vector<WORD> commands;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class VulkanProbePictures : public ProbeFixture, public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::Vulkan;
        ProbeFixture::SetUp();
    }

    // The status lines end 22 + 2 * 12 pixels down the frame; the overlay's texture
    // strips run along the top and down the right, 2 to 20 pixels from the edges.
    static constexpr int kStatusLinesBottom = 22 + 2 * 12;
    static bool InTextureStrip(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
        const bool top = y >= 2 && y < 20 && x >= 2 && x + 2 < width;
        const bool right = x + 20 >= width && x + 2 < width && y >= 2 && y + 2 < height;
        return top || right;
    }
    static constexpr int kStripTies = 4;
};

TEST_P(VulkanProbePictures, EqualTheReferenceDevicesOutsideTheStatusLines) {
    if (platform::d3d8::vk::DeviceCount() == 0)
        GTEST_SKIP() << "no usable Vulkan device: " << platform::d3d8::vk::UnavailableReason();
    const platform::d3d8::vk::DeviceIdentity device = platform::d3d8::vk::Identity(0);
    ASSERT_EQ(Start(), S_OK);
    // The first adapter is the first Vulkan device, and the probe starts on its HAL.
    ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_HAL);
    EXPECT_TRUE(MessageBoxTexts().empty());
    for (WORD command : GetParam().commands) Command(command);

    int compared = 0;
    for (int samples : {0, 2, 4, 8, 16}) {
        if (!ChooseDevice("HAL", samples)) continue;
        SCOPED_TRACE(samples == 0 ? std::string("no multisampling") : std::to_string(samples) + " samples");
        const platform::display::Image hal = Frame();
        ASSERT_TRUE(ChooseDevice("REF", samples));
        ASSERT_EQ(CurrentDeviceType(), D3DDEVTYPE_REF);
        const platform::display::Image ref = Frame();
        ASSERT_EQ(hal.width, ref.width);
        ASSERT_EQ(hal.height, ref.height);
        ++compared;

        int outside = 0, inside = 0, strip = 0;
        std::ostringstream first;
        for (uint32_t y = 0; y < ref.height; ++y)
            for (uint32_t x = 0; x < ref.width; ++x) {
                const uint32_t r = ref.pixels[size_t(y) * ref.width + x], h = hal.pixels[size_t(y) * hal.width + x];
                if (r == h) continue;
                if (int(y) < kStatusLinesBottom) {
                    ++inside;
                } else if (InTextureStrip(x, y, ref.width, ref.height)) {
                    ++strip;
                } else if (++outside <= 5) {
                    first << " (" << x << ", " << y << "): REF " << std::hex << r << " HAL " << h << std::dec;
                }
            }
        EXPECT_GT(inside, 0) << "the first status line names the device";
        if (!device.standardSampleLocations) {
            std::cout << "[ REPORT   ] " << device.name << " does not claim the standard sample locations: "
                      << outside << " pixels differ from the reference device outside the status lines\n";
            continue;
        }
        EXPECT_EQ(outside, 0) << "pixels below the status lines differ:" << first.str();
        EXPECT_LE(strip, kStripTies);
    }
    EXPECT_GE(compared, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Probe, VulkanProbePictures,
    ::testing::Values(PictureCase{"ThreeSquares", {}},
                      PictureCase{"ThreeSquaresInvertedHighlightedOffsets",
                                  {CmdInvertColours, CmdToggleHighlight, CmdPoint16, CmdGeoRight, CmdTexUp}},
                      PictureCase{"TiledBothGrid96Point32", {CmdModeBoth, CmdGrid96, CmdPoint32}},
                      PictureCase{"TiledGeometryOffsets", {CmdModeGeometryOnly, CmdGeoLeft, CmdGeoUp, CmdPoint64}},
                      PictureCase{"TiledTextureInverted", {CmdModeTextureOnly, CmdInvertColours, CmdTexDown}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The same state on the three devices: the Vulkan device (adapter 0), the OpenGL
// device (the adapter after the Vulkan ones) and the reference device draw the same
// picture below the status lines, at every count all three offer.
class ThreeDevicePictures : public VulkanProbePictures {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::All;
        ProbeFixture::SetUp();
    }
    // Picks adapter `adapter`, its device `type` and `samples` in "Select Device".
    bool Choose(int adapter, const std::string& type, int samples) {
        const std::string wanted = samples == 0 ? "none" : std::to_string(samples) + " samples";
        bool offered = false;
        display().SetDialogResponder([&](platform::display::HeadlessDisplay& d, HWND dialog) {
            auto pick = [&](int id, const std::string* item, int index) {
                for (const auto& control : platform::win::DialogControls(dialog)) {
                    if (control.id != id) continue;
                    for (size_t i = 0; i < control.items.size(); ++i) {
                        if (item ? control.items[i] != *item : int(i) != index) continue;
                        if (control.selection != int(i)) d.PickComboItem(dialog, id, int(i));
                        return true;
                    }
                }
                return false;
            };
            offered = pick(IdcAdapterList, nullptr, adapter) && pick(IdcDeviceList, &type, 0) &&
                      pick(IdcMultiSampleList, &wanted, 0);
            d.ClickButton(dialog, offered ? IDOK : IDCANCEL);
        });
        Press(VK_F2);
        display().SetDialogResponder(nullptr);
        return offered && int(app->currentAdapter) == adapter;
    }
    // Pixels that differ below the status lines, outside the texture strips' texel-edge ties.
    static int Differences(const platform::display::Image& a, const platform::display::Image& b) {
        int differ = 0;
        for (uint32_t y = kStatusLinesBottom; y < a.height; ++y)
            for (uint32_t x = 0; x < a.width; ++x)
                if (a.pixels[size_t(y) * a.width + x] != b.pixels[size_t(y) * b.width + x] &&
                    !InTextureStrip(x, y, a.width, a.height))
                    ++differ;
        return differ;
    }
};

TEST_F(ThreeDevicePictures, VulkanOpenGlAndTheReferenceDeviceAgree) {
    const uint32_t vulkan = platform::d3d8::vk::DeviceCount();
    if (vulkan == 0) GTEST_SKIP() << "no usable Vulkan device: " << platform::d3d8::vk::UnavailableReason();
    ASSERT_EQ(Start(), S_OK);
    if (app->adapterCount <= vulkan) GTEST_SKIP() << "no OpenGL adapter beside the Vulkan ones";
    if (!platform::d3d8::vk::Identity(0).standardSampleLocations)
        GTEST_SKIP() << "the Vulkan device does not claim the standard sample locations";
    Command(CmdModeBoth);
    Command(CmdGeoRight);
    Command(CmdTexDown);
    int compared = 0;
    for (int samples : {0, 2, 4, 8, 16}) {
        if (!Choose(0, "HAL", samples)) continue;
        const platform::display::Image vk = Frame();
        if (!Choose(int(vulkan), "HAL", samples)) continue;
        const platform::display::Image gl = Frame();
        ASSERT_TRUE(Choose(0, "REF", samples));
        const platform::display::Image ref = Frame();
        SCOPED_TRACE(samples);
        ASSERT_EQ(vk.pixels.size(), ref.pixels.size());
        ASSERT_EQ(gl.pixels.size(), ref.pixels.size());
        EXPECT_EQ(Differences(vk, ref), 0);
        EXPECT_EQ(Differences(gl, ref), 0);
        EXPECT_EQ(Differences(vk, gl), 0);
        ++compared;
    }
    EXPECT_GE(compared, 1);
}

}  // namespace
}  // namespace probe_test
