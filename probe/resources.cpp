// The probe's Direct3D resources: the vertex buffer of probe squares and highlight
// frame, the textured quad, the texture with the centred white square and the
// overlay texture; and the device-lifecycle slots that make and release them
// together with the font's.
#include <cstring>

#include "probe/probe_app.h"
#include "util/overlay_font.h"

namespace {

constexpr UINT TexQuadBufferBytes = 4 * sizeof(TexQuadVertex);
constexpr UINT PointTextureSize = 256;
constexpr UINT OverlayTextureSize = 32;
constexpr WORD OpaqueWhite = 0xFFFF;
constexpr WORD Transparent = 0x0000;
// Probe squares sit a little past the cell's sub-pixel offset: 17/32, not 1/2.
constexpr float CellBias = 0.53125f;

template <typename T>
void ReleaseAndClear(T*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// The six corners of every cell, row by row, then the highlight frame.
void WriteProbeVertices(ProbeVertex* out, int32_t n, float pointSize, float offsetX, float offsetY) {
    const float biasX = offsetX + CellBias;
    const float biasY = offsetY + CellBias;
    const double h = pointSize / 2.0;
    for (int32_t j = 0; j < n; ++j) {
        const double cy = j + static_cast<double>(j) / n + biasY;
        const float top = static_cast<float>(cy - h);
        const float bottom = static_cast<float>(cy + h);
        for (int32_t i = 0; i < n; ++i) {
            const double cx = i + static_cast<double>(i) / n + biasX;
            const float left = static_cast<float>(cx - h);
            const float right = static_cast<float>(cx + h);
            *out++ = {left, top, 0.0f};
            *out++ = {right, top, 0.0f};
            *out++ = {left, bottom, 0.0f};
            *out++ = {right, bottom, 0.0f};
            *out++ = {left, bottom, 0.0f};
            *out++ = {right, top, 0.0f};
        }
    }
    // A frame two units wide between (0, 0)-(N+1, N+1) and (2, 2)-(N-1, N-1).
    const float outer = static_cast<float>(n + 1);
    const float inner = static_cast<float>(n - 1);
    const ProbeVertex frame[10] = {
        {0, 0, 0},         {2, 2, 0},         {outer, 0, 0}, {inner, 2, 0}, {outer, outer, 0},
        {inner, inner, 0}, {0, outer, 0},     {2, inner, 0}, {0, 0, 0},     {2, 2, 0},
    };
    std::memcpy(out, frame, sizeof frame);
}

// Fills level 0 of a square A4R4G4B4 texture of `size` texels row by row: texel
// (r, c) is opaque white when `white(r, c)`, else transparent.
template <typename Predicate>
HRESULT FillTexture(IDirect3DTexture8* texture, UINT size, Predicate white) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) return E_FAIL;
    // Rows follow each other at the pitch the lock reports.
    const size_t pitch = locked.Pitch > 0 ? static_cast<size_t>(locked.Pitch) : size * sizeof(WORD);
    auto* base = static_cast<BYTE*>(locked.pBits);
    for (UINT r = 0; r < size; ++r) {
        auto* row = reinterpret_cast<WORD*>(base + r * pitch);
        for (UINT c = 0; c < size; ++c) row[c] = white(r, c) ? OpaqueWhite : Transparent;
    }
    texture->UnlockRect(0);
    return S_OK;
}

}  // namespace

HRESULT ProbeApp::BuildProbeResources() {
    probeResourcesReady = FALSE;
    const int32_t n = gridSize;
    const UINT required = ProbeBufferBytes(n);

    // The probe buffer grows but never shrinks.
    if (probeVertexBufferBytes < required || probeVertexBuffer == nullptr) {
        ReleaseAndClear(probeVertexBuffer);
        if (FAILED(device->CreateVertexBuffer(required, D3DUSAGE_WRITEONLY, ProbeVertexFormat, D3DPOOL_MANAGED,
                                              &probeVertexBuffer))) {
            probeVertexBuffer = nullptr;
            return E_FAIL;
        }
        probeVertexBufferBytes = required;
    }
    BYTE* data = nullptr;
    if (FAILED(probeVertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return E_FAIL;
    WriteProbeVertices(reinterpret_cast<ProbeVertex*>(data), n, pointSize, geoOffsetX, geoOffsetY);
    probeVertexBuffer->Unlock();

    // The quad spans N+1 pixels but N repetitions of the texture.
    if (texQuadVertexBuffer == nullptr &&
        FAILED(device->CreateVertexBuffer(TexQuadBufferBytes, D3DUSAGE_WRITEONLY, TexQuadVertexFormat,
                                          D3DPOOL_MANAGED, &texQuadVertexBuffer))) {
        texQuadVertexBuffer = nullptr;
        return E_FAIL;
    }
    if (FAILED(texQuadVertexBuffer->Lock(0, 0, &data, 0)) || data == nullptr) return E_FAIL;
    {
        const float edge = static_cast<float>(n + 1);
        const float tx = texOffsetX;
        const float ty = texOffsetY;
        const float repeats = static_cast<float>(n);
        const TexQuadVertex quad[4] = {
            {0, 0, 0, tx, ty},
            {edge, 0, 0, repeats + tx, ty},
            {0, edge, 0, tx, repeats + ty},
            {edge, edge, 0, repeats + tx, repeats + ty},
        };
        std::memcpy(data, quad, sizeof quad);
    }
    texQuadVertexBuffer->Unlock();

    // A centred white square covering the fraction pointSize of the texture.
    if (pointTexture == nullptr &&
        FAILED(device->CreateTexture(PointTextureSize, PointTextureSize, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                     &pointTexture))) {
        pointTexture = nullptr;
        return E_FAIL;
    }
    const UINT edge = static_cast<UINT>(pointSize * 256.0f + 0.5f);
    const UINT start = 128 - edge / 2;
    HRESULT hr = FillTexture(pointTexture, PointTextureSize, [&](UINT r, UINT c) {
        return r >= start && r < start + edge && c >= start && c < start + edge;
    });
    if (FAILED(hr)) return E_FAIL;

    // Left half opaque white, right half transparent.
    if (overlayTexture == nullptr &&
        FAILED(device->CreateTexture(OverlayTextureSize, OverlayTextureSize, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                     &overlayTexture))) {
        overlayTexture = nullptr;
        return E_FAIL;
    }
    hr = FillTexture(overlayTexture, OverlayTextureSize, [](UINT, UINT c) { return c < OverlayTextureSize / 2; });
    if (FAILED(hr)) return E_FAIL;
    probeResourcesReady = TRUE;
    return S_OK;
}

HRESULT ProbeApp::CreateDeviceResources() {
    // The font's failures are its own: the scene runs without text rather than not at all.
    if (font != nullptr) font->BuildAtlas(device);
    return SUCCEEDED(BuildProbeResources()) ? S_OK : E_FAIL;
}

HRESULT ProbeApp::RestoreDeviceResources() {
    if (font != nullptr) font->CreateDrawResources();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    return S_OK;
}

HRESULT ProbeApp::ReleaseVolatileResources() {
    // The probe's own resources are managed and survive a reset.
    if (font != nullptr) font->ReleaseDrawResources();
    return S_OK;
}

HRESULT ProbeApp::ReleaseDeviceResources() {
    probeResourcesReady = FALSE;
    if (font != nullptr) font->ReleaseAtlas();
    ReleaseAndClear(probeVertexBuffer);
    ReleaseAndClear(texQuadVertexBuffer);
    ReleaseAndClear(pointTexture);
    ReleaseAndClear(overlayTexture);
    return S_OK;
}

HRESULT ProbeApp::ShutdownOnce() {
    delete font;
    font = nullptr;
    return S_OK;
}
