// The GLSL programs of one context, generated (gpu/program_generator.h) in OpenGL's
// dialect on first use per ProgramKey and kept until the context goes.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/d3d8/gpu/program_key.h"

namespace platform::d3d8::gl {

struct Program {
    uint32_t name = 0;
    int transform = -1;
    int screen = -1;
    int map = -1;
    int factor = -1;
    int alphaRef = -1;
    int scissor = -1;
};

class ProgramCache {
public:
    ProgramCache() = default;
    ~ProgramCache();
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;

    // The program for `key`, made now if need be; null with the driver's log in
    // `error` when it does not compile or link.
    const Program* Get(const gpu::ProgramKey& key, std::string* error);
    size_t Size() const { return programs_.size(); }

private:
    std::map<std::string, Program> programs_;
};

}  // namespace platform::d3d8::gl
