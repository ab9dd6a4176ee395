// The GL renderer against the reference device's pipeline: the same state and
// triangles drawn by both must give the same resolved picture, pixel for pixel, on a
// driver that follows the standard conventions (Mesa's software driver does). The
// draws use no filtered textures and no blending that rounds, where drivers may
// legitimately differ from the exact reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/gl/context.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/renderer.h"
#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/resolve.h"
#include "platform/d3d8/core/decoded_draw.h"
#include "platform/d3d8/core/state.h"

namespace platform::d3d8::gl {
namespace {



struct ScreenVertex {
    float x, y, z, rhw;
    DWORD colour;
};
struct WorldVertex {
    float x, y, z;
    DWORD colour;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct Scene {
    uint32_t width = 61, height = 47;  // odd sizes: no power-of-two luck in the mapping
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE;
    D3DCOLOR clear = 0xff203040;
    DeviceState state;
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t primitives = 0;
    DWORD fvf = kScreenFvf;
    std::vector<uint8_t> vertices;
    uint32_t stride = sizeof(ScreenVertex);
};

Scene NewScene(D3DMULTISAMPLE_TYPE samples) {
    Scene s;
    s.samples = samples;
    s.state = DefaultState(s.width, s.height, true);
    s.state.render[D3DRS_CULLMODE] = D3DCULL_NONE;
    return s;
}

template <typename V>
void SetVertices(Scene* s, const std::vector<V>& v, DWORD fvf) {
    s->vertices.resize(v.size() * sizeof(V));
    std::memcpy(s->vertices.data(), v.data(), s->vertices.size());
    s->stride = sizeof(V);
    s->fvf = fvf;
    s->state.vertexShader = fvf;
}

// The draw as the device core decodes it.
DecodedDraw Decoded(const Scene& s) {
    VertexLayout layout;
    EXPECT_TRUE(DecodeVertexFormat(s.fvf, &layout));
    TransformProducts products;
    DecodedDraw draw;
    DecodeDraw(s.state, layout, TargetDesc{s.width, s.height, s.format, s.samples}, &products, &draw);
    return draw;
}

display::Image DrawOnReference(const Scene& s) {
    ref::RenderTarget target;
    ref::AllocateTarget(&target, s.width, s.height, s.format, s.samples);
    ref::ClearRect(&target, 0, 0, s.width, s.height, s.clear);
    ref::DrawSetup setup;
    ref::BuildDrawSetup(Decoded(s), target, &setup);
    ref::DrawScratch scratch;
    ref::RunDraw(setup, s.type, s.primitives, s.vertices.data(), s.stride, &target, &scratch);
    display::Image image;
    ref::ResolveTarget(target, &image);
    return image;
}

display::Image DrawOnGl(const Scene& s) {
    Renderer renderer;
    EXPECT_TRUE(renderer.Allocate(s.width, s.height, s.format, s.samples));
    const PixelRect all{0, 0, s.width, s.height};
    renderer.Clear(&all, 1, s.clear);
    EXPECT_EQ(renderer.Draw(Decoded(s), StageTextures{}, s.type, s.primitives, s.vertices.data(), s.stride), D3D_OK)
        << renderer.LastError();
    display::Image image;
    renderer.ReadBack(&image);
    return image;
}

// Compares and names the first pixels that differ by more than `levels` in a channel.
::testing::AssertionResult SamePicture(const display::Image& expected, const display::Image& actual,
                                       int levels = 0) {
    if (expected.width != actual.width || expected.height != actual.height)
        return ::testing::AssertionFailure() << "sizes differ";
    std::string diffs;
    int count = 0;
    for (uint32_t y = 0; y < expected.height; ++y)
        for (uint32_t x = 0; x < expected.width; ++x) {
            const uint32_t e = expected.pixels[size_t(y) * expected.width + x];
            const uint32_t a = actual.pixels[size_t(y) * actual.width + x];
            auto channel = [](uint32_t v, int shift) { return int((v >> shift) & 0xff); };
            bool near = true;
            for (int shift : {0, 8, 16}) near = near && std::abs(channel(e, shift) - channel(a, shift)) <= levels;
            if (near) continue;
            if (++count <= 8) {
                char line[96];
                std::snprintf(line, sizeof line, "  (%u, %u): reference %06x, GL %06x\n", x, y, e, a);
                diffs += line;
            }
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ:\n" << diffs;
}

class GlRenderer : public ::testing::TestWithParam<D3DMULTISAMPLE_TYPE> {
protected:
    void SetUp() override {
        const DriverFacts* facts = Driver();
        if (!facts) GTEST_SKIP() << "no usable OpenGL driver: " << DriverUnavailableReason();
        if (GetParam() != D3DMULTISAMPLE_NONE && !facts->OffersSamples(D3DFMT_X8R8G8B8, GetParam()))
            GTEST_SKIP() << "the driver has no " << GetParam() << "-sample targets";
        std::string error;
        context_ = Context::Create(&error);
        ASSERT_NE(context_, nullptr) << error;
    }
    void ExpectSame(const Scene& s, int levels = 0) {
        EXPECT_TRUE(SamePicture(DrawOnReference(s), DrawOnGl(s), levels));
    }

    std::unique_ptr<Context> context_;
};

// Coordinates on a grid of whole, half or sixteenth pixels put many edges exactly
// through pixel centres and sample positions: the fill rule decides those, and both
// devices must decide alike. The triangles stay inside the target: on edges of
// triangles that cross the target's border Mesa's software driver decides ties its
// own way (the probe draws nothing across the border).
std::vector<ScreenVertex> RandomTriangles(std::mt19937* random, int count, float step) {
    std::uniform_int_distribution<int> x(0, int(60 / step)), y(0, int(46 / step));
    std::uniform_int_distribution<uint32_t> colour(0, 0xffffff);
    std::vector<ScreenVertex> v;
    for (int i = 0; i < 3 * count; ++i)
        v.push_back(ScreenVertex{float(x(*random)) * step, float(y(*random)) * step, 0.5f, 1.0f,
                                 0xff000000u | colour(*random)});
    return v;
}

TEST_P(GlRenderer, RandomTrianglesOnAGridOfTies) {
    std::mt19937 random(9);
    for (float step : {1.0f, 0.5f, 0.0625f}) {
        Scene s = NewScene(GetParam());
        s.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
        SetVertices(&s, RandomTriangles(&random, 40, step), kScreenFvf);
        s.primitives = 40;
        ExpectSame(s);
    }
}

TEST_P(GlRenderer, MeshOfSharedEdgesCoversEverySampleOnce) {
    // A fan whose triangles share edges, added with ONE/ONE: a sample covered twice or
    // missed shows as a different sum.
    Scene s = NewScene(GetParam());
    s.clear = 0xff000000;
    std::vector<ScreenVertex> v = {{30.5f, 23.5f, 0, 1, 0xff404040u}};
    for (int i = 0; i <= 12; ++i) {
        const double a = i * 3.14159265358979 / 6;
        v.push_back(ScreenVertex{float(30.5 + 25 * std::cos(a)), float(23.5 + 20 * std::sin(a)), 0, 1, 0xff404040u});
    }
    SetVertices(&s, v, kScreenFvf);
    s.type = D3DPT_TRIANGLEFAN;
    s.primitives = 12;
    s.state.render[D3DRS_ALPHABLENDENABLE] = TRUE;
    s.state.render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    s.state.render[D3DRS_DESTBLEND] = D3DBLEND_ONE;
    ExpectSame(s);
}

struct StateCase {
    const char* name;
    void (*apply)(Scene*);
    int levels = 0;  // smooth colours interpolate in float on the driver, in double on the reference
};

const StateCase kStateCases[] = {
    {"cull counter-clockwise", [](Scene* s) { s->state.render[D3DRS_CULLMODE] = D3DCULL_CCW; }},
    {"cull clockwise", [](Scene* s) { s->state.render[D3DRS_CULLMODE] = D3DCULL_CW; }},
    {"smooth shading", [](Scene* s) { s->state.render[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD; }, 1},
    {"strip, flat from the first vertex", [](Scene* s) {
         s->type = D3DPT_TRIANGLESTRIP;
         s->state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
     }},
    {"fan, flat from the second vertex", [](Scene* s) {
         s->type = D3DPT_TRIANGLEFAN;
         s->state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
     }},
    {"inverting blend", [](Scene* s) {
         s->state.render[D3DRS_ALPHABLENDENABLE] = TRUE;
         s->state.render[D3DRS_SRCBLEND] = D3DBLEND_ZERO;
         s->state.render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCCOLOR;
         s->clear = 0xffffffff;
     }},
    {"write mask green and alpha", [](Scene* s) { s->state.render[D3DRS_COLORWRITEENABLE] = 0xa; }},
    {"texture factor modulated by diffuse, complemented", [](Scene* s) {
         s->state.render[D3DRS_TEXTUREFACTOR] = 0x80c0ff40;
         s->state.stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
         s->state.stage[0][D3DTSS_COLORARG1] = D3DTA_TFACTOR | D3DTA_COMPLEMENT;
         s->state.stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
     }},
    {"two stages through temp, alpha replicated", [](Scene* s) {
         s->state.render[D3DRS_TEXTUREFACTOR] = 0x6633aa77;
         s->state.stage[0][D3DTSS_COLOROP] = D3DTOP_ADDSIGNED;
         s->state.stage[0][D3DTSS_COLORARG1] = D3DTA_TFACTOR;
         s->state.stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
         s->state.stage[0][D3DTSS_RESULTARG] = D3DTA_TEMP;
         s->state.stage[1][D3DTSS_COLOROP] = D3DTOP_SUBTRACT;
         s->state.stage[1][D3DTSS_COLORARG1] = D3DTA_TEMP;
         s->state.stage[1][D3DTSS_COLORARG2] = D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE;
         s->state.stage[1][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
         s->state.stage[1][D3DTSS_ALPHAARG1] = D3DTA_TFACTOR;
     }},
    {"alpha test greater-equal", [](Scene* s) {
         s->state.render[D3DRS_ALPHATESTENABLE] = TRUE;
         s->state.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
         s->state.render[D3DRS_ALPHAREF] = 0x80;
     }},
    {"viewport inside the target", [](Scene* s) { s->state.viewport = D3DVIEWPORT8{7, 5, 40, 30, 0, 1}; }},
    {"16-bit target", [](Scene* s) { s->format = D3DFMT_R5G6B5; }},
    {"antialiasing off", [](Scene* s) { s->state.render[D3DRS_MULTISAMPLEANTIALIAS] = FALSE; }},
    {"sample mask", [](Scene* s) { s->state.render[D3DRS_MULTISAMPLEMASK] = 0x5; }},
};

TEST_P(GlRenderer, StateCombinations) {
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(17);
        Scene s = NewScene(GetParam());
        s.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
        std::vector<ScreenVertex> v = RandomTriangles(&random, 24, 0.25f);
        for (ScreenVertex& p : v) p.colour = (p.colour & 0x00ffffff) | (uint32_t(random() & 0xff) << 24);
        SetVertices(&s, v, kScreenFvf);
        s.primitives = 24;
        c.apply(&s);
        if (s.type != D3DPT_TRIANGLELIST) s.primitives = 20;
        ExpectSame(s, c.levels);
    }
}

TEST_P(GlRenderer, TransformedVerticesWithPerspectiveAndNearPlane) {
    Scene s = NewScene(GetParam());
    s.state.viewport = D3DVIEWPORT8{3, 2, 52, 40, 0, 1};
    // A perspective projection (near 1, far 100) looking down +z.
    D3DMATRIX projection{};
    projection.m[0][0] = 1.2f;
    projection.m[1][1] = 1.6f;
    projection.m[2][2] = 100.0f / 99.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -100.0f / 99.0f;
    s.state.transform[kProjectionSlot] = projection;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> xy(-3, 3), z(-0.5f, 8);
    std::vector<WorldVertex> v;
    for (int i = 0; i < 90; ++i) v.push_back(WorldVertex{xy(random), xy(random), z(random), 0xff000000u | uint32_t(random())});
    SetVertices(&s, v, kWorldFvf);
    s.primitives = 30;
    s.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
    ExpectSame(s);
}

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

INSTANTIATE_TEST_SUITE_P(Samples, GlRenderer,
                         ::testing::Values(D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                           D3DMULTISAMPLE_8_SAMPLES),
                         [](const auto& info) {
                             std::string name = std::to_string(int(info.param));
                             name.insert(name.begin(), 'x');
                             return name;
                         });

}  // namespace
}  // namespace platform::d3d8::gl
