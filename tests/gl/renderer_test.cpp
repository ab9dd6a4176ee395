// The GL renderer against the reference device's pipeline: the same state and
// triangles drawn by both must give the same resolved picture, pixel for pixel, on a
// driver that follows the standard conventions (Mesa's software driver does). The
// draws use no filtered textures and no blending that rounds, where drivers may
// legitimately differ from the exact reference.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/renderer.h"
#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/state.h"
#include "tests/support/gpu_scene.h"

namespace platform::d3d8::gl {
namespace {

using namespace tessary::testing::gpu_scene;

display::Image DrawOnGl(const Scene& s) {
    Renderer renderer;
    EXPECT_TRUE(renderer.Allocate(s.width, s.height, s.format, s.samples));
    const PixelRect all{0, 0, s.width, s.height};
    renderer.Clear(&all, 1, s.clear);
    for (const Scene& u : s.under)
        EXPECT_EQ(renderer.Draw(Decoded(u), StageTextures{}, u.type, u.primitives, u.vertices.data(), u.stride), D3D_OK)
            << renderer.LastError();
    EXPECT_EQ(renderer.Draw(Decoded(s), StageTextures{}, s.type, s.primitives, s.vertices.data(), s.stride), D3D_OK)
        << renderer.LastError();
    display::Image image;
    renderer.ReadBack(&image);
    return image;
}

class GlRenderer : public ::testing::TestWithParam<D3DMULTISAMPLE_TYPE> {
protected:
    void SetUp() override {
        const DriverFacts* facts = Driver(0);
        if (!facts) GTEST_SKIP() << "no usable OpenGL driver: " << DriverUnavailableReason();
        if (GetParam() != D3DMULTISAMPLE_NONE && !facts->OffersSamples(D3DFMT_X8R8G8B8, GetParam()))
            GTEST_SKIP() << "the driver has no " << GetParam() << "-sample targets";
        std::string error;
        context_ = Context::Create(*facts->display, &error);
        ASSERT_NE(context_, nullptr) << error;
    }
    void ExpectSame(const Scene& s, int levels = 0) {
        EXPECT_TRUE(SamePicture(DrawOnReference(s), DrawOnGl(s), levels, "GL"));
    }

    // Outlives each Renderer, which is local to DrawOnGl, so GL objects are released while their
    // context still exists.
    std::unique_ptr<Context> context_;
};

TEST_P(GlRenderer, RandomTrianglesOnAGridOfTies) {
    for (const Scene& s : GridOfTiesScenes(GetParam())) ExpectSame(s);
}

TEST_P(GlRenderer, MeshOfSharedEdgesCoversEverySampleOnce) { ExpectSame(SharedEdgesScene(GetParam())); }

TEST_P(GlRenderer, StateCombinations) {
    for (const StateCase& c : StateCases()) {
        SCOPED_TRACE(c.name);
        ExpectSame(StateScene(c, GetParam()), c.levels);
    }
}

TEST_P(GlRenderer, WithAntialiasingOffTheSampleMaskChoosesTheSamplesEachBlendedOnItsOwn) {
    for (const NamedScene& c : AntialiasingOffScenes(GetParam())) {
        SCOPED_TRACE(c.name);
        ExpectSame(c.scene, c.levels);
    }
}

TEST_P(GlRenderer, TransformedVerticesWithPerspectiveAndNearPlane) { ExpectSame(PerspectiveScene(GetParam())); }

TEST_P(GlRenderer, CentresBeyondTheHorizonOfAPerspectiveTriangleTakeScreenLinearColours) {
    // A thin triangle whose vertices' rhw differ widely: pixels with covered samples
    // have centres outside it where the interpolated rhw is negative.
    Scene s = NewScene(GetParam());
    s.width = 4;
    s.height = 16;
    s.state = DefaultState(s.width, s.height, true);
    s.state.render[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.state.render[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    SetVertices(&s,
                std::vector<ScreenVertex>{{0.1875f, 10.3125f, 0, 1, 0xffff0000u},
                                          {-0.125f, 10.0625f, 0, 1, 0xff00ff00u},
                                          {0.311774f, 10.696959f, 0, 5.675495f, 0xff0000ffu}},
                kScreenFvf);
    s.primitives = 1;
    ExpectSame(s, 1);
}

TEST_P(GlRenderer, SmoothColoursOfAPreTransformedTriangleTheDriverClips) {
    // A triangle far larger than the target: the driver's clipper cuts it, and the
    // colours at the pixels must still be those of the whole triangle's plane.
    Scene s = NewScene(GetParam());
    s.width = 10;
    s.height = 32;
    s.state = DefaultState(s.width, s.height, true);
    s.state.render[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.state.render[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    SetVertices(&s,
                std::vector<ScreenVertex>{{118.37159f, 87.1476212f, 0, 1, 0xffff0000u},
                                          {-105.860977f, 91.0631104f, 0, 1, 0xff00ff00u},
                                          {2.86439204f, -105.085732f, 0, 1, 0xff0000ffu}},
                kScreenFvf);
    s.primitives = 1;
    ExpectSame(s, 1);
}

TEST_P(GlRenderer, TransformedTrianglesWithANonFiniteVertexAreDropped) {
    // A fan whose middle vertex is NaN or infinite in one coordinate: the two
    // triangles that use it are dropped, the others drawn.
    const float nan = std::nanf(""), inf = INFINITY;
    for (int axis = 0; axis < 3; ++axis)
        for (float bad : {nan, inf, -inf}) {
            SCOPED_TRACE("axis " + std::to_string(axis) + " value " + std::to_string(bad));
            Scene s = NewScene(GetParam());
            std::vector<WorldVertex> v = {{0, 0, 0.5f, 0xffffffffu},   {-0.9f, -0.8f, 0.5f, 0xffff0000u},
                                          {0.9f, -0.9f, 0.5f, 0xff00ff00u}, {0.8f, 0.9f, 0.2f, 0xff0000ffu},
                                          {-0.8f, 0.9f, 0.7f, 0xffffff00u}, {-0.9f, -0.8f, 0.5f, 0xff00ffffu}};
            float* position[3] = {&v[3].x, &v[3].y, &v[3].z};
            *position[axis] = bad;
            SetVertices(&s, v, kWorldFvf);
            s.type = D3DPT_TRIANGLEFAN;
            s.primitives = 4;
            ExpectSame(s, 1);
        }
}

INSTANTIATE_TEST_SUITE_P(Samples, GlRenderer,
                         ::testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                           D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_16_SAMPLES),
                         [](const auto& info) {
                             std::string name = std::to_string(int(info.param));
                             name.insert(name.begin(), 'x');
                             return name;
                         });

}  // namespace
}  // namespace platform::d3d8::gl
