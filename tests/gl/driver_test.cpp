// The system's OpenGL drivers as the hardware device reads them: one per EGL device,
// each with its context, formats, sample counts and sample positions. Skipped where
// no driver is usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/egl_displays.h"
#include "platform/d3d8/gl/gl_backend.h"

namespace platform::d3d8::gl {
namespace {

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave only the helper and the test would run on without a driver.
#define REQUIRE_DRIVER()                                                                         \
    if (Drivers().empty()) GTEST_SKIP() << "no usable OpenGL driver: " << DriverUnavailableReason()

TEST(GlDriver, EveryDriversContextComesUpWithoutAWindow) {
    REQUIRE_DRIVER();
    for (const DriverFacts& facts : Drivers()) {
        SCOPED_TRACE(facts.place);
        std::string error;
        // The context is made from the display recorded in the driver's facts, with no window
        // passed in.
        std::unique_ptr<Context> context = Context::Create(*facts.display, &error);
        ASSERT_NE(context, nullptr) << error;
        EXPECT_TRUE(context->MakeCurrent());
        EXPECT_FALSE(context->Lost());
        EXPECT_FALSE(facts.renderer.empty());
        EXPECT_GE(facts.maxTextureSize, 1024u);
        EXPECT_GE(facts.maxTargetSize, 1024u);
    }
}

// Two contexts for each driver are kept alive together, so that even a machine with one driver has
// to switch between contexts on a shared display.
TEST(GlDriver, ContextsTakeTurnsOnOneDisplayAndAcrossDisplays) {
    REQUIRE_DRIVER();
    std::string error;
    std::vector<std::unique_ptr<Context>> contexts;
    for (const DriverFacts& facts : Drivers()) {
        for (int i = 0; i < 2; ++i) {
            contexts.push_back(Context::Create(*facts.display, &error));
            ASSERT_NE(contexts.back(), nullptr) << facts.place << ": " << error;
        }
    }
    for (const std::unique_ptr<Context>& context : contexts) EXPECT_TRUE(context->MakeCurrent());
    // The loop above left the last context current, so this destroys the current one. The first
    // must still be usable afterwards.
    contexts.pop_back();
    EXPECT_TRUE(contexts.front()->MakeCurrent());
}

TEST(GlDriver, EveryOfferedCountRendersExactlyAndHasPositions) {
    REQUIRE_DRIVER();
    for (const DriverFacts& facts : Drivers()) {
        SCOPED_TRACE(facts.place);
        ASSERT_NE(facts.Target(D3DFMT_X8R8G8B8), nullptr) << "32-bit back buffers must render";
        for (const FormatFacts& format : facts.targets) {
            // Zero means no multisampling and is offered for each listed format. One is not a
            // multisample count and must be refused, which is why the listed counts start at 2.
            EXPECT_TRUE(facts.OffersSamples(format.format, 0));
            EXPECT_FALSE(facts.OffersSamples(format.format, 1));
            for (uint32_t samples : format.sampleCounts) {
                EXPECT_GE(samples, 2u);
                EXPECT_LE(samples, 16u);
                const auto found = facts.samplePositions.find(samples);
                // Asserted rather than expected, because the iterator is dereferenced next.
                ASSERT_NE(found, facts.samplePositions.end()) << samples;
                ASSERT_EQ(found->second.size(), samples);
                // Positions are offsets from the pixel centre in pixels. The range is half open,
                // so a sample on the border between two pixels belongs to just one of them.
                for (const DriverSamplePosition& p : found->second) {
                    EXPECT_GE(p.x, -0.5f);
                    EXPECT_LT(p.x, 0.5f);
                    EXPECT_GE(p.y, -0.5f);
                    EXPECT_LT(p.y, 0.5f);
                }
            }
        }
    }
}

// Mesa's software driver, which CI and this kind of machine use, offers 4 samples
// alone and puts them where the standard 4-sample pattern has them.
TEST(GlDriver, MesaSoftwareDriverHasTheStandardFourSamplePattern) {
    REQUIRE_DRIVER();
    int seen = 0;
    for (const DriverFacts& facts : Drivers()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (facts.renderer.rfind("llvmpipe", 0) != 0) continue;
        ++seen;
        for (const FormatFacts& format : facts.targets)
            EXPECT_EQ(format.sampleCounts, std::vector<uint32_t>{4}) << format.format;
        const std::vector<DriverSamplePosition>& four = facts.samplePositions.at(4);
        // In sixteenths of a pixel from the centre: the first sample is at (-0.125, -0.375), which
        // times 16 gives (-2, -6). These fractions are exact in a float, so equality needs no
        // tolerance.
        const float expected[4][2] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(four[size_t(i)].x * 16, expected[i][0]) << i;
            EXPECT_EQ(four[size_t(i)].y * 16, expected[i][1]) << i;
        }
    }
    // Reports a skip instead of a pass when the loop compared nothing. REQUIRE_DRIVER has already
    // ensured that front() exists.
    if (seen == 0) GTEST_SKIP() << "the drivers are " << Drivers().front().renderer << ", ...";
}

TEST(GlDriver, BackendReportsItsDriversPositionsForItsTarget) {
    REQUIRE_DRIVER();
    for (const DriverFacts& facts : Drivers()) {
        SCOPED_TRACE(facts.place);
        std::string error;
        std::unique_ptr<GlBackend> backend = GlBackend::Create(facts, &error);
        ASSERT_NE(backend, nullptr) << error;
        ASSERT_EQ(backend->CreateTarget(TargetDesc{16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE}), D3D_OK);
        // Without multisampling there is still one position, the pixel centre.
        ASSERT_EQ(backend->TargetSamplePositions().size(), 1u);
        EXPECT_EQ(backend->TargetSamplePositions()[0].x, 0.0f);
        // The same backend makes one target after another, so the reported positions must follow
        // the newest target and not keep those of an earlier one.
        for (uint32_t samples : facts.Target(D3DFMT_X8R8G8B8)->sampleCounts) {
            ASSERT_EQ(backend->CreateTarget(TargetDesc{16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_TYPE(samples)}),
                      D3D_OK);
            const std::vector<DriverSamplePosition> positions = backend->TargetSamplePositions();
            ASSERT_EQ(positions.size(), samples);
            // The count and the first position are compared; the facts' own positions are
            // range-checked in an earlier test.
            EXPECT_EQ(positions[0].x, facts.samplePositions.at(samples)[0].x);
            EXPECT_EQ(positions[0].y, facts.samplePositions.at(samples)[0].y);
        }
    }
}

// Every device EGL enumerates is a driver, in EGL's order, or is passed over with its
// reason; the surfaceless or default display is not listed again beside the device it
// lives on.
TEST(GlDriver, EachEnumeratedDeviceIsADriverOrPassedOverAndNoneTwice) {
    const std::vector<std::unique_ptr<EglDisplay>> devices = DeviceDisplays();
    if (devices.empty()) GTEST_SKIP() << "EGL enumerates no device here";
    std::vector<std::string> listed;
    for (const DriverFacts& facts : Drivers())
        if (facts.displayKind == "device") listed.push_back(facts.place);
    std::vector<std::string> passed = PassedOver();
    // Index of the next listed driver still to be met. It advances only on a match: with devices
    // A, B, C and drivers A, C, it goes to 1 at A, stays there at B, which must have been passed
    // over, and reaches 2 at C.
    size_t next = 0;
    for (const std::unique_ptr<EglDisplay>& device : devices) {
        SCOPED_TRACE(device->name);
        const bool isDriver = next < listed.size() && listed[next] == device->name;
        bool isPassed = false;
        // Entries start with the device's name, a colon and a space. Including the colon keeps
        // "EGL device 1" from matching an entry for "EGL device 10".
        for (const std::string& why : passed) isPassed = isPassed || why.rfind(device->name + ": ", 0) == 0;
        // Unequal flags mean exactly one is true, so a device in both lists fails as surely as one
        // in neither.
        EXPECT_NE(isDriver, isPassed) << "a device is a driver or passed over, once";
        if (isDriver) ++next;
    }
    // A name left over was out of order, listed twice or not among the enumerated devices.
    EXPECT_EQ(next, listed.size()) << "the drivers of devices keep EGL's order";
    const std::unique_ptr<EglDisplay> fallback = DefaultDisplay();
    bool fallbackListed = false;
    for (const DriverFacts& facts : Drivers()) fallbackListed = fallbackListed || facts.displayKind != "device";
    if (fallback->device != EGL_NO_DEVICE_EXT) {
        bool onAListedDevice = false;
        for (const DriverFacts& facts : Drivers())
            onAListedDevice = onAListedDevice || facts.display->device == fallback->device;
        EXPECT_FALSE(fallbackListed && onAListedDevice) << fallback->name << " is listed beside its device";
    }
}

// On Mesa (this kind of machine) EGL enumerates its software device, which is also the
// surfaceless display's: one driver, on the device's display.
TEST(GlDriver, MesasSoftwareDeviceIsOneDriverOnTheDevicesDisplay) {
    const std::vector<std::unique_ptr<EglDisplay>> devices = DeviceDisplays();
    // Emptiness is tested first, so devices[0] is read only when it exists.
    if (devices.empty() || devices[0]->name != "EGL device 0 (software)")
        GTEST_SKIP() << "EGL's first device is not Mesa's software device";
    REQUIRE_DRIVER();
    EXPECT_EQ(Drivers()[0].place, "EGL device 0 (software)");
    EXPECT_EQ(Drivers()[0].displayKind, "device");
    EXPECT_EQ(Drivers()[0].renderer.rfind("llvmpipe", 0), 0u) << Drivers()[0].renderer;
    int software = 0;
    // Each comparison adds 0 or 1. The first driver matches itself, so a total of 1 means that no
    // other driver has its renderer.
    for (const DriverFacts& facts : Drivers()) software += facts.renderer == Drivers()[0].renderer;
    EXPECT_EQ(software, 1) << "the surfaceless display is the same device";
    EXPECT_TRUE(PassedOver().empty());
}

// Where EGL cannot enumerate its devices the default display is the one driver.
TEST(GlDriver, WithoutDeviceEnumerationTheDefaultDisplayIsTheDriver) {
    REQUIRE_DRIVER();
    // Copied as a string, since the driver list changes inside the scope and the name is needed
    // after it.
    const std::string firstRenderer = Drivers()[0].renderer;
    {
        ScopedDeviceEnumerationOff enumerationOff;
        ASSERT_EQ(DriverCount(), 1u) << DriverUnavailableReason();
        const DriverFacts& facts = Drivers()[0];
        EXPECT_NE(facts.displayKind, "device");
        EXPECT_TRUE(facts.place == "the surfaceless display" || facts.place == "the default display") << facts.place;
        EXPECT_NE(facts.Target(D3DFMT_X8R8G8B8), nullptr);
        std::string error;
        EXPECT_NE(Context::Create(*facts.display, &error), nullptr) << error;
        // Only the software renderer is expected to be the same both ways; on other machines the
        // default display may belong to a different driver than the first enumerated one.
        if (firstRenderer.rfind("llvmpipe", 0) == 0) {
            EXPECT_EQ(facts.renderer, firstRenderer);
        }
    }
    EXPECT_EQ(Drivers()[0].renderer, firstRenderer) << "the enumerated drivers are back";
}

TEST(GlDriver, SwitchedOffByScopeAndEnvironment) {
    {
        ScopedDriverOff off;
        EXPECT_TRUE(DriverSwitchedOff());
        EXPECT_EQ(DriverCount(), 0u);
        // With no drivers even index 0 is out of range, and Driver answers with null.
        EXPECT_EQ(Driver(0), nullptr);
        EXPECT_TRUE(PassedOver().empty());
        EXPECT_NE(DriverUnavailableReason().find("switched off"), std::string::npos);
    }
    // The scope has ended, so the drivers must be available again before the environment variable
    // is tried.
    EXPECT_FALSE(DriverSwitchedOff());
    ::setenv("TESSARY_GL", "off", 1);
    // The answer changes within one process, so the variable has to be read at each query and not
    // remembered from the first.
    EXPECT_TRUE(DriverSwitchedOff());
    EXPECT_EQ(DriverCount(), 0u);
    ::setenv("TESSARY_GL", "on", 1);
    // The value matters, not just the variable's presence. It is removed afterwards so that later
    // tests in this process do not inherit it.
    EXPECT_FALSE(DriverSwitchedOff());
    ::unsetenv("TESSARY_GL");
}

}  // namespace
}  // namespace platform::d3d8::gl
