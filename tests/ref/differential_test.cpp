// The fast path against the exact scalar path: seeded random scenes drawn through
// both, at one, two, three and all threads, must leave the same samples in every
// pixel and resolve to the same picture. So must the fast path with each of its
// shortcuts off (shortcuts.h), and with all of them off, over a tenth of the scenes
// each (a different tenth for each switch), on one thread and on three in turn. (A scene is drawn once, with states drawn at random: the shortcuts that need
// a frame drawn again or draws that differ in their transforms alone have tests of
// their own, frame_again_test.cpp and setup_reuse_test.cpp.)
//
// The scenes are those of tests/support/random_scene.h: every state the device
// draws with, every back-buffer and texture format and sample count, transformed
// vertices through world, view and projection.
//
// TESSARY_DIFFERENTIAL_SCENES (default 160) and TESSARY_DIFFERENTIAL_SEED (default 1)
// run more or other scenes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"
#include "platform/d3d8/ref/shortcuts.h"
#include "ref_fixture.h"
#include "tests/support/random_scene.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;
using tessary::testing::RandomScene;
using tessary::testing::SceneTarget;

// Puts the drawing settings back however a test ends.
class SettingsGuard {
public:
    ~SettingsGuard() {
        SetRasterPath(RasterPath::Fast);
        SetThreadCount(0);
    }
};

// What a scene leaves: the resolved picture and every sample of every pixel.
struct Result {
    Image image;
    std::vector<uint32_t> raw;
    std::vector<D3DCOLOR> colours;
};

class FastPathDifferential : public ::testing::Test {
protected:
    Result Render(uint32_t seed, RasterPath path, uint32_t threads, const Shortcuts& shortcuts = Shortcuts{}) {
        SetRasterPath(path);
        SetThreadCount(threads);
        RandomScene scene(seed);
        const SceneTarget& t = scene.Target();
        IDirect3DDevice8* device = nullptr;
        D3DPRESENT_PARAMETERS params = WindowedParams(t.width, t.height, t.format, t.samples);
        Result r;
        EXPECT_EQ(CreateDeviceWithServices(&d3d_, 0, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, windows_,
                                           &device),
                  D3D_OK);
        if (device == nullptr) return r;
        EXPECT_EQ(SetShortcuts(device, shortcuts), D3D_OK);
        scene.Play(device);
        EXPECT_EQ(ReadBackBuffer(device, &r.image), D3D_OK);
        PixelSamples samples;
        for (uint32_t y = 0; y < t.height; ++y) {
            for (uint32_t x = 0; x < t.width; ++x) {
                EXPECT_EQ(ReadPixelSamples(device, x, y, &samples), D3D_OK);
                r.raw.insert(r.raw.end(), samples.raw.begin(), samples.raw.end());
                r.colours.insert(r.colours.end(), samples.colours.begin(), samples.colours.end());
            }
        }
        EXPECT_EQ(device->Release(), 0u);
        return r;
    }

    CountingDirect3D d3d_;
    TestWindows windows_;
};

// The first sample where two results differ, as text; empty when they agree.
std::string FirstDifference(const Result& a, const Result& b, const SceneTarget& t) {
    if (a.image.pixels != b.image.pixels) {
        for (size_t i = 0; i < a.image.pixels.size(); ++i)
            if (a.image.pixels[i] != b.image.pixels[i])
                return "resolved pixel (" + std::to_string(i % t.width) + ", " + std::to_string(i / t.width) + ")";
        return "resolved picture size";
    }
    if (a.raw != b.raw || a.colours != b.colours) {
        const uint32_t n = t.samples == D3DMULTISAMPLE_NONE ? 1 : uint32_t(t.samples);
        for (size_t i = 0; i < a.raw.size() && i < b.raw.size(); ++i)
            if (a.raw[i] != b.raw[i] || a.colours[i] != b.colours[i])
                return "sample " + std::to_string(i % n) + " of pixel (" + std::to_string(i / n % t.width) + ", " +
                       std::to_string(i / n / t.width) + ")";
        return "sample count";
    }
    return {};
}

// The fast path's variants the scenes are drawn with: every shortcut on, each one
// off, and all off.
struct Variant {
    std::string name;
    Shortcuts shortcuts;
};

std::vector<Variant> Variants() {
    std::vector<Variant> v{{"every shortcut", Shortcuts{}}};
    for (const ShortcutSwitch& s : kShortcutSwitches) {
        Variant off{std::string("every shortcut but ") + s.name, Shortcuts{}};
        off.shortcuts.*s.flag = false;
        v.push_back(off);
    }
    v.push_back({"no shortcut", NoShortcuts()});
    return v;
}

TEST_F(FastPathDifferential, RandomScenesLeaveTheScalarPathsSamples) {
    SettingsGuard guard;
    const uint32_t scenes = tessary::testing::EnvironmentCount("TESSARY_DIFFERENTIAL_SCENES", 160);
    const uint32_t first = tessary::testing::EnvironmentCount("TESSARY_DIFFERENTIAL_SEED", 1);
    const uint32_t all = std::max(1u, std::thread::hardware_concurrency());
    const std::vector<Variant> variants = Variants();
    // The scenes each switch is drawn with: a tenth, from scene (i - 1) * perSwitch
    // on for variant i, wrapping round.
    const uint32_t perSwitch = std::max(1u, scenes / 10);
    for (uint32_t n = 0; n < scenes; ++n) {
        const uint32_t seed = first + n;
        const SceneTarget target = RandomScene(seed).Target();
        const Result scalar = Render(seed, RasterPath::Scalar, 1);
        auto compare = [&](const Variant& variant, uint32_t threads) {
            const Result fast = Render(seed, RasterPath::Fast, threads, variant.shortcuts);
            return FirstDifference(scalar, fast, target);
        };
        auto where = [&](const Variant& variant, uint32_t threads) {
            return "scene " + std::to_string(seed) + " (" + std::to_string(target.width) + " x " +
                   std::to_string(target.height) + ", format " + std::to_string(target.format) + ", " +
                   std::to_string(target.samples) + " samples) with " + variant.name + " on " +
                   std::to_string(threads) + " threads";
        };
        for (uint32_t threads : {1u, 2u, 3u, all}) ASSERT_EQ(compare(variants[0], threads), "") << where(variants[0], threads);
        for (uint32_t i = 1; i < variants.size(); ++i) {
            const uint32_t start = ((i - 1) * perSwitch) % scenes;
            if ((n + scenes - start) % scenes >= perSwitch) continue;
            const uint32_t threads = n % 2 == 0 ? 1u : 3u;
            ASSERT_EQ(compare(variants[i], threads), "") << where(variants[i], threads);
        }
    }
}

}  // namespace
}  // namespace reftest
