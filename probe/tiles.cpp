// Drawing the probe tiles: the highlight, texture and geometry passes, run over
// the tile lattice that covers the viewport or over the three squares.
#include <vector>

#include "probe/probe_app.h"
#include "probe/draw_setup.h"
#include "probe/projection.h"

namespace {

// Draws the sample pattern as repeated tiles by moving the projection, not the geometry: the same
// buffers are drawn once per position. Both entry points read the viewport, choose the positions
// and run the passes in a fixed order: the highlight, then the blend set-up, then the texture and
// geometry patterns blended over it, and last blending off again. The buffers, the texture and the
// settings belong to ProbeApp and must be built beforehand, since nothing here checks them.
constexpr D3DCOLOR HighlightColour = 0xFF0000FF;          // blue
constexpr D3DCOLOR InvertedHighlightColour = 0xFFFFFF00;  // yellow

// The tile point placed at viewport pixel (hw, hh), so the tile's origin falls at hw - cx and a
// larger cx moves the tile left: with hw = 256, cx = 32 starts it at pixel 224 and cx = 97 at 159.
struct TilePosition {
    int32_t cx;
    int32_t cy;
};

// The passes share one set of device states each and draw once per position.
class ProbePasses {
public:
    ProbePasses(ProbeApp& app, const TileFrame& frame) : app_(app), device_(app.device), frame_(frame) {}

    void Highlight(const std::vector<TilePosition>& positions) {
        if (!app_.showHighlight) return;
        const int32_t n = app_.gridSize;
        device_->SetVertexShader(ProbeVertexFormat);
        device_->SetStreamSource(0, app_.probeVertexBuffer, sizeof(ProbeVertex));
        SelectTextureFactor(device_);
        device_->SetRenderState(D3DRS_TEXTUREFACTOR,
                                app_.invertColours ? InvertedHighlightColour : HighlightColour);
        for (const TilePosition& at : positions) {
            SetTileProjection(device_, frame_, at.cx, at.cy);
            // The frame's ten vertices follow those of the cells, so for n = 64 the strip starts
            // at vertex 24576; ten strip vertices make eight triangles.
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(6 * n * n), 8);
        }
        // Unbinding makes the device drop its reference, so a rebuild that releases the buffer can
        // free it.
        device_->SetStreamSource(0, nullptr, 0);
    }

    // Normal colours add to black; inverted ones multiply white by one minus the colour.
    void BlendSetUp() {
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, app_.invertColours ? D3DBLEND_ZERO : D3DBLEND_ONE);
        // Normally cyan plus magenta saturates to white where the patterns overlap. Inverted,
        // white times one minus cyan leaves red, and that times one minus magenta leaves black.
        device_->SetRenderState(D3DRS_DESTBLEND, app_.invertColours ? D3DBLEND_INVSRCCOLOR : D3DBLEND_ONE);
    }

    void Texture(const std::vector<TilePosition>& positions, bool rewrap) {
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, TextureColour);
        device_->SetVertexShader(TexQuadVertexFormat);
        device_->SetStreamSource(0, app_.texQuadVertexBuffer, sizeof(TexQuadVertex));
        device_->SetTexture(0, app_.pointTexture);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        // Alpha comes from the texture alone, because the alpha test must see the texel's own
        // alpha; the texture factor is opaque everywhere.
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        // The quad's coordinates run up to the grid size, so the texture must wrap to repeat;
        // without `rewrap` the pass relies on the addressing already set on stage 0.
        if (rewrap) {
            device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
            device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        }
        // Only the opaque texels of the white square pass.
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        for (const TilePosition& at : positions) {
            SetTileProjection(device_, frame_, at.cx, at.cy);
            // For a grid of 64 the quad holds 64 repeats over 65 pixels, so each pixel steps 64/65
            // of the texture and samples a slightly different place in it.
            device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        device_->SetStreamSource(0, nullptr, 0);
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }

    void Geometry(const std::vector<TilePosition>& positions) {
        const int32_t n = app_.gridSize;
        device_->SetRenderState(D3DRS_TEXTUREFACTOR, GeometryColour);
        device_->SetVertexShader(ProbeVertexFormat);
        device_->SetStreamSource(0, app_.probeVertexBuffer, sizeof(ProbeVertex));
        SelectTextureFactor(device_);
        for (const TilePosition& at : positions) {
            SetTileProjection(device_, frame_, at.cx, at.cy);
            device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(2 * n * n));
        }
        device_->SetStreamSource(0, nullptr, 0);
    }

    void Finish() { device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE); }

private:
    ProbeApp& app_;
    IDirect3DDevice8* device_;
    TileFrame frame_;
};

// The viewport and its half in whole pixels, read once by the common set-up.
TileFrame SetUpTiles(IDirect3DDevice8* device) {
    const D3DVIEWPORT8 viewport = CommonDrawSetUp(device);
    return TileFrame{static_cast<int32_t>(viewport.Width / 2), static_cast<int32_t>(viewport.Height / 2),
                     static_cast<int32_t>(viewport.Width), static_cast<int32_t>(viewport.Height)};
}

}  // namespace

HRESULT ProbeApp::DrawProbeTiles() {
    const TileFrame frame = SetUpTiles(device);
    const int32_t n = gridSize / 2;
    // Cell centres lie 1 + 1/N apart, so N cells fill N + 1 pixels and neighbouring tiles meet
    // without a gap.
    const int32_t pitch = gridSize + 1;

    // From a tile that covers the left (top) edge to tiles wholly past the right
    // (bottom) edge; ascending centres walk the tiles from right to left.
    int32_t x0 = -n;
    while (x0 >= -(frame.hw + gridSize)) x0 -= pitch;
    // For a 512 by 384 viewport and a grid of 64, x0 steps down from -32 by 65 to -357 and y0 to
    // -292, which gives 11 columns and 9 rows.
    int32_t y0 = -n;
    while (y0 >= -(frame.hh + gridSize)) y0 -= pitch;
    std::vector<TilePosition> lattice;
    for (int32_t cy = y0; cy <= frame.hh + gridSize; cy += pitch) {
        // The bound is inclusive: at cx = hw + gridSize the tile starts at pixel -gridSize and its
        // last column still covers pixel 0.
        for (int32_t cx = x0; cx <= frame.hw + gridSize; cx += pitch) lattice.push_back({cx, cy});
    }

    ProbePasses passes(*this, frame);
    passes.Highlight({{n, n}});
    passes.BlendSetUp();
    if (mode == Both || mode == TextureOnly) passes.Texture(lattice, false);
    if (mode == Both || mode == GeometryOnly) passes.Geometry(lattice);
    passes.Finish();
    return S_OK;
}

HRESULT ProbeApp::DrawThreeSquares() {
    const TileFrame frame = SetUpTiles(device);
    const int32_t n = gridSize / 2;
    const int32_t pitch = gridSize + 1;
    // With a grid of 64 and hw = 256 the tiles start at pixels 159, 224 and 289, each touching the
    // next.
    const TilePosition left{n + pitch, n};
    const TilePosition centre{n, n};
    const TilePosition right{n - pitch, n};

    ProbePasses passes(*this, frame);
    passes.Highlight({left, centre, right});
    passes.BlendSetUp();
    passes.Texture({centre, right}, true);
    passes.Geometry({left, centre});
    passes.Finish();
    return S_OK;
}
