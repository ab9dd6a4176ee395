// The Vulkan backend against the reference device's pipeline, on the scenes and with
// the allowances of the OpenGL renderer's test (tests/support/gpu_scene.h): the same
// state and triangles give the same resolved picture, under the validation layer.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/vk/hal_device.h"
#include "tests/support/gpu_scene.h"
#include "tests/support/vulkan_validation.h"

namespace platform::d3d8::vk {
namespace {

using namespace tessary::testing::gpu_scene;

// Runs each scene on the reference device and on one Vulkan backend, with the sample count as the
// test parameter. A test owns its backend and the target it draws to.
class VulkanBackend : public ::testing::TestWithParam<D3DMULTISAMPLE_TYPE> {
protected:
    void SetUp() override {
        // This comes before the first question about devices, because the layer can be requested
        // only while the process has no Vulkan instance. A failure or skip in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(tessary::testing::RequestVulkanValidation());
        if (DeviceCount() == 0) GTEST_SKIP() << "no usable Vulkan device: " << UnavailableReason();
        if (!IsMultiSampleType(0, D3DFMT_X8R8G8B8, GetParam()))
            GTEST_SKIP() << "the device has no " << GetParam() << "-sample targets";
        std::string error;
        backend_ = CreateBackend(0, &error);
        ASSERT_NE(backend_, nullptr) << error;
    }
    void TearDown() override {
        // The backend goes first, so that messages caused by destroying its objects are still
        // collected. After a skip the pointer is null and reset does nothing.
        backend_.reset();
        tessary::testing::ExpectNoVulkanMessages();
    }

    display::Image DrawOnVulkan(const Scene& s) {
        // A new target makes every pipeline again (they belong to its render pass):
        // scenes of the same target share one, cleared.
        const TargetDesc desc{s.width, s.height, s.format, s.samples};
        if (!target_ || target_->width != desc.width || target_->height != desc.height ||
            target_->format != desc.format || target_->multiSample != desc.multiSample) {
            // An ASSERT cannot be used in a function that returns a value, so a failure is
            // recorded and drawing goes on.
            EXPECT_EQ(backend_->CreateTarget(desc), D3D_OK);
            target_ = desc;
        }
        const PixelRect all{0, 0, s.width, s.height};
        // A reused target still holds the previous scene, so the whole of it is cleared to this
        // scene's colour.
        backend_->Clear(&all, 1, s.clear);
        auto draw = [&](const Scene& d) {
            // The call holds pointers into d and decoded, so decoded must stay alive until Draw
            // returns.
            const DecodedDraw decoded = Decoded(d);
            DrawCall call;
            call.state = &d.state;
            call.decoded = &decoded;
            call.layout = &decoded.layout;
            call.type = d.type;
            call.primitiveCount = d.primitives;
            call.vertexCount = uint32_t(VertexCountFor(d.type, d.primitives));
            call.vertices = d.vertices.data();
            call.stride = d.stride;
            EXPECT_EQ(backend_->Draw(call), D3D_OK);
        };
        // The scenes underneath go first, each with its own state, into the target sized and
        // cleared for s; their own size and clear colour are not used.
        for (const Scene& u : s.under) draw(u);
        draw(s);
        display::Image image;
        backend_->Resolve(&image);
        return image;
    }
    // A levels of 0 grants no colour allowance; the cases that need one pass their own. EXPECT
    // lets a loop of scenes continue after a mismatch.
    void ExpectSame(const Scene& s, int levels = 0) {
        EXPECT_TRUE(SamePicture(DrawOnReference(s), DrawOnVulkan(s), levels, "Vulkan"));
    }

    std::unique_ptr<Backend> backend_;
    // Describes the target backend_ has now. It is empty until the first draw, which therefore
    // creates one.
    std::optional<TargetDesc> target_;
};

TEST_P(VulkanBackend, RandomTrianglesOnAGridOfTies) {
    for (const Scene& s : GridOfTiesScenes(GetParam())) ExpectSame(s);
}

TEST_P(VulkanBackend, MeshOfSharedEdgesCoversEverySampleOnce) { ExpectSame(SharedEdgesScene(GetParam())); }

TEST_P(VulkanBackend, StateCombinations) {
    for (const StateCase& c : StateCases()) {
        SCOPED_TRACE(c.name);
        ExpectSame(StateScene(c, GetParam()), c.levels);
    }
}

TEST_P(VulkanBackend, WithAntialiasingOffTheSampleMaskChoosesTheSamplesEachBlendedOnItsOwn) {
    for (const NamedScene& c : AntialiasingOffScenes(GetParam())) {
        SCOPED_TRACE(c.name);
        ExpectSame(c.scene, c.levels);
    }
}

TEST_P(VulkanBackend, TransformedVerticesWithPerspectiveAndNearPlane) { ExpectSame(PerspectiveScene(GetParam())); }

// Every count a device may offer; those this one does not are skipped.
INSTANTIATE_TEST_SUITE_P(Samples, VulkanBackend,
                         ::testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                           D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_16_SAMPLES),
                         [](const auto& info) {
                             // Gives names such as x4 for four samples and x0 for
                             // D3DMULTISAMPLE_NONE.
                             std::string name = std::to_string(int(info.param));
                             name.insert(name.begin(), 'x');
                             return name;
                         });

}  // namespace
}  // namespace platform::d3d8::vk
