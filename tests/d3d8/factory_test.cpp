// The hook that decides what Direct3DCreate8 returns.
#include <gtest/gtest.h>

#include <string>

#include "platform/d3d8/factory.h"
#include "tests/doubles/recording.h"
#include "tests/doubles/standin.h"
#include "tests/d3d8/com_ref.h"
#include "tests/support/headless_session.h"

namespace {

using platform::d3d8::Recorder;
using platform::d3d8::ScopedDirect3DFactory;
using platform::d3d8::StandIn;
using tessary_test::ComRef;

// The driver name of adapter 0 of what Direct3DCreate8(120) returns; "null" for none.
std::string CreatedDriver() {
    // The reference is released on return, which is why each call to this helper also leaves a
    // Release() in a recorder's log.
    ComRef<IDirect3D8> d3d(Direct3DCreate8(D3D_SDK_VERSION));
    if (!d3d) return "null";
    D3DADAPTER_IDENTIFIER8 id{};
    if (FAILED(d3d->GetAdapterIdentifier(0, 0, &id))) return "no adapter";
    return id.Driver;
}

TEST(Direct3DFactory, GuardsInstallAndRestoreHooks) {
    tessary::testing::HeadlessSession session;
    StandIn standIn;
    standIn.Adapter("Card").Ref();
    EXPECT_EQ(CreatedDriver(), "tessary-ref");
    {
        ScopedDirect3DFactory outer(standIn.Factory());
        EXPECT_EQ(CreatedDriver(), "tessary-standin");
        {
            ScopedDirect3DFactory inner(ScopedDirect3DFactory::Unavailable());
            EXPECT_EQ(CreatedDriver(), "null");
        }
        EXPECT_EQ(CreatedDriver(), "tessary-standin");
    }
    EXPECT_EQ(CreatedDriver(), "tessary-ref");
}

TEST(Direct3DFactory, WrongVersionGetsNullWithoutAskingTheHook) {
    int made = 0;
    ScopedDirect3DFactory hook([&]() -> IDirect3D8* {
        ++made;
        // The hook calls CreateDirect3D directly, since Direct3DCreate8 would enter this same hook
        // again.
        return platform::d3d8::CreateDirect3D(D3D_SDK_VERSION);
    });
    EXPECT_EQ(Direct3DCreate8(119), nullptr);
    EXPECT_EQ(made, 0);
    ComRef<IDirect3D8> d3d(Direct3DCreate8(120));
    EXPECT_TRUE(d3d);
    EXPECT_EQ(made, 1);
    // CreateDirect3D checks the version as well, so a hook that passes on a wrong one also gets
    // null.
    EXPECT_EQ(platform::d3d8::CreateDirect3D(121), nullptr);
}

TEST(Direct3DFactory, RecorderFactoryWrapsEachObjectItMakes) {
    tessary::testing::HeadlessSession session;
    Recorder recorder;
    StandIn standIn;
    standIn.Adapter("Card").Ref();
    {
        ScopedDirect3DFactory hook(recorder.Factory(standIn.Factory()));
        EXPECT_EQ(CreatedDriver(), "tessary-standin");
    }
    {
        // Without an argument the recorder wraps the default object instead of a given factory's.
        ScopedDirect3DFactory hook(recorder.Factory());
        EXPECT_EQ(CreatedDriver(), "tessary-ref");
    }
    // Both hooks and their objects are gone by now, but the recorder keeps one log across them:
    // two calls for each CreatedDriver.
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{"GetAdapterIdentifier(0, 0, ptr)", "Release()",
                                                          "GetAdapterIdentifier(0, 0, ptr)", "Release()"}));
}

}  // namespace
