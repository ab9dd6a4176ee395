// The vector kernel levels as test parameters: a test of one level runs on a
// processor that offers it and is reported as skipped, with the reason, on one that
// does not, so that a level no machine here can run never shows as passed.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/d3d8/ref/front_end_levels.h"

namespace reftest {

class KernelLevelTest : public ::testing::TestWithParam<platform::d3d8::ref::FrontEndLevel> {
protected:
    void SetUp() override {
        if (!platform::d3d8::ref::ProcessorOffers(GetParam()))
            GTEST_SKIP() << "this processor does not offer " << platform::d3d8::ref::FrontEndLevelName(GetParam())
                         << "; the device checks that level against the scalar path before it first uses it";
    }
};

inline std::string LevelParamName(const ::testing::TestParamInfo<platform::d3d8::ref::FrontEndLevel>& info) {
    std::string name;
    for (const char* c = platform::d3d8::ref::FrontEndLevelName(info.param); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

// Every vector level, for testing::ValuesIn.
inline constexpr platform::d3d8::ref::FrontEndLevel kVectorLevels[] = {platform::d3d8::ref::FrontEndLevel::Sse2,
                                                                      platform::d3d8::ref::FrontEndLevel::Avx2,
                                                                      platform::d3d8::ref::FrontEndLevel::Avx512};

}  // namespace reftest
