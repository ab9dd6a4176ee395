// Asking a device where it takes its samples: the reference device tells its
// table for the back buffer it has, Reset included, and a wrapper passes it on.
#include <gmock/gmock.h>

#include "platform/d3d8/factory.h"
#include "platform/d3d8/sample_positions.h"
#include "tests/d3d8/com_ref.h"
#include "tests/doubles/recording.h"
#include "tests/support/headless_session.h"
#include "tests/support/present_params.h"
#include "tests/support/test_window.h"

namespace {

using platform::d3d8::GetSamplePositions;
using platform::d3d8::SamplePosition;
using platform::d3d8::StandardSamplePositions;
using tessary_test::ComRef;

// Entries are offsets around (0, 0) in pixels, so a table value of -6 sixteenths reads -0.375.
// Sixteenths are exact in a float, which lets the vectors be compared with plain equality, and the
// order of the samples counts too.
TEST(SamplePositions, TheStandardTablesInSixteenthsOfAPixel) {
    EXPECT_EQ(StandardSamplePositions(1), (std::vector<SamplePosition>{{0, 0}}));
    EXPECT_EQ(StandardSamplePositions(2), (std::vector<SamplePosition>{{0.25f, 0.25f}, {-0.25f, -0.25f}}));
    EXPECT_EQ(StandardSamplePositions(4), (std::vector<SamplePosition>{
                                              {-0.125f, -0.375f}, {0.375f, -0.125f}, {-0.375f, 0.125f}, {0.125f, 0.375f}}));
    EXPECT_EQ(StandardSamplePositions(8).size(), 8u);
    EXPECT_EQ(StandardSamplePositions(16).size(), 16u);
    // The last entry, (-0.4375, -0.5), fixes the end of the longest table, of which otherwise only
    // the size is checked.
    EXPECT_EQ(StandardSamplePositions(16).back(), (SamplePosition{-7 / 16.0f, -8 / 16.0f}));
    // A count without a table, zero included, gives an empty vector and not the nearest pattern.
    for (uint32_t none : {0u, 3u, 5u, 32u}) EXPECT_TRUE(StandardSamplePositions(none).empty()) << none;
}

TEST(SamplePositions, TheReferenceDeviceTellsThePatternOfItsBackBuffer) {
    tessary::testing::HeadlessSession session;
    for (bool wrapped : {false, true}) {
        SCOPED_TRACE(wrapped ? "through the recording layer" : "directly");
        platform::d3d8::Recorder recorder;
        // The hook has to be in place before Direct3DCreate8 runs, or the wrapped pass would test
        // the bare device again. Declared after the recorder, it is also destroyed before it.
        std::optional<platform::d3d8::ScopedDirect3DFactory> hook;
        if (wrapped) hook.emplace(recorder.Factory());
        ComRef<IDirect3D8> d3d(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_TRUE(d3d);
        const HWND window = tessary_test::CreateTestWindow(64, 64);
        D3DPRESENT_PARAMETERS params =
            tessary::testing::PresentParams(TRUE, 64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, window);
        ComRef<IDirect3DDevice8> device;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params,
                                    device.out()),
                  D3D_OK);
        std::vector<SamplePosition> positions;
        ASSERT_EQ(GetSamplePositions(device.get(), &positions), D3D_OK);
        EXPECT_EQ(positions, StandardSamplePositions(4));

        params.MultiSampleType = D3DMULTISAMPLE_NONE;
        // Reset keeps the device object but changes its sample count, so a table remembered from
        // CreateDevice would fail here. The vector still holds four entries, and the query must
        // replace them, not append a fifth.
        ASSERT_EQ(device->Reset(&params), D3D_OK);
        ASSERT_EQ(GetSamplePositions(device.get(), &positions), D3D_OK);
        EXPECT_EQ(positions, (std::vector<SamplePosition>{{0, 0}}));

        // Either null argument is refused with an error code.
        EXPECT_EQ(GetSamplePositions(device.get(), nullptr), D3DERR_INVALIDCALL);
        EXPECT_EQ(GetSamplePositions(nullptr, &positions), D3DERR_INVALIDCALL);
    }
}

}  // namespace
