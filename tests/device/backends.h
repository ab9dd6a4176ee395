// The backends the device-semantics suite runs on. A backend joins the suite by one
// entry in Backends() (backends.cpp); one that cannot run on this machine (no
// driver, no display) makes no backend and says why, and its tests are skipped.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/backend.h"

namespace devicetest {

struct BackendEntry {
    const char* name;  // a test-name suffix: letters and digits only
    // A fresh backend, or null with `*why` saying why there is none here.
    std::function<std::unique_ptr<platform::d3d8::Backend>(std::string* why)> make;
    // True when the backend renders, so that what a call drew can be checked.
    bool drawsPixels;
};

const std::vector<BackendEntry>& Backends();

}  // namespace devicetest
