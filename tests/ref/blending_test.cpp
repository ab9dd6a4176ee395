// Texture stages and blending, in the combinations the tool draws with, and the
// rounding of 8-bit arithmetic.
#include "ref_fixture.h"

namespace reftest {
namespace {

class Blending : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(8, 8);
        UseVertexColour();
    }
    void TearDown() override {
        device->SetTexture(0, nullptr);
        if (texture) {
            EXPECT_EQ(texture->Release(), 0u);
        }
        RefDeviceTest::TearDown();
    }
    // A 1x1 managed A8R8G8B8 texture of `texel`, set on stage 0.
    void UseTexel(D3DCOLOR texel) {
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT r;
        ASSERT_EQ(texture->LockRect(0, &r, nullptr, 0), D3D_OK);
        *static_cast<D3DCOLOR*>(r.pBits) = texel;
        texture->UnlockRect(0);
        device->SetTexture(0, texture);
    }
    void Stage(DWORD op, DWORD arg1, DWORD arg2, DWORD alphaOp, DWORD alphaArg1, DWORD alphaArg2) {
        device->SetTextureStageState(0, D3DTSS_COLOROP, op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
    }
    void Blend(DWORD source, DWORD destination) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, source);
        device->SetRenderState(D3DRS_DESTBLEND, destination);
    }
    // Draws pixel (2, 2) with vertex colour `diffuse` (texture coordinates 0.5).
    void DrawPixel(D3DCOLOR diffuse) {
        const TexturedVertex v[3] = {
            {1.5f, 1.5f, 0.5f, 1, diffuse, 0.5f, 0.5f},
            {3.5f, 1.5f, 0.5f, 1, diffuse, 0.5f, 0.5f},
            {1.5f, 3.5f, 0.5f, 1, diffuse, 0.5f, 0.5f},
        };
        ASSERT_EQ(device->SetVertexShader(kTexturedFvf), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(TexturedVertex)), D3D_OK);
    }
    D3DCOLOR Stored() { return Samples(2, 2)[0]; }

    IDirect3DTexture8* texture = nullptr;
};

TEST_F(Blending, StageOperationsAndModifiers) {
    UseTexel(0x80c04020);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40ff8000);
    struct Case {
        const char* what;
        DWORD op, arg1, arg2;
        D3DCOLOR diffuse;
        uint32_t rgb;
    };
    const Case cases[] = {
        {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffffffff, 0xc04020},
        {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff123456, 0x123456},
        {"current is diffuse at stage 0", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, 0xff654321, 0x654321},
        {"texture factor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_TEXTURE, 0xffffffff, 0xff8000},
        // 0xc0 * 0x80 / 255 = 96.38, 0x40 * 0x80 = 32.13, 0x20 * 0x80 = 16.06
        {"modulate rounds to nearest", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff808080, 0x602010},
        {"modulate by white keeps", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xffffffff, 0xc04020},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0xffffffff, 0x3fbfdf},
        {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, 0xffffffff,
         0x808080},
        {"complemented alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT,
         D3DTA_DIFFUSE, 0xffffffff, 0x7f7f7f},
        {"add saturates", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xffffffff, 0xffc020},
        {"subtract saturates", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_TFACTOR, 0xffffffff, 0x000020},
        {"modulate 2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff404040, 0x602010},
    };
    for (const Case& c : cases) {
        Stage(c.op, c.arg1, c.arg2, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        Clear(0);
        DrawPixel(c.diffuse);
        EXPECT_EQ(Stored() & 0xffffff, c.rgb) << c.what;
    }
}

TEST_F(Blending, DisabledStageEndsTheCascade) {
    UseTexel(0xff102030);
    Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff010101);
    Clear(0);
    DrawPixel(0xffffffff);
    EXPECT_EQ(Stored() & 0xffffff, 0x112131u);  // stage 1 added the factor
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Clear(0);
    DrawPixel(0xffffffff);
    EXPECT_EQ(Stored() & 0xffffff, 0x102030u);
    // Without colour or texture the stages of a fresh device modulate diffuse by
    // an absent (white) texture.
    device->SetTexture(0, nullptr);
    Stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT);
    Clear(0);
    DrawPixel(0xff445566);
    EXPECT_EQ(Stored() & 0xffffff, 0x445566u);
}

TEST_F(Blending, FramebufferBlendFactors) {
    struct Case {
        const char* what;
        DWORD source, destination;
        D3DCOLOR dest, src;
        D3DCOLOR want;  // stored sample, 0xAARRGGBB (an X8R8G8B8 target keeps alpha 255)
    };
    const Case cases[] = {
        {"one one adds and saturates", D3DBLEND_ONE, D3DBLEND_ONE, 0xff80c010, 0xffa06010, 0xffffff20},
        {"zero invsrccolor multiplies by one minus source", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0xffffffff,
         0xffff00ff, 0xff00ff00},
        {"zero invsrccolor rounds", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0xff808080, 0xff408000, 0xff604080},
        {"src alpha over", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xff0000ff, 0x80ff0000, 0xff80007f},
        {"one zero replaces", D3DBLEND_ONE, D3DBLEND_ZERO, 0xff123456, 0xff654321, 0xff654321},
        {"dest colour squares", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xff808080, 0xff808080, 0xff404040},
        // 0x80 * 0x40 / 255 = 32.1, 0x80 * 0x80 = 64.25, 0x80 * 0xc0 = 96.4: the factor is the destination's.
        {"dest colour multiplies by the destination", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xff4080c0, 0xff808080,
         0xff204060},
        // The destination times itself: 0x40 * 0x40 / 255 = 16.1, 0xc0 * 0xc0 / 255 = 144.6.
        {"dest colour as the destination's factor", D3DBLEND_ZERO, D3DBLEND_DESTCOLOR, 0xff4080c0, 0xffffffff,
         0xff104091},
        {"inverse dest colour", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, 0xff00ff80, 0xffffffff, 0xffff007f},
        {"src colour", D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, 0, 0xff80ff00, 0xff40ff00},
        {"dest alpha of an X8R8G8B8 target is one", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0xff000000,
         0xff102030, 0xff102030},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        Clear(c.dest);
        Blend(c.source, c.destination);
        DrawPixel(c.src);
        EXPECT_EQ(Stored(), c.want) << c.what;
    }
}

// On a target with alpha, the destination's alpha is its own, not the source's.
class BlendingWithDestinationAlpha : public Blending {
protected:
    void SetUp() override {
        Create(8, 8, D3DFMT_A8R8G8B8);
        UseVertexColour();
    }
};

TEST_F(BlendingWithDestinationAlpha, DestinationAlphaFactorsReadTheTarget) {
    struct Case {
        const char* what;
        DWORD source, destination;
        D3DCOLOR dest, src;
        D3DCOLOR want;  // stored sample; alpha is blended with the same factors
    };
    const Case cases[] = {
        // 1 - 0x40/255 = 191/255: 0x80 * 191 / 255 = 95.9 -> 0x60, alpha 0xc0 * 191 / 255 = 143.8 -> 0x90.
        {"inverse dest alpha", D3DBLEND_INVDESTALPHA, D3DBLEND_ZERO, 0x40000000, 0xc0808080, 0x90606060},
        // 0x40/255: 0x80 * 64 / 255 = 32.1 -> 0x20, alpha 0xc0 * 64 / 255 = 48.2 -> 0x30.
        {"dest alpha", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x40000000, 0xc0808080, 0x30202020},
        // Destination side: 0xff * 191 / 255 = 0xbf of the cleared colour, plus the source.
        {"inverse dest alpha on the destination", D3DBLEND_ZERO, D3DBLEND_INVDESTALPHA, 0x40ffffff, 0xc0000000,
         0x30bfbfbf},
    };
    for (const Case& c : cases) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        Clear(c.dest);
        Blend(c.source, c.destination);
        DrawPixel(c.src);
        EXPECT_EQ(Stored(), c.want) << c.what;
    }
}

TEST_F(Blending, TheToolsProbeAndOverlayCombinations) {
    // The texture pass: white texels times magenta, alpha from the texture, added.
    UseTexel(0xffffffff);
    Stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_TFACTOR);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff00ff);
    Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    Clear(0);
    DrawPixel(0xffffffff);
    // The geometry pass adds cyan on top: white.
    Stage(D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TFACTOR, D3DTA_CURRENT);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ffff);
    DrawPixel(0xffffffff);
    EXPECT_EQ(Stored() & 0xffffff, 0xffffffu);

    // Inverted: from white, ZERO / INVSRCCOLOR by magenta leaves green, then by cyan black.
    Blend(D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR);
    Clear(0x00ffffff);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff00ff);
    DrawPixel(0xffffffff);
    EXPECT_EQ(Stored() & 0xffffff, 0x00ff00u);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff00ffff);
    DrawPixel(0xffffffff);
    EXPECT_EQ(Stored() & 0xffffff, 0x000000u);

    // The overlay's inverted texture strips: the complemented texel, unblended.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    Stage(D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_CURRENT);
    Clear(0);
    DrawPixel(0xffffffff);
    EXPECT_EQ(Stored() & 0xffffff, 0x000000u);

    // The font: white atlas texels times the text colour, over the scene by the
    // texel's alpha (A4R4G4B4 alpha 8 expands to 0x88).
    texture->Release();
    texture = nullptr;
    ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT r;
    texture->LockRect(0, &r, nullptr, 0);
    *static_cast<uint16_t*>(r.pBits) = 0x8fff;
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    Stage(D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 8);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    Clear(0xff0000ff);
    DrawPixel(0xffffff00);
    // yellow * 0x88/255 + blue * 0x77/255: 136 yellow, 119 blue
    EXPECT_EQ(Stored() & 0xffffff, 0x888877u);
}

TEST_F(Blending, ColourWriteMaskKeepsMaskedChannels) {
    Clear(0xff112233);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0x1 | 0x4);  // red and blue
    DrawScreen(D3DPT_TRIANGLELIST, {{1.5f, 1.5f, 0.5f, 1, 0xffaabbcc}, {3.5f, 1.5f, 0.5f, 1, 0xffaabbcc},
                                    {1.5f, 3.5f, 0.5f, 1, 0xffaabbcc}});
    EXPECT_EQ(Stored() & 0xffffff, 0xaa22ccu);
}

}  // namespace
}  // namespace reftest
