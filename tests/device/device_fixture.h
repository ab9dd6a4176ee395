// The fixture of the device-semantics suite: each test runs once per backend of
// Backends() (backends.h), on a device of the device core over a counting Direct3D
// object and test window services (tests/support/test_windows.h). A test suite
// derived from DeviceTest is instantiated for every backend with
// INSTANTIATE_DEVICE_TESTS(Suite).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backends.h"
#include "platform/d3d8/core/create_device.h"
#include "platform/d3d8/inspect.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/d3d8.h"
#include "tests/support/device_calls.h"
#include "tests/support/present_params.h"
#include "tests/support/test_windows.h"

namespace devicetest {

using platform::d3d8::Refusal;
using platform::display::Image;

using tessary::testing::kScreenFvf;
using tessary::testing::kTexturedFvf;
using tessary::testing::ScreenVertex;

inline D3DPRESENT_PARAMETERS WindowedParams(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8,
                                            D3DMULTISAMPLE_TYPE samples = D3DMULTISAMPLE_NONE) {
    return tessary::testing::PresentParams(TRUE, width, height, format, samples);
}

class DeviceTest : public ::testing::TestWithParam<BackendEntry> {
protected:
    // Skips the test when the backend is not available here, else SetUpDevice().
    void SetUp() final;
    void TearDown() override;
    // What a suite sets up on top; nothing by default.
    virtual void SetUpDevice() {}

    // A device of this test's backend, completing `*params` as creation does;
    // `refusal` receives the reason of a failure.
    HRESULT CreateCompleting(HWND focus, D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out,
                             DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING, Refusal* refusal = nullptr);
    HRESULT CreateWith(HWND focus, D3DPRESENT_PARAMETERS params, IDirect3DDevice8** out,
                       DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING, Refusal* refusal = nullptr) {
        return CreateCompleting(focus, &params, out, flags, refusal);
    }
    // A windowed device without a window (it presents nowhere) in `device`, in a scene.
    void Create(UINT width, UINT height);

    // The reason of the device's last refusal, and a description of it for messages.
    Refusal LastRefusal() const;
    std::string Describe(Refusal reason) const;

    Image Frame();
    // Number of pixels whose resolved colour is not black.
    int LitPixels();

    tessary::testing::CountingDirect3D d3d;
    tessary::testing::TestWindows windows;  // one monitor, adapter 0's
    UINT adapter = 0;                        // the adapter devices are created on
    IDirect3DDevice8* device = nullptr;
};

// A device over a backend object the test keeps, for tests of one backend's own
// behaviour (the null backend's losses, a backend that records what it is asked).
template <class BackendType>
class OwnBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = std::make_unique<BackendType>();
        backend = made.get();
        D3DPRESENT_PARAMETERS p = WindowedParams(width, height);
        ASSERT_EQ(platform::d3d8::CreateDeviceWithBackend(std::move(made), &d3d, 0, kWindow,
                                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, windows, &device),
                  D3D_OK);
    }
    void TearDown() override {
        if (device) {
            device->EndScene();  // ignored when no scene is open
            EXPECT_EQ(device->Release(), 0u);
        }
        EXPECT_EQ(d3d.refs, 1u);
    }
    Refusal LastRefusal() { return platform::d3d8::LastRefusal(device); }

    const HWND kWindow = reinterpret_cast<HWND>(0x10);
    UINT width = 8, height = 8;
    tessary::testing::CountingDirect3D d3d;
    tessary::testing::TestWindows windows;
    BackendType* backend = nullptr;  // owned by the device
    IDirect3DDevice8* device = nullptr;
};

// The test-name suffix of a backend.
std::string BackendName(const ::testing::TestParamInfo<BackendEntry>& info);

// How GoogleTest shows a backend and a reason in its messages.
inline void PrintTo(const BackendEntry& entry, std::ostream* out) { *out << entry.name; }

#define INSTANTIATE_DEVICE_TESTS(suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::ValuesIn(::devicetest::Backends()), ::devicetest::BackendName)

}  // namespace devicetest

namespace platform::d3d8 {
inline void PrintTo(Refusal reason, std::ostream* out) { *out << RefusalName(reason); }
}  // namespace platform::d3d8
