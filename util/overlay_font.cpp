// OverlayFont's life on a device, its measuring and its drawing.
#include "util/overlay_font.h"

#include <cstring>
#include <initializer_list>

namespace {

// One state of the font's drawing state: a render state (stage < 0) or a texture
// stage state of the given stage.
struct FontState {
    int stage;
    DWORD type;
    DWORD value;
};

constexpr int RenderState = -1;

// Blended, alpha-tested, untextured by anything but the atlas on stage 0, with
// every state a scene may change that would affect pre-transformed quads.
constexpr FontState FontStates[] = {
    {RenderState, D3DRS_ALPHABLENDENABLE, TRUE},
    {RenderState, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    {RenderState, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    {RenderState, D3DRS_ALPHATESTENABLE, TRUE},
    {RenderState, D3DRS_ALPHAREF, 8},
    {RenderState, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    {RenderState, D3DRS_FILLMODE, D3DFILL_SOLID},
    {RenderState, D3DRS_CULLMODE, D3DCULL_CCW},
    {RenderState, D3DRS_ZENABLE, FALSE},
    {RenderState, D3DRS_STENCILENABLE, FALSE},
    {RenderState, D3DRS_CLIPPING, TRUE},
    {RenderState, D3DRS_EDGEANTIALIAS, FALSE},
    {RenderState, D3DRS_CLIPPLANEENABLE, 0},
    {RenderState, D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    {RenderState, D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    {RenderState, D3DRS_FOGENABLE, FALSE},
    {0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    {0, D3DTSS_MINFILTER, D3DTEXF_POINT},
    {0, D3DTSS_MAGFILTER, D3DTEXF_POINT},
    {0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    {0, D3DTSS_TEXCOORDINDEX, 0},
    {0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
    {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
};

// Signed values below 32 are the control characters and every code from 0x80 up;
// 0x7F has no glyph in the atlas. None of them is drawn or measured.
bool IsSkipped(char c) { return static_cast<signed char>(c) < 32 || c == 0x7F; }

// The space glyph's height is the height of every line.
constexpr int SpaceGlyph = 0;

}  // namespace

OverlayFont::OverlayFont(const char* name, DWORD size, DWORD flags) : fontSize(size), styleFlags(flags) {
    if (name) std::strncpy(faceName, name, FaceNameSize - 1);
    faceName[FaceNameSize - 1] = 0;
}

OverlayFont::~OverlayFont() {
    ReleaseDrawResources();
    ReleaseAtlas();
}

HRESULT OverlayFont::CreateDrawResources() {
    HRESULT hr = device->CreateVertexBuffer(GlyphBufferBytes, GlyphBufferUsage, 0, D3DPOOL_DEFAULT,
                                            &glyphVertexBuffer);
    if (FAILED(hr)) {
        glyphVertexBuffer = nullptr;
        return hr;
    }
    // Both blocks hold the same states: the first captures the caller's values before
    // drawing, the second applies the font's.
    for (DWORD* token : {&savedStateBlock, &drawStateBlock}) {
        device->BeginStateBlock();
        RecordStates();
        device->EndStateBlock(token);
    }
    return S_OK;
}

void OverlayFont::RecordStates() {
    device->SetTexture(0, atlasTexture);
    for (const FontState& state : FontStates) {
        if (state.stage == RenderState)
            device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state.type), state.value);
        else
            device->SetTextureStageState(static_cast<DWORD>(state.stage),
                                         static_cast<D3DTEXTURESTAGESTATETYPE>(state.type), state.value);
    }
}

HRESULT OverlayFont::ReleaseDrawResources() {
    if (glyphVertexBuffer) {
        glyphVertexBuffer->Release();
        glyphVertexBuffer = nullptr;
    }
    if (device) {
        if (savedStateBlock) device->DeleteStateBlock(savedStateBlock);
        if (drawStateBlock) device->DeleteStateBlock(drawStateBlock);
    }
    savedStateBlock = 0;
    drawStateBlock = 0;
    return S_OK;
}

HRESULT OverlayFont::ReleaseAtlas() {
    if (atlasTexture) {
        atlasTexture->Release();
        atlasTexture = nullptr;
    }
    device = nullptr;
    return S_OK;
}

HRESULT OverlayFont::MeasureText(const char* text, SIZE* extent) {
    if (!text || !extent) return E_FAIL;
    const float* space = glyphCoords[SpaceGlyph];
    float lineHeight = (space[3] - space[1]) * static_cast<float>(atlasHeight);
    float rowWidth = 0.0f, widest = 0.0f, total = lineHeight;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            rowWidth = 0.0f;
            total += lineHeight;
        } else if (!IsSkipped(*c)) {
            const float* coords = glyphCoords[*c - 0x20];
            rowWidth += (coords[2] - coords[0]) * static_cast<float>(atlasWidth);
            if (rowWidth > widest) widest = rowWidth;
        }
    }
    extent->cx = static_cast<LONG>(widest);
    extent->cy = static_cast<LONG>(total);
    return S_OK;
}

HRESULT OverlayFont::DrawString(float x, float y, D3DCOLOR colour, const char* text, DWORD flags) {
    // Without the buffer (its creation failed) nothing can be drawn, and no state is touched.
    if (!device || !glyphVertexBuffer) return E_FAIL;

    device->CaptureStateBlock(savedStateBlock);
    device->ApplyStateBlock(drawStateBlock);
    device->SetVertexShader(GlyphVertexFormat);
    device->SetStreamSource(0, glyphVertexBuffer, sizeof(GlyphVertex));
    if (flags & DrawFiltered) {
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }

    const float startX = x;
    const float* space = glyphCoords[SpaceGlyph];
    const float lineStep = (space[3] - space[1]) * static_cast<float>(atlasHeight);
    BYTE* data = nullptr;
    HRESULT hr = glyphVertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
    UINT triangles = 0;
    for (const char* c = text; SUCCEEDED(hr) && *c; ++c) {
        if (*c == '\n') {
            x = startX;
            y += lineStep;
            continue;
        }
        if (IsSkipped(*c)) continue;
        const float* coords = glyphCoords[*c - 0x20];
        const float uLeft = coords[0], vTop = coords[1], uRight = coords[2], vBottom = coords[3];
        const float w = (uRight - uLeft) * static_cast<float>(atlasWidth) / textScale;
        const float h = (vBottom - vTop) * static_cast<float>(atlasHeight) / textScale;
        // Two clockwise triangles; the half-pixel shift puts texel centres on pixel centres.
        const float left = x - 0.5f, top = y - 0.5f, right = x + w - 0.5f, bottom = y + h - 0.5f;
        const GlyphVertex quad[6] = {
            {left, bottom, 0.9f, 1.0f, colour, uLeft, vBottom},   {left, top, 0.9f, 1.0f, colour, uLeft, vTop},
            {right, bottom, 0.9f, 1.0f, colour, uRight, vBottom}, {right, top, 0.9f, 1.0f, colour, uRight, vTop},
            {right, bottom, 0.9f, 1.0f, colour, uRight, vBottom}, {left, top, 0.9f, 1.0f, colour, uLeft, vTop},
        };
        std::memcpy(data + static_cast<size_t>(triangles) * 3 * sizeof(GlyphVertex), quad, sizeof(quad));
        triangles += 2;
        x += w;
        if (triangles * 3 > GlyphBufferVertices - 6) {
            glyphVertexBuffer->Unlock();
            device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
            hr = glyphVertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
            triangles = 0;
        }
    }
    if (SUCCEEDED(hr)) {
        glyphVertexBuffer->Unlock();
        if (triangles > 0) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    }

    device->ApplyStateBlock(savedStateBlock);
    return SUCCEEDED(hr) ? S_OK : hr;
}
