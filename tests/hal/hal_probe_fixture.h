// The probe driven in a headless session that has the machine's OpenGL driver, so
// its catalogue offers the hardware device.
#pragma once

#include "tests/support/probe_fixture.h"

namespace probe_test {

class HalProbeFixture : public ProbeFixture {
protected:
    void SetUp() override {
        hardware = tessary::testing::Hardware::Driver;
        ProbeFixture::SetUp();
    }
};

}  // namespace probe_test
