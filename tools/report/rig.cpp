/*
 * Drives a Direct3D 8 device through one measuring draw at a time and fetches the frame its window
 * was shown. Prepare sets the states that stay fixed and has to succeed before the first draw.
 * DrawCoverage and DrawTextured then set stage 0 and the sample mask for their own kind of draw
 * and hand over to DrawAndPresent, so the two can be mixed in any order. Device calls pass through
 * Check, which turns a failure into the text that Error returns.
 */
#include "rig.h"

#include <cstdio>

namespace report {

std::string ResultName(HRESULT hr) {
    struct Named {
        HRESULT hr;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {D3D_OK, "D3D_OK"},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
        {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
        {D3DERR_DEVICENOTRESET, "D3DERR_DEVICENOTRESET"},
        {D3DERR_DRIVERINTERNALERROR, "D3DERR_DRIVERINTERNALERROR"},
        {D3DERR_INVALIDDEVICE, "D3DERR_INVALIDDEVICE"},
        {D3DERR_NOTFOUND, "D3DERR_NOTFOUND"},
        {D3DERR_WRONGTEXTUREFORMAT, "D3DERR_WRONGTEXTUREFORMAT"},
        {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    };
    for (const Named& named : kNames) {
        if (named.hr == hr) return named.name;
    }
    // Codes outside the table come out as eight hex digits: E_OUTOFMEMORY gives 0x8007000e.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(hr));
    return text;
}

// The reference taken here is given back in the destructor, so the device outlives the rig. The
// pointer must not be null.
Rig::Rig(IDirect3DDevice8* device, HWND window) : device_(device), window_(window) { device_->AddRef(); }

Rig::~Rig() { device_->Release(); }

bool Rig::Check(HRESULT hr, const char* what) {
    if (SUCCEEDED(hr)) return true;
    // Success does not clear error_, so the text means something only right after a call that
    // returned false.
    error_ = std::string(what) + " failed with " + ResultName(hr);
    return false;
}

bool Rig::Prepare() {
    struct State {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // With culling off, the winding of a triangle does not matter, and with the depth test off
    // neither does its z. Blending, fog, specular and dither would alter the colours that the
    // measurements read back.
    static constexpr State kStates[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},        {D3DRS_ZENABLE, D3DZB_FALSE},
        {D3DRS_ZWRITEENABLE, FALSE},           {D3DRS_LIGHTING, FALSE},
        {D3DRS_ALPHABLENDENABLE, FALSE},       {D3DRS_ALPHATESTENABLE, FALSE},
        {D3DRS_DITHERENABLE, FALSE},           {D3DRS_FOGENABLE, FALSE},
        {D3DRS_SPECULARENABLE, FALSE},         {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_MULTISAMPLEANTIALIAS, TRUE},    {D3DRS_MULTISAMPLEMASK, 0xffffffffu},
    };
    for (const State& s : kStates) {
        if (!Check(device_->SetRenderState(s.state, s.value), "SetRenderState")) return false;
    }
    // Passing a vertex format code here selects fixed-function vertex processing. Disabling stage
    // 1 makes the output of stage 0 the final colour; stage 0 itself is set by each draw.
    return Check(device_->SetVertexShader(kVertexFormat), "SetVertexShader") &&
           Check(device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE), "SetTextureStageState");
}

bool Rig::DrawAndPresent(std::span<const Vertex> triangles, platform::display::Image* frame) {
    if (!Check(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0), "Clear")) return false;
    if (!Check(device_->BeginScene(), "BeginScene")) return false;
    // The vertex count is divided by 3, so leftover vertices are ignored: 7 vertices draw 2
    // triangles. The stride ties the layout of Vertex to kVertexFormat, so change the two
    // together.
    const HRESULT drawn = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(triangles.size() / 3), triangles.data(),
                                                   sizeof(Vertex));
    // EndScene runs even when the draw failed. Returning earlier would leave the scene open and
    // make the next BeginScene fail. The draw's error is still the one reported first.
    const HRESULT ended = device_->EndScene();
    if (!Check(drawn, "DrawPrimitiveUP") || !Check(ended, "EndScene")) return false;
    if (!Check(device_->Present(nullptr, nullptr, nullptr, nullptr), "Present")) return false;
    // The size is looked at only once a frame was fetched. A larger frame is accepted; a smaller
    // one is refused, so callers can read pixels up to kTargetSize.
    if (!platform::display::Current().LastPresented(window_, frame) || frame->width < kTargetSize ||
        frame->height < kTargetSize) {
        error_ = "the window shows no frame of the back buffer's size";
        return false;
    }
    return true;
}

bool Rig::DrawCoverage(std::span<const Vertex> triangles, DWORD mask, platform::display::Image* frame) {
    // Bit i of mask enables sample i, so 1 << 2 draws sample 2 alone. Selecting the diffuse colour
    // makes the output the vertex colour, white by default. The && chain stops at the first
    // failure, so Error names that call.
    return Check(device_->SetTexture(0, nullptr), "SetTexture") &&
           Check(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), "SetTextureStageState") &&
           Check(device_->SetRenderState(D3DRS_MULTISAMPLEMASK, mask), "SetRenderState") &&
           DrawAndPresent(triangles, frame);
}

bool Rig::Lit(const platform::display::Image& frame, uint32_t x, uint32_t y) {
    // Any non-black colour counts. One covered sample out of four resolves to only about a quarter
    // of white, so a test for full white would miss it. The coordinates are not checked against
    // the frame.
    return (frame.pixels[size_t(y) * frame.width + x] & 0x00ffffff) != 0;
}

bool Rig::DrawTextured(std::span<const Vertex> triangles, IDirect3DTexture8* texture, D3DTEXTUREFILTERTYPE filter,
                       platform::display::Image* frame) {
    // The mask goes back to all samples because an earlier DrawCoverage may have left just one
    // enabled. Clamped addressing keeps linear filtering from blending in the opposite edge of the
    // texture. After a successful draw the texture is unbound, so the device no longer holds on to
    // it.
    return Check(device_->SetTexture(0, texture), "SetTexture") &&
           Check(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_MINFILTER, filter), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP), "SetTextureStageState") &&
           Check(device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP), "SetTextureStageState") &&
           Check(device_->SetRenderState(D3DRS_MULTISAMPLEMASK, 0xffffffffu), "SetRenderState") &&
           DrawAndPresent(triangles, frame) && Check(device_->SetTexture(0, nullptr), "SetTexture");
}

}  // namespace report
