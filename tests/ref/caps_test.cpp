// What the reference device says of itself: no hardware transform and lighting, it
// renders windowed, and textures up to 4096 on a side.
#include "ref_fixture.h"

namespace reftest {
namespace {

class Caps : public RefDeviceTest {};

TEST_F(Caps, TheDeviceReportsWhatItDoes) {
    Create(8, 8);
    D3DCAPS8 caps{};
    ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(caps.AdapterOrdinal, 0u);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxTextureHeight, 4096u);
    EXPECT_NE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED, 0u);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_TRUE(platform::d3d8::ref::IsReferenceDevice(device));
}

}  // namespace
}  // namespace reftest
