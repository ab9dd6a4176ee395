// A backend that is lost (as a GPU context can be) or cannot make its render target:
// the device core answers for it, here over the null backend, which can be made to
// do both.
#include <memory>

#include "device_fixture.h"
#include "platform/d3d8/null/null_backend.h"

namespace devicetest {
namespace {

using platform::d3d8::NullBackend;

class LostBackend : public OwnBackendTest<NullBackend> {
protected:
    HRESULT Present() { return device->Present(nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(LostBackend, ALostBackendIsALostDeviceUntilReset) {
    ASSERT_EQ(Present(), D3D_OK);
    backend->Lose();
    // Even a windowed device: lost once, then ready to be reset.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    EXPECT_EQ(LastRefusal(), Refusal::PresentWhileLost);
    // Drawing calls still succeed; there is nothing to draw into.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0), D3D_OK);
    ASSERT_EQ(device->SetVertexShader(kScreenFvf), D3D_OK);
    const ScreenVertex v[3] = {{0, 0, 0, 1, ~0u}, {8, 0, 0, 1, ~0u}, {0, 8, 0, 1, ~0u}};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof v[0]), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    D3DPRESENT_PARAMETERS p = WindowedParams(12, 6);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_FALSE(backend->Lost());
    EXPECT_EQ(backend->Target().width, 12u);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);
    ASSERT_EQ(windows.presentedTo.size(), 2u);
    EXPECT_EQ(windows.lastImage.width, 12u);
}

TEST_F(LostBackend, ATargetThatCannotBeMadeRefusesCreationAndReset) {
    backend->FailTargets(true);
    D3DPRESENT_PARAMETERS p = WindowedParams(12, 6);
    EXPECT_EQ(device->Reset(&p), D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(LastRefusal(), Refusal::TargetCreation);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "a device without a target needs a Reset";
    EXPECT_EQ(Present(), D3DERR_DEVICELOST);
    backend->FailTargets(false);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(Present(), D3D_OK);

    auto failing = std::make_unique<NullBackend>();
    failing->FailTargets(true);
    IDirect3DDevice8* other = nullptr;
    Refusal reason = Refusal::None;
    EXPECT_EQ(platform::d3d8::CreateDeviceWithBackend(std::move(failing), &d3d, 0, kWindow,
                                                      D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, windows, &other,
                                                      &reason),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(reason, Refusal::TargetCreation);
    EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace devicetest
