// Where the reference device's time goes (ReadDrawTimes): each kind of pass adds to
// its own stages and counts, the scalar path keeps no times, and only a reference
// device answers.
#include "platform/d3d8/ref/raster_settings.h"
#include "ref_fixture.h"

namespace reftest {
namespace {

using platform::d3d8::ref::DrawTimes;
using platform::d3d8::ref::ReadDrawTimes;
using platform::d3d8::ref::StageTime;

class DrawTimesTest : public RefDeviceTest {
protected:
    void TearDown() override {
        platform::d3d8::ref::SetRasterPath(platform::d3d8::ref::RasterPath::Fast);
        RefDeviceTest::TearDown();
    }

    DrawTimes Times() {
        DrawTimes t;
        EXPECT_EQ(ReadDrawTimes(device, &t), D3D_OK);
        return t;
    }

    // Two triangles over the whole 64 x 48 target.
    void DrawSquare() { DrawTriangles({{-1, -1}, {65, -1}, {-1, 49}, {65, -1}, {65, 49}, {-1, 49}}, 0xff40c080); }

    // Whether `after` grew beyond `before`, for each half of a stage.
    static bool Grew(const StageTime& before, const StageTime& after) {
        return after.wall > before.wall && after.work > before.work;
    }
    static bool Same(const StageTime& before, const StageTime& after) {
        return after.wall == before.wall && after.work == before.work;
    }
};

TEST_F(DrawTimesTest, EachPassAddsToItsOwnStages) {
    Create(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES);
    UseVertexColour();

    // A flush that draws and resolves in one pass.
    DrawTimes before = Times();
    DrawSquare();
    Frame();
    DrawTimes after = Times();
    EXPECT_EQ(after.flushes, before.flushes + 1);
    EXPECT_EQ(after.resolves, before.resolves + 1);
    EXPECT_TRUE(Grew(before.frontEnd, after.frontEnd));
    EXPECT_TRUE(Grew(before.tiles, after.tiles));
    EXPECT_TRUE(Grew(before.resolve, after.resolve));

    // A flush that only draws: a read of samples.
    before = after;
    DrawSquare();
    EXPECT_EQ(Samples(3, 3).size(), 4u);
    after = Times();
    EXPECT_EQ(after.flushes, before.flushes + 1);
    EXPECT_EQ(after.resolves, before.resolves);
    EXPECT_TRUE(Grew(before.frontEnd, after.frontEnd));
    EXPECT_TRUE(Grew(before.tiles, after.tiles));
    EXPECT_TRUE(Same(before.resolve, after.resolve));

    // A resolve with nothing queued.
    before = after;
    Frame();
    after = Times();
    EXPECT_EQ(after.flushes, before.flushes);
    EXPECT_EQ(after.resolves, before.resolves + 1);
    EXPECT_TRUE(Same(before.frontEnd, after.frontEnd));
    EXPECT_TRUE(Same(before.tiles, after.tiles));
    EXPECT_TRUE(Grew(before.resolve, after.resolve));
}

TEST_F(DrawTimesTest, TheScalarPathKeepsNone) {
    Create(64, 48);
    UseVertexColour();
    platform::d3d8::ref::SetRasterPath(platform::d3d8::ref::RasterPath::Scalar);
    const DrawTimes before = Times();
    DrawSquare();
    EXPECT_EQ(Pixel(3, 3), 0x40c080u);
    const DrawTimes after = Times();
    EXPECT_EQ(after.flushes, before.flushes);
    EXPECT_EQ(after.resolves, before.resolves);
    EXPECT_TRUE(Same(before.frontEnd, after.frontEnd));
    EXPECT_TRUE(Same(before.tiles, after.tiles));
    EXPECT_TRUE(Same(before.resolve, after.resolve));
}

TEST_F(DrawTimesTest, OnlyAReferenceDeviceAnswers) {
    DrawTimes t;
    EXPECT_EQ(ReadDrawTimes(nullptr, &t), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace reftest
