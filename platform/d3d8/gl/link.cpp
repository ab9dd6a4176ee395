/*
 * Joins two compiled shaders into a program, using up both whether or not linking succeeds.
 */
#include "platform/d3d8/gl/link.h"

#include <epoxy/gl.h>

namespace platform::d3d8::gl {

uint32_t LinkShaders(uint32_t vertex, uint32_t fragment, std::string* log) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go when the program does, so the
    // caller must not use them again.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (log) {
            char text[1024] = {};
            glGetProgramInfoLog(program, sizeof text, nullptr, text);
            *log = text;
        }
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace platform::d3d8::gl
