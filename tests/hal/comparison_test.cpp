// The hardware device against the reference device, on each GPU API (OpenGL, and
// Vulkan under the Khronos validation layer, where any message it reports fails the
// test): seeded random scenes over every state the system can set
// (tests/support/random_scene.h: every blend factor and operation, stage operation
// and argument with its modifiers, address mode and border, alpha-test function,
// cull, shading, dither, write mask, multisample antialiasing on or off under any
// sample mask, every back-buffer and texture format and every sample count the
// driver offers, clears, viewports, rhw from 0.1 to 10, transformed vertices through
// world, view and projection, several textured stages), each drawn by both devices
// and compared over the whole resolved picture.
//
// The two may differ only where the driver does the work by its own rules. Each rule
// is named, says why the work is the driver's, and bounds what it allows; both APIs
// keep the same rules:
//
// DriverTies: the driver snaps positions with its own sub-pixel precision and decides
//   every tie in its own arithmetic: a sample on an edge (its fill rule), a vertex
//   between snapping steps, a pixel centre on a texel edge (it interpolates texture
//   coordinates in float), an alpha one level either side of the alpha test's
//   reference, a sample beside an edge clipped at the near or far plane. A pixel may
//   therefore take any value the reference device itself gives it when the scene is
//   nudged by less than the driver's precision: every vertex moved by one snapping
//   step (1/256 pixel) in x and y, the sign chosen per vertex and coordinate (four
//   patterns), or the whole scene moved by one snapping step (four diagonals: a tie
//   on any edge, clipped or not, goes one way in one of them); every position moved
//   by 1/1024 pixel (four diagonals) or its depth by 1/4096; every texture
//   coordinate moved by 1/4096 (four diagonals), or each triangle's by its own
//   +-1/4096 (sixteen patterns: by the parity of the triangle's index in u or in
//   v, and twelve of random signs), since the driver interpolates each triangle's
//   coordinates in its own float arithmetic and two triangles that meet in a pixel
//   decide the same texel edge each their own way; every alpha reference moved by
//   one level (two). Nothing else counts as a tie.
//
// DriverArithmetic: the driver's blend unit blends at the target's precision with its
//   own rounding (for 16-bit targets the README says so), it interpolates colours and
//   texture coordinates in float where the reference device works in double, and
//   filters linearly with 8-bit weights where the reference device is exact. A
//   channel of a pixel may be kArithmeticSteps steps of the target's channel (one
//   level of 255 for 8-bit channels, 255/31 or 255/63 for 16-bit ones), and one step
//   more for every blend that reached the pixel since it was last written without
//   blending or cleared, from the reference device's value or from a value
//   DriverTies allows. The blends are counted by the reference device itself, with
//   the scene played so that every blend adds one level and every unblended write
//   sets 0.
//
// UnstableColours: a device shades a pixel at its centre from planes it fits through
//   the triangle's corners. The driver fits them in float through the positions it
//   was given, the reference device in double through its snapped positions, and
//   where a triangle has no one colour at a centre the two differ: beyond the
//   triangle's horizon (a sample inside a perspective triangle whose centre lies
//   where the interpolated 1/w is not positive: the reference device takes the
//   screen-linear value of its clipped piece, the driver divides by that 1/w), and
//   where the colours or texture coordinates at the centre through the given and the
//   snapped corners, or through corners moved by a float's precision (1/65536 pixel),
//   differ by more than 2 levels or 1/8 texel of a 64-texel texture (slivers,
//   triangles smaller than a snapping step, steep perspective). Likewise whether a
//   sample is covered at all, where it lies within 1/256 pixel of a sliver narrower
//   than 1/128 pixel and within 1/128 of two of its edges: on a triangle thinner
//   than a snapping step the driver's snapping and edge arithmetic decide. The
//   scene finds those samples from its own geometry (tests/support/unstable_pixels.h),
//   and each may take any value: the resolved pixel may differ by that sample's
//   share of the channel's range, on top of the rules above.
//
// Planes: the driver's error in interpolating grows with an attribute's gradient: a
//   triangle of 1/100 pixel whose corners' colours differ by 255 or texture
//   coordinates by 5 (as the reference device's own differential test draws them)
//   has a gradient where a float's error in a position is many levels or another
//   texel. The scenes here put each draw's texture coordinates on a plane over its
//   pixels, in whole steps of 1/64 per pixel (in one draw of five every pixel centre
//   lies on a texel edge of a 64-texel texture), and its vertex colours on planes
//   that change by up to 8 levels a pixel.
//
// FilterChoice: whether a pixel is magnified or minified is the driver's own level
//   of detail, from derivatives it takes over a quad of pixels where the reference
//   device differentiates exactly; near the boundary the two choose differently. The
//   scenes here give each stage one filter for both.
//
// Everything else is a failure, reported with the scene, the first pixel outside
// the rules and the first draw after which the hardware picture leaves them, with
// its states, transforms and first vertices.
//
// TESSARY_HAL_SCENES (default kDefaultScenes) and TESSARY_HAL_SEED (default 1) run
// more or other scenes. Skipped without a usable driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/gpu/target_formats.h"
#include "platform/d3d8/inspect.h"
#include "platform/d3d8/ref/window_services.h"
#include "platform/d3d8/vk/hal_device.h"
#include "tests/support/device_calls.h"
#include "tests/support/unstable_pixels.h"
#include "tests/support/present_params.h"
#include "tests/support/random_scene.h"
#include "tests/support/test_windows.h"
#include "tests/support/vulkan_validation.h"

namespace probe_test {
namespace {

using platform::display::Image;
using tessary::testing::RandomScene;
using tessary::testing::SceneChoices;
using tessary::testing::SceneNudge;
using tessary::testing::SceneTarget;

constexpr int kArithmeticSteps = 3;
// Scenes compared by default on each API: a few seconds on a release build.
constexpr uint32_t kDefaultScenes = 60;

// The nudges of DriverTies.
std::vector<SceneNudge> TieNudges() {
    constexpr double kStep = 1.0 / 256, kHair = 1.0 / 1024, kDepth = 1.0 / 4096, kTexel = 1.0 / 4096;
    std::vector<SceneNudge> nudges;
    for (uint32_t seed = 1; seed <= 4; ++seed) nudges.push_back(SceneNudge{.jitter = kStep, .seed = seed});
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            nudges.push_back(SceneNudge{.x = sx * kStep, .y = sy * kStep});
            nudges.push_back(SceneNudge{.x = sx * kHair, .y = sy * kHair});
            nudges.push_back(SceneNudge{.u = sx * kTexel, .v = sy * kTexel});
        }
    for (uint32_t pattern = 1; pattern <= 16; ++pattern)
        nudges.push_back(SceneNudge{.texelTie = kTexel, .tiePattern = pattern});
    nudges.push_back(SceneNudge{.z = kDepth});
    nudges.push_back(SceneNudge{.z = -kDepth});
    nudges.push_back(SceneNudge{.alphaRef = 1});
    nudges.push_back(SceneNudge{.alphaRef = -1});
    return nudges;
}

// The GPU API whose hardware device is compared.
enum class Api { OpenGL, Vulkan };

std::string ApiName(const ::testing::TestParamInfo<Api>& info) {
    return info.param == Api::OpenGL ? "OpenGL" : "Vulkan";
}

// What the hardware device of an API renders: its back-buffer formats, and whether
// it renders one with `samples` (0: no multisampling).
struct DriverTargets {
    std::vector<D3DFORMAT> formats;
    bool (*offers)(D3DFORMAT format, uint32_t samples) = nullptr;
};

DriverTargets TargetsOf(Api api) {
    DriverTargets t;
    if (api == Api::OpenGL) {
        for (const platform::d3d8::gl::FormatFacts& f : platform::d3d8::gl::Driver(0)->targets) t.formats.push_back(f.format);
        t.offers = [](D3DFORMAT format, uint32_t samples) {
            return platform::d3d8::gl::Driver(0)->OffersSamples(format, samples);
        };
        return t;
    }
    for (D3DFORMAT f : platform::d3d8::gpu::CandidateTargetFormats())
        if (platform::d3d8::vk::IsBackBufferFormat(0, f)) t.formats.push_back(f);
    t.offers = [](D3DFORMAT format, uint32_t samples) {
        return samples == 0 ? platform::d3d8::vk::IsBackBufferFormat(0, format)
                            : platform::d3d8::vk::IsMultiSampleType(0, format, D3DMULTISAMPLE_TYPE(samples));
    };
    return t;
}

// The back buffers the driver renders, every sample count it offers for all of them.
SceneChoices DriverChoices(const DriverTargets& targets) {
    SceneChoices c;
    c.oneFilter = true;
    c.planeTexCoords = true;
    c.planeColours = true;
    c.targetFormats = targets.formats;
    c.sampleTypes = {D3DMULTISAMPLE_NONE};
    for (uint32_t n : {2u, 4u, 8u, 16u}) {
        bool everyFormat = true;
        for (D3DFORMAT f : targets.formats) everyFormat = everyFormat && targets.offers(f, n);
        if (everyFormat) c.sampleTypes.push_back(D3DMULTISAMPLE_TYPE(n));
    }
    return c;
}

// How many steps of the target's channels two pixels are apart, at most.
int StepsApart(D3DFORMAT format, uint32_t a, uint32_t b) {
    double steps = 0;
    for (int shift : {0, 8, 16}) {
        double step = 1;
        if (format == D3DFMT_R5G6B5) step = shift == 8 ? 255.0 / 63 : 255.0 / 31;
        if (format == D3DFMT_X1R5G5B5) step = 255.0 / 31;
        const int levels = std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
        steps = std::max(steps, levels / step);
    }
    return int(std::ceil(steps - 1e-9));
}

// The steps of the target's finest channel from 0 to full.
int FullSteps(D3DFORMAT format) {
    if (format == D3DFMT_R5G6B5) return 63;
    if (format == D3DFMT_X1R5G5B5) return 31;
    return 255;
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x", v);
    return text;
}

class HalAgainstRef : public ::testing::TestWithParam<Api> {
protected:
    void SetUp() override {
        if (GetParam() == Api::OpenGL) {
            if (!platform::d3d8::gl::Driver(0))
                GTEST_SKIP() << "no usable OpenGL driver: " << platform::d3d8::gl::DriverUnavailableReason();
        } else {
            ASSERT_TRUE(tessary::testing::RequestVulkanValidation());
            if (platform::d3d8::vk::DeviceCount() == 0)
                GTEST_SKIP() << "no usable Vulkan device: " << platform::d3d8::vk::UnavailableReason();
        }
        targets_ = TargetsOf(GetParam());
        choices_ = DriverChoices(targets_);
    }
    void TearDown() override {
        if (GetParam() == Api::Vulkan) tessary::testing::ExpectNoVulkanMessages();
    }

    // A windowed device of either kind with the given back buffer; null (and a failure) if none comes.
    IDirect3DDevice8* CreateDevice(bool hardware, UINT width, UINT height, D3DFORMAT format,
                                   D3DMULTISAMPLE_TYPE samples) {
        D3DPRESENT_PARAMETERS params = tessary::testing::PresentParams(TRUE, width, height, format, samples);
        IDirect3DDevice8* device = nullptr;
        HRESULT created;
        if (!hardware)
            created = platform::d3d8::ref::CreateDeviceWithServices(&d3d_, 0, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                                                    &params, windows_, &device);
        else if (GetParam() == Api::OpenGL)
            created = platform::d3d8::gl::CreateDevice(0, &d3d_, 0, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                                       windows_, &device);
        else
            created = platform::d3d8::vk::CreateDevice(0, &d3d_, 0, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                                       windows_, &device);
        EXPECT_EQ(created, D3D_OK);
        return device;
    }

    // The resolved picture of scene `seed` on one device, up to its first `drawLimit`
    // draws; `lastDraw` takes the description of the last draw played.
    Image Render(uint32_t seed, bool hardware, const SceneNudge& nudge = {}, uint32_t drawLimit = UINT32_MAX,
                 std::string* lastDraw = nullptr, tessary::testing::UnstablePixels* unstable = nullptr) {
        RandomScene scene(seed, choices_);
        const SceneTarget& t = scene.Target();
        // Counts of blends take an 8-bit target, whatever the scene's.
        const D3DFORMAT format = nudge.countBlends ? D3DFMT_X8R8G8B8 : t.format;
        IDirect3DDevice8* device = CreateDevice(hardware, t.width, t.height, format, t.samples);
        Image image;
        if (!device) return image;
        scene.Play(device, drawLimit, nudge);
        if (lastDraw) *lastDraw = scene.LastDraw();
        if (unstable) *unstable = scene.Unstable();
        EXPECT_EQ(platform::d3d8::ReadBackBuffer(device, &image), D3D_OK);
        EXPECT_EQ(device->Release(), 0u);
        return image;
    }

    // Empty when the hardware picture of the scene's first `drawLimit` draws keeps to
    // the rules; otherwise what breaks them.
    std::string Compare(uint32_t seed, const Image& ref, const Image& hal, uint32_t drawLimit = UINT32_MAX) {
        const SceneTarget target = RandomScene(seed, choices_).Target();
        if (hal.width != ref.width || hal.height != ref.height) return "the pictures' sizes differ";
        if (hal.pixels == ref.pixels) return {};
        std::vector<Image> nudged;
        for (const SceneNudge& nudge : TieNudges()) nudged.push_back(Render(seed, false, nudge, drawLimit));
        tessary::testing::UnstablePixels unstable;
        const Image blends = Render(seed, false, SceneNudge{.countBlends = true, .markUnstable = true}, drawLimit, nullptr, &unstable);
        const uint32_t samples = target.samples == D3DMULTISAMPLE_NONE ? 1 : uint32_t(target.samples);
        for (size_t i = 0; i < ref.pixels.size(); ++i) {
            if (hal.pixels[i] == ref.pixels[i]) continue;
            int steps = StepsApart(target.format, ref.pixels[i], hal.pixels[i]);
            for (const Image& n : nudged) steps = std::min(steps, StepsApart(target.format, n.pixels[i], hal.pixels[i]));
            // UnstableColours: each sample without one colour may take any value.
            const int unstableSteps = (std::popcount(unstable.samples[i]) * FullSteps(target.format) + int(samples) - 1) /
                                      int(samples);
            const int allowed = kArithmeticSteps + int((blends.pixels[i] >> 8) & 0xff) + unstableSteps;
            if (steps <= allowed) continue;
            return "pixel (" + std::to_string(i % ref.width) + ", " + std::to_string(i / ref.width) + "): REF " +
                   Hex(ref.pixels[i]) + ", HAL " + Hex(hal.pixels[i]) + ", " + std::to_string(steps) +
                   " steps from every value the rules allow (" + std::to_string(allowed) + " allowed)";
        }
        return {};
    }

    // The first draw after which the hardware picture leaves the rules, with its states.
    std::string FirstDrawOutsideTheRules(uint32_t seed) {
        for (uint32_t draws = 1; draws <= 64; ++draws) {
            std::string description;
            const Image ref = Render(seed, false, {}, draws);
            const Image hal = Render(seed, true, {}, draws, &description);
            const std::string broken = Compare(seed, ref, hal, draws);
            if (!broken.empty()) return broken + " after " + description;
        }
        return "none: only the whole scene leaves them";
    }

    DriverTargets targets_;
    SceneChoices choices_;
    tessary::testing::CountingDirect3D d3d_;
    tessary::testing::TestWindows windows_;
};

TEST_P(HalAgainstRef, RandomScenesDrawTheReferenceDevicesPicturesWithinTheDriversRules) {
    const uint32_t scenes = tessary::testing::EnvironmentCount("TESSARY_HAL_SCENES", kDefaultScenes);
    const uint32_t first = tessary::testing::EnvironmentCount("TESSARY_HAL_SEED", 1);
    for (uint32_t seed = first; seed < first + scenes; ++seed) {
        const std::string broken = Compare(seed, Render(seed, false), Render(seed, true));
        if (broken.empty()) continue;
        const SceneTarget t = RandomScene(seed, choices_).Target();
        ADD_FAILURE() << "scene " << seed << " (" << t.width << " x " << t.height << ", format " << t.format << ", "
                      << t.samples << " samples; TESSARY_HAL_SEED=" << seed << " TESSARY_HAL_SCENES=1): " << broken
                      << "\nfirst draw outside the rules: " << FirstDrawOutsideTheRules(seed);
    }
}

// With multisampling antialiasing off, coverage is the pixel centre's, and the sample
// mask still says which samples of a covered pixel are written.
TEST_P(HalAgainstRef, WithAntialiasingOffTheSampleMaskStillChoosesTheSamples) {
    if (!targets_.offers(D3DFMT_X8R8G8B8, 4)) GTEST_SKIP() << "the driver has no 4-sample targets";
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR colour;
    };
    const Vertex triangle[3] = {{2, 2, 0.5f, 1, 0xffffffff}, {14, 3, 0.5f, 1, 0xffffffff}, {3, 14, 0.5f, 1, 0xffffffff}};
    for (DWORD mask : {0x2u, 0x5u, 0xfu, 0x0u}) {
        SCOPED_TRACE("mask " + std::to_string(mask));
        Image pictures[2];
        for (bool hardware : {false, true}) {
            IDirect3DDevice8* device = CreateDevice(hardware, 16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES);
            ASSERT_NE(device, nullptr);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1, 0);
            ASSERT_EQ(device->BeginScene(), D3D_OK);
            tessary::testing::UseVertexColour(device);
            device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
            device->SetRenderState(D3DRS_MULTISAMPLEMASK, mask);
            device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
            device->EndScene();
            EXPECT_EQ(platform::d3d8::ReadBackBuffer(device, &pictures[hardware]), D3D_OK);
            EXPECT_EQ(device->Release(), 0u);
        }
        // Pixel (5, 5) is well inside: its level says how many of its 4 samples were written.
        const uint32_t level = (255u * uint32_t(std::popcount(mask)) + 2) / 4;
        EXPECT_EQ(pictures[0].pixels[5 * 16 + 5], level * 0x010101u);
        EXPECT_EQ(pictures[1].pixels[5 * 16 + 5], level * 0x010101u);
        int differing = 0;
        for (size_t i = 0; i < pictures[0].pixels.size(); ++i) differing += pictures[1].pixels[i] != pictures[0].pixels[i];
        EXPECT_EQ(differing, 0) << "pixels differ from the reference device's";
    }
}

// A perspective triangle with one corner far away: the pixel at (3, 6) has a sample
// inside it while its centre lies beyond the triangle's horizon (the interpolated
// 1/w is negative there). The reference device takes the screen-linear colour
// there, the driver its own division: the rule BeyondTheHorizon lets that pixel,
// and only the few pixels across the horizon, take any value.
TEST_P(HalAgainstRef, BeyondTheHorizonOfATransformedTriangleOnlyThePixelsAcrossItDiffer) {
    if (!targets_.offers(D3DFMT_X8R8G8B8, 4)) GTEST_SKIP() << "the driver has no 4-sample targets";
    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    const float far = 300, ax = -0.7f + 0.037f * 2, ay = 0.3f - 0.029f * 2;
    const Vertex triangle[3] = {{ax * far, ay * far, far, 0xffffffff}, {-0.9f, -0.9f, 1, 0xff000000},
                                {0.9f, -0.8f, 1, 0xff000000}};
    Image pictures[2];
    for (bool hardware : {false, true}) {
        IDirect3DDevice8* device = CreateDevice(hardware, 16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES);
        ASSERT_NE(device, nullptr);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000080, 1, 0);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        tessary::testing::UseVertexColour(device);
        D3DMATRIX projection{};  // w = z, depth 0 at z = 0.1
        projection._11 = projection._22 = projection._33 = projection._34 = 1;
        projection._43 = -0.1f;
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
        device->EndScene();
        EXPECT_EQ(platform::d3d8::ReadBackBuffer(device, &pictures[hardware]), D3D_OK);
        EXPECT_EQ(device->Release(), 0u);
    }
    // One of the pixel's four samples is white on the blue clear: the screen-linear
    // colour, where the perspective-correct one would be near black.
    EXPECT_EQ(pictures[0].pixels[6 * 16 + 3], 0x4040a0u);
    tessary::testing::UnstablePixels unstable{16, 16, std::vector<uint32_t>(256, 0)};
    std::vector<tessary::testing::ClipCorner> clip;
    for (const Vertex& v : triangle) {
        tessary::testing::ClipCorner c{{v.x, v.y, v.z - 0.1, v.z}, {}};
        c.attr[0] = double(v.colour & 0xff) * tessary::testing::kColourUnit;
        clip.push_back(c);
    }
    const D3DVIEWPORT8 viewport{0, 0, 16, 16, 0, 1};
    tessary::testing::MarkTransformed(clip, D3DPT_TRIANGLELIST, 1, viewport, D3DMULTISAMPLE_4_SAMPLES, false, &unstable);
    EXPECT_NE(unstable.samples[6 * 16 + 3], 0u) << "the pixel across the horizon is marked";
    int marked = 0;
    for (size_t i = 0; i < 256; ++i) {
        marked += unstable.samples[i] != 0;
        // Each marked sample may move the resolved pixel by a quarter of the range.
        const int levels = (std::popcount(unstable.samples[i]) * 255 + 3) / 4;
        EXPECT_LE(StepsApart(D3DFMT_X8R8G8B8, pictures[0].pixels[i], pictures[1].pixels[i]), levels)
            << "pixel (" << i % 16 << ", " << i / 16 << ")";
    }
    EXPECT_LE(marked, 3) << "only the pixels across the apex are marked";
}

INSTANTIATE_TEST_SUITE_P(, HalAgainstRef, ::testing::Values(Api::OpenGL, Api::Vulkan), ApiName);

}  // namespace
}  // namespace probe_test
