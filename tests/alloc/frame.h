// What the tests of this program draw: a frame of the kinds of draws the probe
// makes, presented to window services that keep the picture in memory they hold.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"
#include "tests/support/device_calls.h"

namespace tessary::testing {

// Window services that keep the presented picture in memory they already hold.
class KeepingWindows final : public platform::d3d8::WindowServices {
public:
    bool IsMinimised(HWND) override { return false; }
    bool HasFocus(HWND) override { return true; }
    bool SetFullscreen(HWND, bool, UINT, const D3DDISPLAYMODE&) override { return true; }
    bool ClientSize(HWND window, uint32_t* width, uint32_t* height) override {
        if (window != kWindow) return false;
        *width = 320;
        *height = 200;
        return true;
    }
    void Present(HWND, const platform::display::Image& image) override {
        last.width = image.width;
        last.height = image.height;
        last.pixels.assign(image.pixels.begin(), image.pixels.end());
        ++presents;
    }
    bool DesktopMode(UINT, D3DDISPLAYMODE* mode) override {
        *mode = D3DDISPLAYMODE{1920, 1080, 60, D3DFMT_X8R8G8B8};
        return true;
    }
    void WaitForRefresh(UINT) override {}

    static inline const HWND kWindow = reinterpret_cast<HWND>(0x10);
    platform::display::Image last;
    int presents = 0;
};

// A frame of the kinds of draws the probe makes: tiny additive squares over a
// textured quad, large triangles, a clear of part of the target; and a triangle
// that is clipped.
class Frame {
public:
    explicit Frame(IDirect3DDevice8* device) : device_(device) {
        for (int j = 0; j < 64; ++j)
            for (int i = 0; i < 64; ++i) {
                const float x = 8 + i * 4.37f, y = 8 + j * 2.91f, s = 1 / 16.0f;
                const D3DCOLOR c = 0xff000000u | (uint32_t(i) << 16) | (uint32_t(j) << 2);
                for (const auto& p : {std::pair{x, y}, {x + s, y}, {x, y + s}, {x + s, y}, {x + s, y + s}, {x, y + s}})
                    squares_.push_back({p.first, p.second, 0.5f, 1.0f, c});
            }
        EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_), D3D_OK);
    }
    ~Frame() {
        if (texture_) texture_->Release();
    }

    void Draw() {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102030, 1, 0), D3D_OK);
        const D3DRECT part{10, 10, 100, 60};
        ASSERT_EQ(device_->Clear(1, &part, D3DCLEAR_TARGET, 0xff405060, 1, 0), D3D_OK);
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        // The textured quad.
        device_->SetTexture(0, texture_);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetVertexShader(tessary::testing::kTexturedFvf);
        const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, 0xffffffff, 0, 0},
                                        {320, 0, 0.5f, 1, 0xffffffff, 7, 0},
                                        {0, 200, 0.5f, 1, 0xffffffff, 0, 5},
                                        {320, 200, 0.5f, 1, 0xffffffff, 7, 5}};
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
        // The squares, in draws of one row each.
        device_->SetTexture(0, nullptr);
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device_->SetVertexShader(tessary::testing::kScreenFvf);
        for (size_t row = 0; row < 64; ++row)
            ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 128, &squares_[row * 384], sizeof(ScreenVertex)),
                      D3D_OK);
        // A triangle reaching past the guard band, which is clipped.
        const ScreenVertex far[3] = {{10, 10, 0.5f, 1, 0xff203040}, {3.0e6f, 50, 0.5f, 1, 0xff406080},
                                     {10, 150, 0.5f, 1, 0xff6080a0}};
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, far, sizeof far[0]), D3D_OK);
        ASSERT_EQ(device_->EndScene(), D3D_OK);
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

private:
    IDirect3DDevice8* device_;
    IDirect3DTexture8* texture_ = nullptr;
    std::vector<ScreenVertex> squares_;
};

}  // namespace tessary::testing
