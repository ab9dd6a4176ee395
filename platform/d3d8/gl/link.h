// Linking a GLSL program from two compiled shaders, shared by the per-state programs
// and the back buffer's resolve and fetch programs.
#pragma once

#include <cstdint>
#include <string>

namespace platform::d3d8::gl {

// Links `vertex` and `fragment` into a new program and deletes both shaders. When
// linking fails the program is deleted, `*log` (if given) takes the driver's link log,
// and the result is 0.
uint32_t LinkShaders(uint32_t vertex, uint32_t fragment, std::string* log);

}  // namespace platform::d3d8::gl
