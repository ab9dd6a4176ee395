// Device states shared by the probe's drawing routines.
#include "probe/draw_setup.h"

// Puts the device into a known state for the probe's drawing and offers a stage 0 setup that
// paints in one constant colour. The common setup comes first, then a routine sets its own
// projection and colours on top.
D3DVIEWPORT8 CommonDrawSetUp(IDirect3DDevice8* device) {
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_CLIPPING, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    D3DVIEWPORT8 viewport{};
    device->GetViewport(&viewport);
    // Zeroed first, so only the diagonal needs filling in.
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    device->SetTransform(D3DTS_VIEW, &identity);
    return viewport;
}

// SELECTARG1 ignores the second argument, so the colour is whatever D3DRS_TEXTUREFACTOR holds at
// each draw. Call it again after a textured draw has changed stage 0.
void SelectTextureFactor(IDirect3DDevice8* device) {
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}
