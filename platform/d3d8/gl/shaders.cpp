/*
 * Writes the GLSL text for a ProgramKey. The vertex shader places vertices on the device's pixel
 * grid and passes colours and coordinates on; the fragment shader runs the texture stages in
 * order, then the alpha test, then the reduction to the target's precision. Stage arithmetic is on
 * integers from 0 to 255, so its rounding is spelled out in the text. Both functions must declare
 * the same varyings from the same key, and the names and locations must match those used by
 * ProgramCache and Renderer.
 */
#include "platform/d3d8/gl/shaders.h"

namespace platform::d3d8::gl {
namespace {

std::string Num(uint32_t v) { return std::to_string(v); }

// Used for the colours in both shaders, so their qualifiers agree. Texture coordinates stay smooth
// under flat shading.
std::string Interpolation(const ProgramKey& key) { return key.flat ? "flat " : ""; }

// The value of a stage argument as an ivec4 expression.
std::string Argument(uint8_t arg, uint32_t stage) {
    std::string v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = "diffuse"; break;
    case D3DTA_CURRENT: v = "current"; break;
    case D3DTA_TEXTURE: v = "texel" + Num(stage); break;
    case D3DTA_TFACTOR: v = "factor"; break;
    case D3DTA_SPECULAR: v = "specular"; break;
    default: v = "temp"; break;
    }
    // Complement comes before alpha replication, so both together give (ivec4(255) -
    // diffuse).aaaa. The parentheses also keep the expression whole when Operation subtracts it.
    if (arg & D3DTA_COMPLEMENT) v = "(ivec4(255) - " + v + ")";
    if (arg & D3DTA_ALPHAREPLICATE) v = v + ".aaaa";
    return v;
}

// Operation `op` on ivec4 expressions a and b; `current` for operations not known.
std::string Operation(uint8_t op, const std::string& a, const std::string& b) {
    switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    // The last argument is twice the gain, since Modulate divides by 510: 2 is a plain product, 4
    // doubles it and 8 quadruples it.
    case D3DTOP_MODULATE: return "Modulate(" + a + ", " + b + ", 2)";
    case D3DTOP_MODULATE2X: return "Modulate(" + a + ", " + b + ", 4)";
    case D3DTOP_MODULATE4X: return "Modulate(" + a + ", " + b + ", 8)";
    case D3DTOP_ADD: return "Saturate(" + a + " + " + b + ")";
    case D3DTOP_ADDSIGNED: return "AddSigned(" + a + ", " + b + ")";
    case D3DTOP_ADDSIGNED2X: return "Saturate(2 * (" + a + " + " + b + ") - 255)";
    case D3DTOP_SUBTRACT: return "Saturate(" + a + " - " + b + ")";
    // This is a + b - a * b on the 0 to 255 scale: 200 and 100 give 300 - 78 = 222.
    case D3DTOP_ADDSMOOTH: return "Saturate(" + a + " + " + b + " - Modulate(" + a + ", " + b + ", 2))";
    default: return "current";
    }
}

// The condition for keeping a pixel; FragmentShaderSource negates it to discard.
std::string Comparison(uint8_t func) {
    switch (func) {
    case D3DCMP_NEVER: return "false";
    case D3DCMP_LESS: return "alpha < uAlphaRef";
    case D3DCMP_EQUAL: return "alpha == uAlphaRef";
    case D3DCMP_LESSEQUAL: return "alpha <= uAlphaRef";
    case D3DCMP_GREATER: return "alpha > uAlphaRef";
    case D3DCMP_NOTEQUAL: return "alpha != uAlphaRef";
    case D3DCMP_GREATEREQUAL: return "alpha >= uAlphaRef";
    default: return "true";
    }
}

}  // namespace

std::string VertexShaderSource(const ProgramKey& key) {
    std::string s = "#version 330 core\n";
    s += key.preTransformed ? "layout(location = 0) in vec4 aPosition;\n" : "layout(location = 0) in vec3 aPosition;\n";
    s += "uniform mat4 uTransform;\nuniform vec2 uScreen;\nuniform vec4 uMap;\n";
    if (key.hasDiffuse) s += "layout(location = 1) in vec4 aDiffuse;\n" + Interpolation(key) + "out vec4 vDiffuse;\n";
    if (key.hasSpecular) s += "layout(location = 2) in vec4 aSpecular;\n" + Interpolation(key) + "out vec4 vSpecular;\n";
    for (uint32_t k = 0; k < key.texCoordSets; ++k) {
        const std::string n = Num(k);
        s += "layout(location = " + Num(kTexCoordLocation + k) + ") in " + (key.texComponents[k] == 1 ? "float" : "vec2") +
             " aTex" + n + ";\nout vec2 vTex" + n + ";\n";
    }
    s += "void main() {\n";
    // Screen positions snap to 1/256 pixel, ties to even, as the reference device
    // snaps them; the driver then receives them exactly (see renderer.cpp).
    if (key.preTransformed) {
        // The fourth input is 1/w. Multiplying the position by w cancels GL's divide, so the
        // screen position survives while varyings are interpolated with perspective. Depth is
        // fixed at 0, so these vertices are not clipped in z. An x of 10.501 snaps to 2688 / 256 =
        // 10.5.
        s += "    vec2 device = roundEven(aPosition.xy * 256.0) / 256.0;\n"
             "    float w = 1.0 / aPosition.w;\n"
             "    gl_Position = vec4(((device + 0.5) * uScreen - 1.0) * w, 0.0, w);\n";
    } else {
        // uTransform is world x view x projection; uMap the viewport's x scale and
        // offset and y scale and offset (pixel centres at integers).
        s += "    vec4 clip = uTransform * vec4(aPosition, 1.0);\n"
             "    float z = 2.0 * clip.z - clip.w;\n"
             "    if (clip.w > 0.0) {\n"
             "        vec2 screen = uMap.yw + uMap.xz * (clip.xy / clip.w);\n"
             "        vec2 device = roundEven(screen * 256.0) / 256.0;\n"
             "        gl_Position = vec4(((device + 0.5) * uScreen - 1.0) * clip.w, z, clip.w);\n"
             "    } else {\n"
             "        vec2 window = clip.xy * uMap.xz + clip.w * (uMap.yw + 0.5);\n"
             "        gl_Position = vec4(window * uScreen - clip.w, z, clip.w);\n"
             "    }\n";
    }
    if (key.hasDiffuse) s += "    vDiffuse = aDiffuse;\n";
    if (key.hasSpecular) s += "    vSpecular = aSpecular;\n";
    for (uint32_t k = 0; k < key.texCoordSets; ++k) {
        const std::string n = Num(k);
        // A single coordinate is widened with 0, so the fragment shader can treat each set as a
        // vec2.
        s += key.texComponents[k] == 1 ? "    vTex" + n + " = vec2(aTex" + n + ", 0.0);\n"
                                       : "    vTex" + n + " = aTex" + n + ";\n";
    }
    s += "}\n";
    return s;
}

std::string FragmentShaderSource(const ProgramKey& key) {
    std::string s = "#version 330 core\n";
    if (key.hasDiffuse) s += Interpolation(key) + "in vec4 vDiffuse;\n";
    if (key.hasSpecular) s += Interpolation(key) + "in vec4 vSpecular;\n";
    for (uint32_t k = 0; k < key.texCoordSets; ++k) s += "in vec2 vTex" + Num(k) + ";\n";
    s += "uniform vec4 uFactor;\nuniform int uAlphaRef;\nuniform vec4 uScissor;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (key.stages[i].readsTexture && key.stages[i].textureBound) s += "uniform sampler2D uTexture" + Num(i) + ";\n";
    // Modulate rounds to nearest: 128 by 128 at scale 2 is (32768 + 255) / 510 = 64. AddSigned
    // computes a + b - 127.5 through its double, which is odd, so a half is always left over and
    // non-negative results round up: 200 and 100 give 345, then 346 / 2 = 173. Negative results
    // clamp to 0.
    s += "out vec4 oColour;\n"
         "ivec4 Channels(vec4 c) { return ivec4(clamp(floor(c * 255.0 + 0.5), 0.0, 255.0)); }\n"
         "ivec4 Saturate(ivec4 c) { return clamp(c, 0, 255); }\n"
         "ivec4 Modulate(ivec4 a, ivec4 b, int scale) { return Saturate((a * b * scale + 255) / 510); }\n"
         "ivec4 AddSigned(ivec4 a, ivec4 b) {\n"
         "    ivec4 twice = 2 * (a + b) - 255;\n"
         "    ivec4 r;\n"
         "    for (int i = 0; i < 4; ++i) r[i] = twice[i] >= 0 ? (twice[i] + 1) / 2 : -((-twice[i]) / 2);\n"
         "    return Saturate(r);\n"
         "}\n"
         "void main() {\n";
    // The viewport rectangle, per pixel; GL's own scissor is set too, but Mesa's
    // software driver lets multisampled draws reach one pixel past its top and left.
    if (key.scissored) {
        s += "    vec2 pixel = floor(gl_FragCoord.xy);\n"
             "    if (any(lessThan(pixel, uScissor.xy)) || any(greaterThanEqual(pixel, uScissor.zw))) discard;\n";
    }
    // Vertices without colours count as opaque white diffuse and zero specular.
    s += key.hasDiffuse ? "    ivec4 diffuse = Channels(vDiffuse);\n" : "    ivec4 diffuse = ivec4(255);\n";
    s += key.hasSpecular ? "    ivec4 specular = Channels(vSpecular);\n" : "    ivec4 specular = ivec4(0);\n";
    s += "    ivec4 factor = ivec4(uFactor);\n"
         "    ivec4 current = diffuse;\n"
         "    ivec4 temp = ivec4(0);\n"
         "    ivec4 result;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        const StageKey& st = key.stages[i];
        const std::string n = Num(i);
        if (st.readsTexture) {
            if (!st.textureBound) {
                // A stage that reads a texture with none bound gets opaque white.
                s += "    ivec4 texel" + n + " = ivec4(255);\n";
            } else {
                const std::string uv = st.texCoordSet < key.texCoordSets ? "vTex" + Num(st.texCoordSet) : "vec2(0.0)";
                s += "    ivec4 texel" + n + " = Channels(texture(uTexture" + n + ", " + uv + "));\n";
            }
        } else {
            s += "    ivec4 texel" + n + " = ivec4(255);\n";
        }
        s += "    result.rgb = " + Operation(st.colourOp, Argument(st.colourArg1, i), Argument(st.colourArg2, i)) +
             ".rgb;\n";
        // A disabled alpha operation hands on the alpha of current, even when the stage's result
        // goes to temp.
        if (st.alphaOp == D3DTOP_DISABLE) {
            s += "    result.a = current.a;\n";
        } else {
            s += "    result.a = " + Operation(st.alphaOp, Argument(st.alphaArg1, i), Argument(st.alphaArg2, i)) +
                 ".a;\n";
        }
        // A stage writing temp leaves current as it was for the next stage. Only current reaches
        // the output, so a last result left in temp is not seen.
        s += st.toTemp ? "    temp = result;\n" : "    current = result;\n";
    }
    // Tests the 8-bit alpha after the last stage, before the colour is reduced.
    if (key.alphaFunc != D3DCMP_ALWAYS) {
        s += "    int alpha = current.a;\n"
             "    if (!(" + Comparison(key.alphaFunc) + ")) discard;\n";
    }
    // The colour in the target's precision, as the reference device stores it:
    // 16-bit channels round to nearest, or with the ordered 4x4 dither of the pixel.
    if (key.targetBits == kTarget888) {
        s += "    oColour = vec4(current) / 255.0;\n}\n";
    } else {
        s += std::string("    vec3 top = ") + (key.targetBits == kTarget565 ? "vec3(31.0, 63.0, 31.0)" : "vec3(31.0)") +
             ";\n    ivec3 steps = ivec3(top);\n";
        // Adds a threshold of (2t + 1) / 32 before rounding down, with t from 0 to 15 by pixel
        // position. For 128 in 5 bits the exact value is 15.56: t = 0 gives 15, t = 7 and above
        // give 16, so 9 pixels of 16 take the higher step. 0 and 255 come out the same at each t.
        if (key.dither) {
            s += "    const int bayer[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);\n"
                 "    ivec2 p = ivec2(gl_FragCoord.xy) & 3;\n"
                 "    int t = bayer[p.y * 4 + p.x];\n"
                 "    ivec3 reduced = (current.rgb * steps * 32 + (2 * t + 1) * 255) / (255 * 32);\n";
        } else {
            s += "    ivec3 reduced = (current.rgb * steps * 2 + 255) / 510;\n";
        }
        // Dividing by the top step gives a value the target can hold exactly, so the driver's own
        // conversion does not shift it.
        s += "    oColour = vec4(vec3(reduced) / top, 1.0);\n}\n";
    }
    return s;
}

}  // namespace platform::d3d8::gl
