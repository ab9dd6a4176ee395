/*
 * Builds the scenes that a GPU device and the reference pipeline both draw, draws a scene on the
 * reference pipeline and compares two pictures. Each builder starts from NewScene, hands its
 * vertices to SetVertices, which also sets stride and format, and then sets the primitive count.
 * DrawOnReference decodes a scene with Decoded, runs it on a target of its own and resolves that
 * target to an image for SamePicture. The random scenes use generators with fixed seeds, so a
 * second call builds the same triangles.
 */
#include "tests/support/gpu_scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/d3d8/ref/pipeline.h"
#include "platform/d3d8/ref/render_target.h"
#include "platform/d3d8/ref/resolve.h"

namespace tessary::testing::gpu_scene {

using namespace platform::d3d8;

// Culling is off because random triangles wind either way and culling would drop some of them. The
// primitive count stays 0 and the vertices empty until the caller sets them.
Scene NewScene(D3DMULTISAMPLE_TYPE samples) {
    Scene s;
    s.samples = samples;
    s.state = DefaultState(s.width, s.height, true);
    s.state.render[D3DRS_CULLMODE] = D3DCULL_NONE;
    return s;
}

// The target description comes from the scene's own size, format and samples. An unreadable vertex
// format is recorded as a test failure, but decoding goes on with the layout as it is.
DecodedDraw Decoded(const Scene& s) {
    VertexLayout layout;
    EXPECT_TRUE(DecodeVertexFormat(s.fvf, &layout));
    TransformProducts products;
    DecodedDraw draw;
    DecodeDraw(s.state, layout, TargetDesc{s.width, s.height, s.format, s.samples}, &products, &draw);
    return draw;
}

// One target, with the size, format, samples and clear colour of `s`, takes the scenes in
// `s.under` first and `s` last, so `s` blends over what they left.
platform::display::Image DrawOnReference(const Scene& s) {
    ref::RenderTarget target;
    target.Allocate(s.width, s.height, s.format, s.samples);
    target.Clear(0, 0, s.width, s.height, s.clear);
    // Each draw is decoded against its own scene's format and samples while the target has those
    // of `s`, so a scene in `under` must agree with `s` in them.
    auto draw = [&](const Scene& d) {
        ref::DrawSetup setup;
        ref::BuildDrawSetup(Decoded(d), target, &setup);
        ref::DrawScratch scratch;
        ref::RunDraw(setup, d.type, d.primitives, d.vertices.data(), d.stride, &target, &scratch);
    };
    for (const Scene& u : s.under) draw(u);
    draw(s);
    platform::display::Image image;
    ref::ResolveTarget(target, &image);
    return image;
}

::testing::AssertionResult SamePicture(const platform::display::Image& expected,
                                       const platform::display::Image& actual, int levels, const char* device) {
    // Checked first because the loops below index both pictures with the expected picture's
    // coordinates.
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
            // Shifts 0, 8 and 16 cover blue, green and red; the top byte is not compared. With
            // `levels` 1, 0x405060 and 0x415060 match, while 0x405060 and 0x425060 differ.
            for (int shift : {0, 8, 16}) near = near && std::abs(channel(e, shift) - channel(a, shift)) <= levels;
            if (near) continue;
            // Counting goes on past the eighth difference, so the message gives the full total but
            // lists eight pixels at most.
            if (++count <= 8) {
                char line[96];
                std::snprintf(line, sizeof line, "  (%u, %u): reference %06x, %s %06x\n", x, y, e, device, a);
                diffs += line;
            }
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " pixels differ:\n" << diffs;
}

// Corners are whole multiples of `step` up to x = 60 and y = 46, within the 61 by 47 target: a
// step of 0.25 draws x from 0 to 240 and multiplies it back to 0 to 60. The steps in use are
// powers of two, so the products are exact in float. Braces evaluate from left to right, which
// fixes the order in which x, y and colour take numbers from the generator.
std::vector<ScreenVertex> RandomTriangles(std::mt19937* random, int count, float step) {
    std::uniform_int_distribution<int> x(0, int(60 / step)), y(0, int(46 / step));
    std::uniform_int_distribution<uint32_t> colour(0, 0xffffff);
    std::vector<ScreenVertex> v;
    for (int i = 0; i < 3 * count; ++i)
        v.push_back(ScreenVertex{float(x(*random)) * step, float(y(*random)) * step, 0.5f, 1.0f,
                                 0xff000000u | colour(*random)});
    return v;
}

std::vector<Scene> GridOfTiesScenes(D3DMULTISAMPLE_TYPE samples) {
    std::mt19937 random(9);
    std::vector<Scene> scenes;
    // One generator runs through all three steps, so adding or reordering steps changes the
    // triangles of the later scenes.
    for (float step : {1.0f, 0.5f, 0.0625f}) {
        Scene s = NewScene(samples);
        s.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
        SetVertices(&s, RandomTriangles(&random, 40, step), kScreenFvf);
        s.primitives = 40;
        scenes.push_back(std::move(s));
    }
    return scenes;
}

Scene SharedEdgesScene(D3DMULTISAMPLE_TYPE samples) {
    Scene s = NewScene(samples);
    // On black, a pixel covered once ends as 0x404040, one covered twice as 0x808080, and a missed
    // one stays 0.
    s.clear = 0xff000000;
    std::vector<ScreenVertex> v = {{30.5f, 23.5f, 0, 1, 0xff404040u}};
    // Thirteen rim points, 30 degrees apart, follow the centre; the last falls on the first again
    // and closes the fan. That makes 14 vertices for 12 triangles.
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
    return s;
}

const std::vector<StateCase>& StateCases() {
    static const std::vector<StateCase> cases = {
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
         // The result is the destination times (1 - source), so over white a source channel of
         // 0x40 leaves 0xbf. Each further layer darkens it again, and a black clear would stay
         // black whatever was drawn.
         s->state.render[D3DRS_ALPHABLENDENABLE] = TRUE;
         s->state.render[D3DRS_SRCBLEND] = D3DBLEND_ZERO;
         s->state.render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCCOLOR;
         s->clear = 0xffffffff;
     }},
    {"write mask green and alpha", [](Scene* s) { s->state.render[D3DRS_COLORWRITEENABLE] = 0xa; }},
    {"texture factor modulated by diffuse, complemented", [](Scene* s) {
         // The complement of c0ff40 is 3f00bf, so after the product with diffuse red is at most
         // 0x3f, green is 0 and blue at most 0xbf.
         s->state.render[D3DRS_TEXTUREFACTOR] = 0x80c0ff40;
         s->state.stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
         s->state.stage[0][D3DTSS_COLORARG1] = D3DTA_TFACTOR | D3DTA_COMPLEMENT;
         s->state.stage[0][D3DTSS_COLORARG2] = D3DTA_DIFFUSE;
     }},
    {"two stages through temp, alpha replicated", [](Scene* s) {
         // Stage 0 adds factor and diffuse less a half and puts the result in temp; stage 1 takes
         // the factor's alpha, 0x66, from every channel. For a diffuse of 0x80, green gives about
         // 0xaa - 0x66 = 0x44, and red, 0x33 - 0x66, clamps to 0.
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
         // An alpha of 0x80 passes and 0x7f is dropped.
         s->state.render[D3DRS_ALPHATESTENABLE] = TRUE;
         s->state.render[D3DRS_ALPHAFUNC] = D3DCMP_GREATEREQUAL;
         s->state.render[D3DRS_ALPHAREF] = 0x80;
     }},
    {"viewport inside the target", [](Scene* s) { s->state.viewport = D3DVIEWPORT8{7, 5, 40, 30, 0, 1}; }},
    {"16-bit target", [](Scene* s) { s->format = D3DFMT_R5G6B5; }},
    {"antialiasing off", [](Scene* s) { s->state.render[D3DRS_MULTISAMPLEANTIALIAS] = FALSE; }},
    {"sample mask", [](Scene* s) { s->state.render[D3DRS_MULTISAMPLEMASK] = 0x5; }},
};
    return cases;
}

namespace {

// 24 flat random triangles of random colour and alpha on a grid of quarter pixels.
Scene RandomAlphaScene(std::mt19937* random, D3DMULTISAMPLE_TYPE samples) {
    Scene s = NewScene(samples);
    s.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
    std::vector<ScreenVertex> v = RandomTriangles(random, 24, 0.25f);
    // Alpha is drawn after all positions and colours, so it replaces the opaque byte without
    // moving a corner.
    for (ScreenVertex& p : v) p.colour = (p.colour & 0x00ffffff) | (uint32_t((*random)() & 0xff) << 24);
    SetVertices(&s, v, kScreenFvf);
    s.primitives = 24;
    return s;
}

}  // namespace

// The fixed seed gives every case the same triangles. The case is applied last, so it can override
// whatever the scene has set.
Scene StateScene(const StateCase& c, D3DMULTISAMPLE_TYPE samples) {
    std::mt19937 random(17);
    Scene s = RandomAlphaScene(&random, samples);
    c.apply(&s);
    // A strip or fan of 20 triangles reads the first 22 of the 72 vertices.
    if (s.type != D3DPT_TRIANGLELIST) s.primitives = 20;
    return s;
}

std::vector<NamedScene> AntialiasingOffScenes(D3DMULTISAMPLE_TYPE samples) {
    struct Blend {
        const char* name;
        D3DBLEND source, destination;
        int levels;  // SRCALPHA / INVSRCALPHA rounds in the driver's own blend unit
    };
    const Blend blends[] = {{"unblended", D3DBLEND_ONE, D3DBLEND_ZERO, 0},
                            {"SRCALPHA/INVSRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 1},
                            {"ONE/ONE", D3DBLEND_ONE, D3DBLEND_ONE, 0}};
    // Bit n keeps sample n: on four samples 0x6 keeps 1 and 2, 0xd keeps 0, 2 and 3, and
    // 0xfffffff0 keeps none.
    const DWORD masks[] = {0x1, 0x2, 0x6, 0xd, 0xffffffff, 0x0, 0xfffffff0};
    auto scene = [&](DWORD mask, const Blend& blend) {
        // Seeded anew for each scene, so scenes differ in state alone. The lower draw must take
        // its numbers first, or both sets of triangles change.
        std::mt19937 random(23);
        Scene under = NewScene(samples);
        SetVertices(&under, RandomTriangles(&random, 40, 0.0625f), kScreenFvf);
        under.primitives = 40;
        under.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
        Scene s = RandomAlphaScene(&random, samples);
        s.state.render[D3DRS_MULTISAMPLEANTIALIAS] = FALSE;
        s.state.render[D3DRS_MULTISAMPLEMASK] = mask;
        // A ZERO destination marks the unblended entry, which leaves the blend states at their
        // defaults.
        if (blend.destination != D3DBLEND_ZERO) {
            s.state.render[D3DRS_ALPHABLENDENABLE] = TRUE;
            s.state.render[D3DRS_SRCBLEND] = blend.source;
            s.state.render[D3DRS_DESTBLEND] = blend.destination;
        }
        s.under.push_back(std::move(under));
        return s;
    };
    auto named = [](DWORD mask, const char* what) {
        char text[64];
        std::snprintf(text, sizeof text, "mask 0x%x, %s", unsigned(mask), what);
        return std::string(text);
    };
    std::vector<NamedScene> scenes;
    for (DWORD mask : masks)
        for (const Blend& blend : blends) scenes.push_back({named(mask, blend.name), scene(mask, blend), blend.levels});
    // The extra scenes pick blends by index, 0 for unblended and 2 for ONE/ONE, and keep an
    // allowance of 0; reordering the table would make their names wrong.
    NamedScene written{named(0x6, "unblended, write mask green and alpha"), scene(0x6, blends[0])};
    written.scene.state.render[D3DRS_COLORWRITEENABLE] = 0xa;
    scenes.push_back(std::move(written));
    NamedScene inside{named(0x6, "ONE/ONE, viewport inside the target"), scene(0x6, blends[2])};
    inside.scene.state.viewport = D3DVIEWPORT8{7, 5, 40, 30, 0, 1};
    scenes.push_back(std::move(inside));
    NamedScene narrow{named(0xd, "unblended, dithered 16-bit target"), scene(0xd, blends[0])};
    // Both formats change together, since the lower draw is decoded from its own.
    narrow.scene.format = narrow.scene.under[0].format = D3DFMT_R5G6B5;
    narrow.scene.state.render[D3DRS_DITHERENABLE] = TRUE;
    scenes.push_back(std::move(narrow));
    return scenes;
}

Scene PerspectiveScene(D3DMULTISAMPLE_TYPE samples) {
    Scene s = NewScene(samples);
    s.state.viewport = D3DVIEWPORT8{3, 2, 52, 40, 0, 1};
    D3DMATRIX projection{};
    // Vertices are row vectors: m[2][3] copies z into w, and depth is (z - 1) * 100 / 99 / z,
    // which is 0 at z = 1 and 1 at z = 100.
    projection.m[0][0] = 1.2f;
    projection.m[1][1] = 1.6f;
    projection.m[2][2] = 100.0f / 99.0f;
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -100.0f / 99.0f;
    s.state.transform[kProjectionSlot] = projection;
    std::mt19937 random(5);
    // Depths from -0.5 to 8 lie on both sides of the near plane at 1, and some are behind the eye,
    // where w is negative.
    std::uniform_real_distribution<float> xy(-3, 3), z(-0.5f, 8);
    std::vector<WorldVertex> v;
    for (int i = 0; i < 90; ++i) v.push_back(WorldVertex{xy(random), xy(random), z(random), 0xff000000u | uint32_t(random())});
    SetVertices(&s, v, kWorldFvf);
    s.primitives = 30;
    s.state.render[D3DRS_SHADEMODE] = D3DSHADE_FLAT;
    return s;
}

}  // namespace tessary::testing::gpu_scene
