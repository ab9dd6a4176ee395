#include "backends.h"

#include "platform/d3d8/null/null_backend.h"
#include "platform/d3d8/ref/ref_backend.h"

namespace devicetest {

const std::vector<BackendEntry>& Backends() {
    static const std::vector<BackendEntry> entries = {
        {"Ref", [](std::string*) { return std::make_unique<platform::d3d8::ref::RefBackend>(); }, true},
        {"Null", [](std::string*) { return std::make_unique<platform::d3d8::NullBackend>(); }, false},
    };
    return entries;
}

}  // namespace devicetest
