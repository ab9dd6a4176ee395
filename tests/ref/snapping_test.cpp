// Vertices snap to the nearest 1/256 pixel; an edge that then runs through a sample
// decides by the top-left rule.
#include "platform/d3d8/ref/triangle_setup.h"
#include "ref_fixture.h"

namespace reftest {
namespace {

using platform::d3d8::ref::SnapCoordinate;

TEST(Snapping, RoundsToNearestWithTiesToEven) {
    struct Case {
        double value;
        int64_t snapped;
    };
    const Case cases[] = {
        {10.0, 2560},          {10.0 + 0.4 / 256, 2560},  {10.0 + 0.6 / 256, 2561}, {10.0 - 0.6 / 256, 2559},
        {10.0 + 0.5 / 256, 2560}, {10.0 + 1.5 / 256, 2562}, {-0.5 / 256, 0},         {-1.5 / 256, -2},
        {-3.3 / 256, -3},      {1048576.0, 268435456},
    };
    for (const Case& c : cases) EXPECT_EQ(SnapCoordinate(c.value), c.snapped) << c.value;
}

class EdgeThroughSample : public RefDeviceTest {
protected:
    void SetUp() override {
        Create(20, 20);
        UseVertexColour();
    }
    // Whether the centre sample of pixel (10, 10) is lit after drawing.
    bool CentreLit(const std::vector<Point>& triangle) {
        Clear(0);
        DrawTriangles(triangle, 0xffffffff);
        return Pixel(10, 10) != 0;
    }
};

TEST_F(EdgeThroughSample, SnappedEdgesDecideByTheTopLeftRule) {
    struct Case {
        const char* what;
        double d;  // how far the edge is moved off the sample before snapping
        bool lit;
    };
    // A vertical edge at x = 10 + d, with the triangle to its right (a left edge).
    const Case left[] = {
        {"exactly on the sample", 0.0, true},
        {"less than half a step right snaps onto it", 0.45 / 256, true},
        {"half a step right ties to the even position on it", 0.5 / 256, true},
        {"more than half a step right snaps past it", 0.55 / 256, false},
        {"a step left leaves it inside", -1.0 / 256, true},
    };
    for (const Case& c : left) {
        const double x = 10 + c.d;
        EXPECT_EQ(CentreLit({{x, 5}, {15, 5}, {x, 15}}), c.lit) << "left edge " << c.what;
    }
    // The same edge with the triangle to its left (a right edge): on the sample it is out.
    const Case right[] = {
        {"exactly on the sample", 0.0, false},
        {"less than half a step left snaps onto it", -0.45 / 256, false},
        {"more than half a step right snaps past it", 0.55 / 256, true},
    };
    for (const Case& c : right) {
        const double x = 10 + c.d;
        EXPECT_EQ(CentreLit({{x, 5}, {x, 15}, {5, 15}}), c.lit) << "right edge " << c.what;
    }
    // Horizontal edges at y = 10: the top edge of a triangle below covers, the bottom
    // edge of a triangle above does not.
    EXPECT_TRUE(CentreLit({{5, 10}, {15, 10}, {10, 15}}));
    EXPECT_FALSE(CentreLit({{5, 10}, {15, 10}, {10, 5}}));
    EXPECT_TRUE(CentreLit({{5, 10 + 0.3 / 256}, {15, 10 + 0.3 / 256}, {10, 15}}));
    EXPECT_FALSE(CentreLit({{5, 10 + 0.7 / 256}, {15, 10 + 0.7 / 256}, {10, 15}}));
}

TEST_F(EdgeThroughSample, SlantedSharedEdgeThroughSampleBelongsToOneSide) {
    // Two triangles share an edge from (5, 5) to (15, 15), which runs through the sample.
    Clear(0);
    UseAdditiveVertexColour();
    DrawTriangles({{5, 5}, {15, 5}, {15, 15}}, 0xff400000);  // the edge is its left edge
    DrawTriangles({{5, 5}, {15, 15}, {5, 15}}, 0xff004000);  // here a right edge
    EXPECT_EQ(Pixel(10, 10), 0x400000u);
}

}  // namespace
}  // namespace reftest
