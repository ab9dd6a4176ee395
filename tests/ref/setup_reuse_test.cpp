// Draws whose states differ from the draw before in their transforms alone take
// that draw's setup and pixel path again (SetupCache, FastPath::Draw). A run of
// draws with one state changed between each two must still leave, draw by draw,
// the picture and the samples the scalar path leaves, which builds every setup
// from the states. Each step clears, changes one thing and draws the same
// geometry, so a change the fast path missed leaves the step before's picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d8/ref/raster_settings.h"
#include "ref_fixture.h"
#include "tests/support/release_device.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

// PixelProjection divides by these and Run creates the target with them, so one unit of vertex
// space is one pixel until a step scales the geometry or shrinks the viewport.
constexpr UINT kWidth = 48, kHeight = 40;
// Each format must describe its struct below byte for byte: position, then diffuse colour, then
// one pair of texture coordinates, the order Direct3D expects.
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kPlainFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// 24 bytes, passed as the stride of DrawPrimitiveUP, so a field added here needs a matching change
// in kFvf.
struct Vertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
// Vertex without its last two floats, 16 bytes, to match kPlainFvf.
struct PlainVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// Pixels onto clip space, moved by (dx, dy) pixels.
D3DMATRIX PixelProjection(float dx, float dy) {
    // Vertices are row vectors, so the offsets sit in the fourth row. With no shift, x = 24 gives
    // 24 * 2 / 48 - 1 = 0, the middle, and y = 0 gives 1, the top edge; the negative _22 turns y
    // downwards. A depth of 0.5 passes through unchanged and w stays 1.
    D3DMATRIX m{};
    m._11 = 2.0f / kWidth;
    m._22 = -2.0f / kHeight;
    m._33 = 1;
    m._41 = -1 + 2 * dx / kWidth;
    m._42 = 1 - 2 * dy / kHeight;
    m._44 = 1;
    return m;
}

// Scales x and y about the origin, which PixelProjection puts at the top left corner, and leaves
// depth alone. Scaled(1) is the identity.
D3DMATRIX Scaled(float s) {
    D3DMATRIX m{};
    m._11 = s;
    m._22 = s;
    m._33 = 1;
    m._44 = 1;
    return m;
}

// Whether a step's picture differs from the step before's.
enum class Shows { Always, Never, WhenMultisampled };

// One entry of the sequence. `change` gets the device and the run's own textures, so the same list
// serves both paths; `plain` picks the vertex format in DrawGeometry, which is why a step that
// switches formats can have an empty `change`.
struct Step {
    const char* name;
    std::function<void(IDirect3DDevice8*, std::vector<IDirect3DTexture8*>&)> change;
    Shows shows = Shows::Always;
    bool plain = false;  // drawn with vertices without texture coordinates
};

class SetupReuse : public RefDeviceTest {
protected:
    // The path and the thread count are set without a device and so outlast it. Putting them back
    // here covers a test that an assertion ended early too.
    ~SetupReuse() override {
        SetRasterPath(RasterPath::Fast);
        SetThreadCount(0);
    }

    // A texture of `size` texels whose texels hold a pattern of `seed`, alpha varying.
    IDirect3DTexture8* MakeTexture(UINT size, uint32_t seed) {
        // The caller owns the reference returned. A failure is an EXPECT because a fatal assertion
        // cannot return from a function that has a result.
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        Fill(t, size, seed);
        return t;
    }
    // Static, so that a step can rewrite a texture without the fixture. `size` must be the size
    // the texture was created with, and rows are stepped by the pitch, which may exceed size * 4.
    static void Fill(IDirect3DTexture8* t, UINT size, uint32_t seed) {
        D3DLOCKED_RECT r;
        ASSERT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < size; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.pBits) + y * r.Pitch);
            for (UINT x = 0; x < size; ++x) {
                // The low byte of the hash becomes alpha and the top 24 bits of its product the
                // colour. Texel (0, 0) of seed 1 hashes to 83492791, whose low byte gives alpha
                // 0xb7. Alphas that vary let the alpha test and the blend treat texels
                // differently.
                const uint32_t h = (x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u);
                row[x] = (h & 0xff) << 24 | (h * 2654435761u) >> 8;
            }
        }
        t->UnlockRect(0);
    }

    // The geometry every step draws: a textured quad across most of the target
    // and a fan of thin triangles, some of each winding.
    void DrawGeometry(bool plain) {
        // Two clockwise triangles that repeat their shared corners. The coordinates run below 0
        // and above 1 on both axes, so wrapping, mirroring and border addressing read different
        // texels.
        std::vector<Vertex> v = {{4, 3, 0.5f, 0xff80c040, -0.25f, -0.5f}, {41, 5, 0.5f, 0xff4080c0, 2.5f, -0.25f},
                                 {6, 35, 0.5f, 0xc0c08040, -0.5f, 2.25f}, {41, 5, 0.5f, 0xff4080c0, 2.5f, -0.25f},
                                 {44, 37, 0.5f, 0x80ffffff, 2.75f, 2.5f}, {6, 35, 0.5f, 0xc0c08040, -0.5f, 2.25f}};
        // Even triangles wind clockwise on the screen and odd ones anticlockwise, so the culling
        // step drops the quad and three of these and keeps the other three. The first vertex's
        // colour shifts with i, from 0xffff0000 to 0x00000fff, which gives flat shading a
        // different colour for each.
        for (int i = 0; i < 6; ++i) {
            const float x = 8 + 5.3f * float(i), y = 12 + 0.7f * float(i);
            v.push_back({x, y, 0.5f, 0xffff0000u >> (4 * i), 0, 0});
            v.push_back({x + 3.1f, y + (i % 2 ? 9.4f : -8.6f), 0.5f, 0xff00ff00, 1, 0});
            v.push_back({x + 0.4f, y + (i % 2 ? -7.9f : 8.3f), 0.5f, 0xff0000ff, 0, 1});
        }
        // Positions and colours are the same as in the textured draw, so the vertex format is all
        // that differs.
        if (plain) {
            std::vector<PlainVertex> p;
            for (const Vertex& q : v) p.push_back({q.x, q.y, q.z, q.colour});
            ASSERT_EQ(device->SetVertexShader(kPlainFvf), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(p.size() / 3), p.data(), sizeof(PlainVertex)),
                      D3D_OK);
        } else {
            ASSERT_EQ(device->SetVertexShader(kFvf), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(v.size() / 3), v.data(), sizeof(Vertex)),
                      D3D_OK);
        }
    }

    // The states the first step draws with. Some have no effect yet: the alpha function and
    // reference wait for the step that turns the test on, and the texture factor for the first
    // stage that reads it.
    void BaseStates(std::vector<IDirect3DTexture8*>& textures) {
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff305070);
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        device->SetRenderState(D3DRS_ALPHAREF, 0x60);
        const D3DMATRIX identity = Scaled(1), projection = PixelProjection(0, 0);
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        device->SetTexture(0, textures[0]);
    }

    // Changes add up, since nothing is reset between steps, so the order matters. The alpha
    // reference shows only while the test is on, the border colour only after border addressing,
    // and rewriting t[1] only while it is bound. Moving or inserting a step can make a later one
    // invisible.
    static std::vector<Step> Steps() {
        using T = std::vector<IDirect3DTexture8*>;
        // The returned function copies the state and value, because it is called long after this
        // one has returned.
        auto rs = [](D3DRENDERSTATETYPE s, DWORD v) {
            return [=](IDirect3DDevice8* d, T&) { d->SetRenderState(s, v); };
        };
        auto ts = [](DWORD stage, D3DTEXTURESTAGESTATETYPE s, DWORD v) {
            return [=](IDirect3DDevice8* d, T&) { d->SetTextureStageState(stage, s, v); };
        };
        return {
            {"the same states", [](IDirect3DDevice8*, T&) {}, Shows::Never},
            {"the projection moved", [](IDirect3DDevice8* d, T&) {
                 // Moves the picture 1.25 pixels right and half a pixel up. This projection stays
                 // until a later step replaces it.
                 const D3DMATRIX m = PixelProjection(1.25f, -0.5f);
                 d->SetTransform(D3DTS_PROJECTION, &m);
             }},
            {"the world scaled", [](IDirect3DDevice8* d, T&) {
                 // A vertex at x = 44 now lands at 44 * 0.875 + 1.25 = 39.75.
                 const D3DMATRIX m = Scaled(0.875f);
                 d->SetTransform(D3DTS_WORLD, &m);
             }},
            {"the view scaled", [](IDirect3DDevice8* d, T&) {
                 // Multiplies with the world scale still in force: 0.875 * 1.0625 is about 0.93,
                 // so the geometry grows back but not to full size.
                 const D3DMATRIX m = Scaled(1.0625f);
                 d->SetTransform(D3DTS_VIEW, &m);
             }},
            {"the destination blend", rs(D3DRS_DESTBLEND, D3DBLEND_ONE)},
            {"the alpha test on", rs(D3DRS_ALPHATESTENABLE, TRUE)},
            {"the alpha reference", rs(D3DRS_ALPHAREF, 0xa0)},
            {"the alpha test off", rs(D3DRS_ALPHATESTENABLE, FALSE)},
            {"the texture's addressing", ts(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR)},
            {"the texture filter", ts(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)},
            {"border addressing", ts(0, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER)},
            {"the border colour", ts(0, D3DTSS_BORDERCOLOR, 0xff00ff00)},
            {"another texture", [](IDirect3DDevice8* d, T& t) { d->SetTexture(0, t[1]); }},
            {"the texture rewritten", [](IDirect3DDevice8*, T& t) { Fill(t[1], 16, 7); }},
            {"the first texture again", [](IDirect3DDevice8* d, T& t) { d->SetTexture(0, t[0]); }},
            {"a vertex format without texture coordinates", [](IDirect3DDevice8*, T&) {}, Shows::Always, true},
            {"the vertex format with them again", [](IDirect3DDevice8*, T&) {}},
            {"a second stage", [](IDirect3DDevice8* d, T&) {
                 // Adds the factor to what stage 0 produced. This is the first step in which the
                 // factor set by BaseStates, 0xff305070, reaches the picture.
                 d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
                 d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
                 d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
             }},
            {"the texture factor a second stage reads", rs(D3DRS_TEXTUREFACTOR, 0xff102000)},
            {"the second stage's operation", ts(1, D3DTSS_COLOROP, D3DTOP_SUBTRACT)},
            {"the second stage off", ts(1, D3DTSS_COLOROP, D3DTOP_DISABLE)},
            {"one colour from the factor", [](IDirect3DDevice8* d, T&) {
                 // Neither the texture nor the vertex colours reach the output any longer: every
                 // pixel drawn takes the current factor, 0xff102000, left by an earlier step.
                 d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                 d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
                 d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                 d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
             }},
            {"the factor of one colour", rs(D3DRS_TEXTUREFACTOR, 0x80c03010)},
            {"the factor of one colour, moved", [](IDirect3DDevice8* d, T&) {
                 // Two changes at once: a new colour must not be lost when the transforms differ
                 // as well. The offset replaces the earlier (1.25, -0.5) and does not add to it.
                 d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff2040f0);
                 const D3DMATRIX m = PixelProjection(-0.75f, 2);
                 d->SetTransform(D3DTS_PROJECTION, &m);
             }},
            {"the texture's colour again", [](IDirect3DDevice8* d, T&) {
                 // The second arguments stayed at the diffuse colour throughout, so these four
                 // calls are enough to bring modulation back.
                 d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                 d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
                 d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
                 d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
             }},
            {"no texture", [](IDirect3DDevice8* d, T&) { d->SetTexture(0, nullptr); }},
            {"a smaller viewport", [](IDirect3DDevice8* d, T&) {
                 // Clip space now maps onto 30 by 28 pixels, so the picture shrinks to 0.625 of
                 // its width and 0.7 of its height and is not merely cut off.
                 D3DVIEWPORT8 vp{5, 3, 30, 28, 0, 1};
                 d->SetViewport(&vp);
             }},
            {"the viewport's depth range", [](IDirect3DDevice8* d, T&) {
                 // The rectangle is the same and the depth of 0.5 becomes 0.25 + 0.5 * 0.25 =
                 // 0.375, which no colour depends on, hence Shows::Never.
                 D3DVIEWPORT8 vp{5, 3, 30, 28, 0.25f, 0.5f};
                 d->SetViewport(&vp);
             }, Shows::Never},
            {"culling", rs(D3DRS_CULLMODE, D3DCULL_CW)},
            {"flat shading", rs(D3DRS_SHADEMODE, D3DSHADE_FLAT)},
            {"the written channels", rs(D3DRS_COLORWRITEENABLE, 0x5 /* red and blue */)},
            {"the sample mask", rs(D3DRS_MULTISAMPLEMASK, 0x5), Shows::WhenMultisampled},
            {"antialiasing off", rs(D3DRS_MULTISAMPLEANTIALIAS, FALSE), Shows::WhenMultisampled},
        };
    }

    // What one run leaves, for comparison with the other path's run.
    struct Outcome {
        std::vector<std::vector<uint32_t>> pictures;  // one per step
        std::vector<D3DCOLOR> samples;                // every sample after the last step
    };

    // Plays the whole sequence on a device of its own, so both paths start from the same default
    // states and freshly filled textures. The fast path gets three threads, the scalar path one.
    Outcome Run(RasterPath path, D3DMULTISAMPLE_TYPE samples) {
        SetRasterPath(path);
        SetThreadCount(path == RasterPath::Fast ? 3 : 1);
        Create(kWidth, kHeight, D3DFMT_X8R8G8B8, samples);
        std::vector<IDirect3DTexture8*> textures = {MakeTexture(8, 1), MakeTexture(16, 2)};
        BaseStates(textures);
        Outcome out;
        for (const Step& step : Steps()) {
            // The clear comes before the change and so runs under the states of the step before;
            // the step that shrinks the viewport still starts from a wholly cleared target.
            Clear(0xff202020);
            step.change(device, textures);
            DrawGeometry(step.plain);
            // Read back after each draw, since the next step's clear wipes the picture.
            out.pictures.push_back(Frame().pixels);
        }
        out.samples = AllSamples(kWidth, kHeight);
        // Unbinding comes first so that the device lets go of its texture, then the textures are
        // released, and the device last.
        device->SetTexture(0, nullptr);
        for (IDirect3DTexture8* t : textures) t->Release();
        tessary::testing::ReleaseTestDevice(&device, d3d);
        return out;
    }
};

TEST_F(SetupReuse, EveryStateChangedBetweenDrawsLeavesTheScalarPathsPicture) {
    // Built again here for the names and expectations; Run walks the same list in the same order,
    // so index k means the same step in all three.
    const std::vector<Step> steps = Steps();
    for (D3DMULTISAMPLE_TYPE samples : {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_4_SAMPLES}) {
        const Outcome scalar = Run(RasterPath::Scalar, samples);
        const Outcome fast = Run(RasterPath::Fast, samples);
        // Fatal, because the loop below indexes both lists by step.
        ASSERT_EQ(fast.pictures.size(), steps.size());
        ASSERT_EQ(scalar.pictures.size(), steps.size());
        for (size_t k = 0; k < steps.size(); ++k) {
            const std::string where = std::string(steps[k].name) + ", " + std::to_string(samples) + " samples";
            EXPECT_EQ(fast.pictures[k], scalar.pictures[k]) << where;
            // Each change shows, so that a change the fast path missed fails.
            const bool shows = steps[k].shows == Shows::Always ||
                               (steps[k].shows == Shows::WhenMultisampled && samples != D3DMULTISAMPLE_NONE);
            // The first step has no predecessor, so its `shows` value goes unchecked. For the
            // others the check works both ways: without multisampling, the sample mask and the
            // antialiasing switch must leave the picture exactly as it was.
            if (k > 0) {
                EXPECT_EQ(scalar.pictures[k] != scalar.pictures[k - 1], shows) << where;
            }
        }
        // A pixel averages its samples, so two different sets can give the same picture. Comparing
        // the samples themselves catches that, for the state after the last step.
        EXPECT_EQ(fast.samples, scalar.samples) << samples << " samples";
    }
}

}  // namespace
}  // namespace reftest
