// The front end's inputs, the key by which a frame drawn again keeps its bins:
// doubles are compared by their bits, so that 0 and -0 (which can lead to other
// positions) are told apart, and a NaN, the same bits again, keeps its bins.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/d3d8/ref/front_end_inputs.h"

namespace reftest {
namespace {

using namespace platform::d3d8::ref;

TEST(FrontEndInputs, DoublesAreComparedByTheirBits) {
    struct Case {
        const char* name;
        std::function<void(SegmentInputs&)> change;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"nothing changed", [](SegmentInputs&) {}, true},
        {"a transform's 0 becomes -0", [](SegmentInputs& in) { in.transform.m[3][1] = -0.0; }, false},
        {"a screen offset's 0 becomes -0", [](SegmentInputs& in) { in.clip.map.yOffset = -0.0; }, false},
        {"a transform holds a NaN on both sides", [&](SegmentInputs& in) { in.transform.m[0][0] = nan; }, true},
        {"a screen scale holds a NaN on both sides", [&](SegmentInputs& in) { in.clip.map.xScale = nan; }, true},
        {"the least step of a transform", [](SegmentInputs& in) {
             in.transform.m[3][0] = std::nextafter(in.transform.m[3][0], 1.0);
         }, false},
        {"the depth clipping", [](SegmentInputs& in) { in.clip.map.clipDepth = false; }, false},
    };
    SegmentInputs base;
    base.transform.m[0][0] = base.transform.m[1][1] = base.transform.m[2][2] = base.transform.m[3][3] = 1;
    for (const Case& c : cases) {
        SegmentInputs a = base, b = base;
        c.change(a);
        // A NaN is on both sides: the same bits.
        if (c.equal) c.change(b);
        EXPECT_EQ(a == b, c.equal) << c.name;
        BatchInputs x{4, 3, {}, {base, a}}, y{4, 3, {}, {base, b}};
        EXPECT_EQ(x == y, c.equal) << c.name << ", in a batch";
    }
}

}  // namespace
}  // namespace reftest
