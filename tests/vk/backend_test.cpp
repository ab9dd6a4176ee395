// The Vulkan backend against the reference device's pipeline, on the scenes and with
// the allowances of the OpenGL renderer's test (tests/support/gpu_scene.h): the same
// state and triangles give the same resolved picture, under the validation layer.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <random>
#include <string>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/vk/hal_device.h"
#include "tests/support/gpu_scene.h"
#include "tests/support/vulkan_validation.h"

namespace platform::d3d8::vk {
namespace {

using namespace tessary::testing::gpu_scene;

class VulkanBackend : public ::testing::TestWithParam<D3DMULTISAMPLE_TYPE> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tessary::testing::RequestVulkanValidation());
        if (DeviceCount() == 0) GTEST_SKIP() << "no usable Vulkan device: " << UnavailableReason();
        if (!IsMultiSampleType(0, D3DFMT_X8R8G8B8, GetParam()))
            GTEST_SKIP() << "the device has no " << GetParam() << "-sample targets";
        std::string error;
        backend_ = CreateBackend(0, &error);
        ASSERT_NE(backend_, nullptr) << error;
    }
    void TearDown() override {
        backend_.reset();
        tessary::testing::ExpectNoVulkanMessages();
    }

    display::Image DrawOnVulkan(const Scene& s) {
        EXPECT_EQ(backend_->CreateTarget(TargetDesc{s.width, s.height, s.format, s.samples}), D3D_OK);
        const PixelRect all{0, 0, s.width, s.height};
        backend_->Clear(&all, 1, s.clear);
        const DecodedDraw decoded = Decoded(s);
        DrawCall call;
        call.state = &s.state;
        call.decoded = &decoded;
        call.layout = &decoded.layout;
        call.type = s.type;
        call.primitiveCount = s.primitives;
        call.vertexCount = uint32_t(VertexCountFor(s.type, s.primitives));
        call.vertices = s.vertices.data();
        call.stride = s.stride;
        EXPECT_EQ(backend_->Draw(call), D3D_OK);
        display::Image image;
        backend_->Resolve(&image);
        return image;
    }
    void ExpectSame(const Scene& s, int levels = 0) {
        EXPECT_TRUE(SamePicture(DrawOnReference(s), DrawOnVulkan(s), levels, "Vulkan"));
    }

    std::unique_ptr<Backend> backend_;
};

TEST_P(VulkanBackend, RandomTrianglesOnAGridOfTies) {
    for (const Scene& s : GridOfTiesScenes(GetParam())) ExpectSame(s);
}

TEST_P(VulkanBackend, MeshOfSharedEdgesCoversEverySampleOnce) { ExpectSame(SharedEdgesScene(GetParam())); }

TEST_P(VulkanBackend, StateCombinations) {
    for (const StateCase& c : StateCases()) {
        SCOPED_TRACE(c.name);
        // Vulkan cannot switch multisampled rasterization off: a multisampled target is
        // covered per sample whatever D3DRS_MULTISAMPLEANTIALIAS says (see README).
        if (GetParam() != D3DMULTISAMPLE_NONE && std::string(c.name) == "antialiasing off") {
            std::cout << "[ REPORT   ] not compared on Vulkan: " << c.name << "\n";
            continue;
        }
        ExpectSame(StateScene(c, GetParam()), c.levels);
    }
}

TEST_P(VulkanBackend, TransformedVerticesWithPerspectiveAndNearPlane) { ExpectSame(PerspectiveScene(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Samples, VulkanBackend, ::testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES),
                         [](const auto& info) {
                             std::string name = std::to_string(int(info.param));
                             name.insert(name.begin(), 'x');
                             return name;
                         });

}  // namespace
}  // namespace platform::d3d8::vk
