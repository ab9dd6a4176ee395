#include "platform/d3d8/gl/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "platform/d3d8/gl/shaders.h"

namespace platform::d3d8::gl {
namespace {

GLenum BlendFactor(DWORD factor) {
    switch (factor) {
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ZERO;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum Address(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
    }
}

GLenum Filter(DWORD filter) { return filter == D3DTEXF_POINT || filter == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR; }

uint32_t ViewportSide(uint32_t width, uint32_t height) {
    uint32_t side = 1;
    while (side < width || side < height) side *= 2;
    return side;
}

uint8_t TargetBitsOf(D3DFORMAT format) {
    if (format == D3DFMT_R5G6B5) return kTarget565;
    if (format == D3DFMT_X1R5G5B5) return kTarget555;
    return kTarget888;
}

GLenum Primitive(D3DPRIMITIVETYPE type) {
    switch (type) {
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

using Matrix = std::array<std::array<double, 4>, 4>;

Matrix Widen(const D3DMATRIX& m) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[size_t(i)][size_t(j)] = double(m.m[i][j]);
    return r;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            for (size_t k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// world x view x projection, worked in double and rounded to float once, in GL's
// column-major order.
void CombinedTransform(const DeviceState& in, float out[16]) {
    const Matrix m = Multiply(Multiply(Widen(in.transform[kWorldSlot]), Widen(in.transform[kViewSlot])),
                              Widen(in.transform[kProjectionSlot]));
    // GL multiplies column vectors; the columns of its matrix are D3D's rows.
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j) out[i * 4 + j] = float(m[i][j]);
}

}  // namespace

Renderer::Renderer() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenSamplers(GLsizei(kStages), samplers_.data());
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

Renderer::~Renderer() {
    glDeleteSamplers(GLsizei(kStages), samplers_.data());
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

bool Renderer::Allocate(uint32_t width, uint32_t height, D3DFORMAT format, D3DMULTISAMPLE_TYPE samples) {
    return target_.Allocate(width, height, format, samples == D3DMULTISAMPLE_NONE ? 0 : uint32_t(samples));
}

void Renderer::Clear(const PixelRect* rects, size_t count, D3DCOLOR colour) {
    target_.BindForDrawing();
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The colour in the target's precision, rounded, so the driver stores it exactly.
    const float alpha = target_.HasAlpha() ? float((colour >> 24) & 0xff) / 255.0f : 1.0f;
    float top[3] = {255, 255, 255};
    if (target_.Format() == D3DFMT_R5G6B5) {
        top[0] = top[2] = 31;
        top[1] = 63;
    } else if (target_.Format() == D3DFMT_X1R5G5B5) {
        top[0] = top[1] = top[2] = 31;
    }
    auto channel = [&](uint32_t v, int i) {
        const uint32_t steps = uint32_t(top[i]);
        return float((v * steps * 2 + 255) / 510) / top[i];
    };
    glClearColor(channel((colour >> 16) & 0xff, 0), channel((colour >> 8) & 0xff, 1), channel(colour & 0xff, 2),
                 alpha);
    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < count; ++i) {
        const PixelRect& r = rects[i];
        glScissor(GLint(r.x0), GLint(r.y0), GLsizei(r.x1 - r.x0), GLsizei(r.y1 - r.y0));
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Renderer::ApplyOutputState(const DWORD* render) {
    if (render[D3DRS_ALPHABLENDENABLE]) {
        glEnable(GL_BLEND);
        const GLenum source = BlendFactor(render[D3DRS_SRCBLEND]);
        const GLenum destination = BlendFactor(render[D3DRS_DESTBLEND]);
        glBlendFunc(source, destination);
        glBlendEquation(BlendEquation(render[D3DRS_BLENDOP]));
    } else {
        glDisable(GL_BLEND);
    }
    const DWORD mask = render[D3DRS_COLORWRITEENABLE];
    // Targets without alpha keep theirs at one, so destination alpha reads opaque.
    glColorMask(GLboolean((mask & 1) != 0), GLboolean((mask & 2) != 0), GLboolean((mask & 4) != 0),
                GLboolean((mask & 8) != 0 && target_.HasAlpha()));
    // D3D's clockwise triangles on the y-down screen have a positive area in GL's
    // window coordinates (same numbers, no flip): they are GL's front faces.
    switch (render[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default: glDisable(GL_CULL_FACE); break;
    }
    // An unblended draw's program rounds (or dithers) into the target's precision
    // itself; a blended draw into a 16-bit target is stored by the driver, which
    // dithers as it does when the device state asks for dither.
    const bool driverDithers = render[D3DRS_ALPHABLENDENABLE] && render[D3DRS_DITHERENABLE] &&
                               target_.Format() != D3DFMT_X8R8G8B8 && target_.Format() != D3DFMT_A8R8G8B8;
    if (driverDithers) {
        glEnable(GL_DITHER);
    } else {
        glDisable(GL_DITHER);
    }
    if (target_.Samples() > 0) {
        if (render[D3DRS_MULTISAMPLEANTIALIAS]) {
            glEnable(GL_MULTISAMPLE);
        } else {
            glDisable(GL_MULTISAMPLE);
        }
        glEnable(GL_SAMPLE_MASK);
        glSampleMaski(0, GLbitfield(render[D3DRS_MULTISAMPLEMASK]));
    } else {
        glDisable(GL_SAMPLE_MASK);
    }
}

void Renderer::ApplySampler(uint32_t stage, const std::array<DWORD, kStageStateSlots>& ts) {
    const GLuint s = samplers_[stage];
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GLint(Filter(ts[D3DTSS_MAGFILTER])));
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GLint(Filter(ts[D3DTSS_MINFILTER])));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(Address(ts[D3DTSS_ADDRESSU])));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(Address(ts[D3DTSS_ADDRESSV])));
    const D3DCOLOR b = ts[D3DTSS_BORDERCOLOR];
    const GLfloat border[4] = {float((b >> 16) & 0xff) / 255.0f, float((b >> 8) & 0xff) / 255.0f,
                               float(b & 0xff) / 255.0f, float(b >> 24) / 255.0f};
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
}

HRESULT Renderer::Draw(const DeviceState& in, const VertexLayout& layout, const StageTextures& textures,
                       D3DPRIMITIVETYPE type, uint32_t primitiveCount, const uint8_t* vertices, uint32_t stride) {
    const uint64_t count = VertexCountFor(type, primitiveCount);
    if (count < 3) return D3D_OK;

    ProgramKey key;
    key.preTransformed = layout.preTransformed;
    key.hasDiffuse = layout.hasDiffuse;
    key.hasSpecular = layout.hasSpecular;
    key.flat = in.render[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    key.texCoordSets = uint8_t(layout.texCoordSets);
    for (uint32_t k = 0; k < layout.texCoordSets; ++k) key.texComponents[k] = layout.texComponents[k] == 1 ? 1 : 2;
    for (uint32_t i = 0; i < kStages; ++i) {
        const std::array<DWORD, kStageStateSlots>& ts = in.stage[i];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        StageKey& s = key.stages[i];
        s.colourOp = uint8_t(ts[D3DTSS_COLOROP]);
        s.colourArg1 = uint8_t(ts[D3DTSS_COLORARG1]);
        s.colourArg2 = uint8_t(ts[D3DTSS_COLORARG2]);
        s.alphaOp = uint8_t(ts[D3DTSS_ALPHAOP]);
        s.alphaArg1 = uint8_t(ts[D3DTSS_ALPHAARG1]);
        s.alphaArg2 = uint8_t(ts[D3DTSS_ALPHAARG2]);
        s.toTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
        const bool colourReads = (ReadsTexture(s.colourArg1) && s.colourOp != D3DTOP_SELECTARG2) ||
                                 (ReadsTexture(s.colourArg2) && s.colourOp != D3DTOP_SELECTARG1);
        const bool alphaReads = s.alphaOp != D3DTOP_DISABLE &&
                                ((ReadsTexture(s.alphaArg1) && s.alphaOp != D3DTOP_SELECTARG2) ||
                                 (ReadsTexture(s.alphaArg2) && s.alphaOp != D3DTOP_SELECTARG1));
        s.readsTexture = colourReads || alphaReads;
        s.textureBound = textures[i].texture != nullptr;
        const DWORD set = ts[D3DTSS_TEXCOORDINDEX] & 0xffff;
        s.texCoordSet = uint8_t(set < layout.texCoordSets ? set : kTexCoordSets);
        key.stageCount = uint8_t(i + 1);
    }
    key.targetBits = TargetBitsOf(target_.Format());
    key.blended = in.render[D3DRS_ALPHABLENDENABLE] != FALSE;
    key.dither = key.targetBits != kTarget888 && !key.blended && in.render[D3DRS_DITHERENABLE];
    key.alphaFunc = in.render[D3DRS_ALPHATESTENABLE] ? uint8_t(in.render[D3DRS_ALPHAFUNC]) : uint8_t(D3DCMP_ALWAYS);
    if (key.alphaFunc < D3DCMP_NEVER || key.alphaFunc > D3DCMP_ALWAYS) key.alphaFunc = D3DCMP_ALWAYS;

    // The viewport rectangle bounds what a draw touches.
    const D3DVIEWPORT8& vp = in.viewport;
    const int64_t x0 = std::min<int64_t>(vp.X, target_.Width()), y0 = std::min<int64_t>(vp.Y, target_.Height());
    const int64_t x1 = std::min<int64_t>(int64_t(vp.X) + vp.Width, target_.Width());
    const int64_t y1 = std::min<int64_t>(int64_t(vp.Y) + vp.Height, target_.Height());
    key.scissored = x0 > 0 || y0 > 0 || x1 < int64_t(target_.Width()) || y1 < int64_t(target_.Height());

    const Program* program = programs_.Get(key, &lastError_);
    if (!program) return D3DERR_INVALIDCALL;

    target_.BindForDrawing();
    // A square GL viewport of a power-of-two side at the origin: the mapping from
    // device positions to window positions then multiplies by powers of two only,
    // so a device position arrives exactly, whatever the target's size.
    const uint32_t side = ViewportSide(target_.Width(), target_.Height());
    glViewport(0, 0, GLsizei(side), GLsizei(side));
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max<int64_t>(0, x1 - x0)), GLsizei(std::max<int64_t>(0, y1 - y0)));
    ApplyOutputState(in.render.data());
    // Pre-transformed programs drop the triangles of unusable vertices by a clip distance.
    if (layout.preTransformed) {
        glEnable(GL_CLIP_DISTANCE0);
    } else {
        glDisable(GL_CLIP_DISTANCE0);
    }

    glUseProgram(program->name);
    glUniform2f(program->screen, 2.0f / float(side), 2.0f / float(side));
    if (!layout.preTransformed) {
        float matrix[16];
        CombinedTransform(in, matrix);
        glUniformMatrix4fv(program->transform, 1, GL_FALSE, matrix);
        // D3D's viewport transform: clip x = -1 is the centre of the viewport's first
        // pixel column (pixel centres at integers), clip y = +1 its top row.
        glUniform4f(program->map, float(vp.Width) / 2, float(vp.X) + float(vp.Width) / 2, -float(vp.Height) / 2,
                    float(vp.Y) + float(vp.Height) / 2);
    }
    const D3DCOLOR f = in.render[D3DRS_TEXTUREFACTOR];
    glUniform4f(program->factor, float((f >> 16) & 0xff), float((f >> 8) & 0xff), float(f & 0xff), float(f >> 24));
    glUniform1i(program->alphaRef, GLint(in.render[D3DRS_ALPHAREF] & 0xff));
    if (key.scissored) glUniform4f(program->scissor, float(x0), float(y0), float(x1), float(y1));

    for (uint32_t i = 0; i < key.stageCount; ++i) {
        if (!key.stages[i].readsTexture || !key.stages[i].textureBound) continue;
        const StageTexture& t = textures[i];
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, t.texture->Name(t.bits, t.pitch));
        ApplySampler(i, in.stage[i]);
        glBindSampler(i, samplers_[i]);
    }
    glActiveTexture(GL_TEXTURE0);

    const size_t bytes = size_t(count - 1) * stride + layout.size;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), vertices, GL_STREAM_DRAW);
    auto at = [](uint32_t offset) { return reinterpret_cast<const void*>(uintptr_t(offset)); };
    glEnableVertexAttribArray(kPositionLocation);
    glVertexAttribPointer(kPositionLocation, layout.preTransformed ? 4 : 3, GL_FLOAT, GL_FALSE, GLsizei(stride), at(0));
    auto colour = [&](GLuint location, bool present, uint32_t offset) {
        if (present) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, GLsizei(stride), at(offset));
        } else {
            glDisableVertexAttribArray(location);
        }
    };
    colour(kDiffuseLocation, layout.hasDiffuse, layout.diffuseOffset);
    colour(kSpecularLocation, layout.hasSpecular, layout.specularOffset);
    for (uint32_t k = 0; k < kTexCoordSets; ++k) {
        const GLuint location = kTexCoordLocation + k;
        if (k < layout.texCoordSets) {
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, GLint(key.texComponents[k]), GL_FLOAT, GL_FALSE, GLsizei(stride),
                                  at(layout.texOffset[k]));
        } else {
            glDisableVertexAttribArray(location);
        }
    }
    glDrawArrays(Primitive(type), 0, GLsizei(count));
    return D3D_OK;
}

}  // namespace platform::d3d8::gl
