// The screen overlay: two-pixel frame lines around the viewport and four 18-pixel
// strips inside them. The left and bottom strips are split by a long slanted
// polygon edge, the top and right strips by an edge of the same slant taken from
// the overlay texture, so that geometry edges and texture edges can be compared.
#include "probe/probe_app.h"
#include "probe/draw_setup.h"
#include "probe/projection.h"

namespace {

constexpr float TextStart = 22.0f;
// Strips are 18 pixels wide inside the 2-pixel frame; one fits only across 20 pixels.
constexpr DWORD StripReach = 20;

struct OverlayColours {
    D3DCOLOR leftBottomLines;
    D3DCOLOR topRightLines;
    D3DCOLOR stripBackground;
    D3DCOLOR wedge;
};

constexpr OverlayColours NormalColours{0xFF00FFFF, 0xFFFF00FF, 0xFF000000, 0xFFFFFFFF};
constexpr OverlayColours InvertedColours{0xFFFF0000, 0xFF00FF00, 0xFFFFFFFF, 0xFF000000};

// a - b without wrapping below zero, as a float.
float Less(DWORD a, DWORD b) { return static_cast<float>(a > b ? a - b : 0); }

template <typename Vertex, size_t N>
void DrawTriangles(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT triangles, const Vertex (&vertices)[N]) {
    if (triangles > 0) device->DrawPrimitiveUP(type, triangles, vertices, sizeof(Vertex));
}

}  // namespace

HRESULT ProbeApp::DrawScreenOverlay(float* textX, float* textY) {
    *textX = TextStart;
    *textY = TextStart;

    const D3DVIEWPORT8 viewport = CommonDrawSetUp(device);
    const DWORD width = viewport.Width;
    const DWORD height = viewport.Height;
    const float W = static_cast<float>(width);
    const float H = static_cast<float>(height);
    const float W2 = Less(width, 2), W20 = Less(width, 20);
    const float H2 = Less(height, 2), H20 = Less(height, 20);
    // Which strips fit: the horizontal ones need the height, the vertical ones the width.
    const bool horizontal = height >= StripReach;
    const bool vertical = width >= StripReach;

    // One unit is one pixel, (0, 0) the viewport's top-left corner.
    D3DMATRIX m;
    BuildOrthoOffCenter(&m, 0.0f, W, H, 0.0f, 0.0f, 1.0f);
    device->SetTransform(D3DTS_PROJECTION, &m);

    const OverlayColours& colours = invertColours ? InvertedColours : NormalColours;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, colours.leftBottomLines);
    device->SetVertexShader(D3DFVF_XYZ);
    SelectTextureFactor(device);

    const ProbeVertex bottomLeftLines[6] = {{W, H, 0}, {W2, H2, 0}, {0, H, 0}, {2, H2, 0}, {0, 0, 0}, {2, 2, 0}};
    DrawTriangles(device, D3DPT_TRIANGLESTRIP, 4, bottomLeftLines);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, colours.topRightLines);
    const ProbeVertex topRightLines[6] = {{0, 0, 0}, {2, 2, 0}, {W, 0, 0}, {W2, 2, 0}, {W, H, 0}, {W2, H2, 0}};
    DrawTriangles(device, D3DPT_TRIANGLESTRIP, 4, topRightLines);

    // The geometry strips: the two wedges first, then the rest of each strip, so
    // that the wedges can be drawn again from the front of the same array.
    ProbeVertex strips[12];
    UINT stripTriangles = 0;
    auto addStrip = [&](ProbeVertex a, ProbeVertex b, ProbeVertex c) {
        strips[3 * stripTriangles] = a;
        strips[3 * stripTriangles + 1] = b;
        strips[3 * stripTriangles + 2] = c;
        ++stripTriangles;
    };
    if (horizontal) addStrip({W2, H2, 0}, {W2, H20, 0}, {2, H2, 0});
    if (vertical) addStrip({2, H2, 0}, {20, H2, 0}, {2, 2, 0});
    const UINT wedgeTriangles = stripTriangles;
    if (horizontal) addStrip({20, H20, 0}, {W2, H20, 0}, {2, H2, 0});
    if (vertical) addStrip({20, 2, 0}, {20, H2, 0}, {2, 2, 0});
    device->SetRenderState(D3DRS_TEXTUREFACTOR, colours.stripBackground);
    DrawTriangles(device, D3DPT_TRIANGLELIST, stripTriangles, strips);

    // The texture strips: u = 0.5 runs along a diagonal of each, white on one side.
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_TEX1);
    device->SetTexture(0, overlayTexture);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, invertColours ? (D3DTA_TEXTURE | D3DTA_COMPLEMENT) : D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    const TexQuadVertex lowerHalves[6] = {
        {2, 20, 0, 0.5f, 0},   {W2, 20, 0, 1, 0.5f}, {W2, 2, 0, 0.5f, 1},
        {W20, 2, 0, 0.5f, 0},  {W20, H2, 0, 1, 0.5f}, {W2, H2, 0, 0.5f, 1},
    };
    const TexQuadVertex upperHalves[6] = {
        {2, 20, 0, 0.5f, 0},  {2, 2, 0, 0, 0.5f}, {W2, 2, 0, 0.5f, 1},
        {W20, 2, 0, 0.5f, 0}, {W2, 2, 0, 0, 0.5f}, {W2, H2, 0, 0.5f, 1},
    };
    // Each draw holds one triangle of the top strip and one of the right strip.
    auto drawHalves = [&](const TexQuadVertex (&halves)[6]) {
        TexQuadVertex draw[6];
        UINT triangles = 0;
        const bool fits[2] = {horizontal, vertical};
        for (int strip = 0; strip < 2; ++strip) {
            if (!fits[strip]) continue;
            for (int k = 0; k < 3; ++k) draw[3 * triangles + k] = halves[3 * strip + k];
            ++triangles;
        }
        DrawTriangles(device, D3DPT_TRIANGLELIST, triangles, draw);
    };
    drawHalves(lowerHalves);
    drawHalves(upperHalves);
    device->SetTexture(0, nullptr);

    device->SetVertexShader(D3DFVF_XYZ);
    SelectTextureFactor(device);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, colours.wedge);
    DrawTriangles(device, D3DPT_TRIANGLELIST, wedgeTriangles, strips);
    return S_OK;
}
