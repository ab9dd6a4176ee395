#include "platform/d3d8/gpu/program_generator.h"

#include <vector>

#include "platform/d3d8/core/pixel_formats.h"

namespace platform::d3d8::gpu {
namespace {

std::string Num(uint32_t v) { return std::to_string(v); }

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
    if (arg & D3DTA_COMPLEMENT) v = "(ivec4(255) - " + v + ")";
    if (arg & D3DTA_ALPHAREPLICATE) v = v + ".aaaa";
    return v;
}

// Operation `op` on ivec4 expressions a and b; `current` for operations not known.
std::string Operation(uint8_t op, const std::string& a, const std::string& b) {
    switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return "Modulate(" + a + ", " + b + ", 2)";
    case D3DTOP_MODULATE2X: return "Modulate(" + a + ", " + b + ", 4)";
    case D3DTOP_MODULATE4X: return "Modulate(" + a + ", " + b + ", 8)";
    case D3DTOP_ADD: return "Saturate(" + a + " + " + b + ")";
    case D3DTOP_ADDSIGNED: return "AddSigned(" + a + ", " + b + ")";
    case D3DTOP_ADDSIGNED2X: return "Saturate(2 * (" + a + " + " + b + ") - 255)";
    case D3DTOP_SUBTRACT: return "Saturate(" + a + " - " + b + ")";
    case D3DTOP_ADDSMOOTH: return "Saturate(" + a + " + " + b + " - Modulate(" + a + ", " + b + ", 2))";
    default: return "current";
    }
}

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

// Pre-transformed vertices reach the driver with w = 1, so their positions are not
// divided; their smooth attributes go scaled by rhw with rhw beside them, which the
// driver interpolates linearly on the screen (perspective-correct interpolation with
// w = 1 everywhere is linear), and the fragment program divides: the
// perspective-correct value, as the reference device interpolates it. Where the
// interpolated rhw is not positive (a centre beyond the horizon of a perspective
// triangle, outside it) there is no meaningful value, and the reference device takes
// the screen-linear one: the programs pass that too. The varyings are declared
// smooth, not noperspective: Mesa's software driver interpolates noperspective
// varyings wrongly on triangles its clipper cuts.
bool DividesAttributes(const ProgramKey& key) { return key.preTransformed; }

struct VaryingDecl {
    std::string qualifiers;   // "flat " or ""
    std::string declaration;  // type and name
};

// The varyings of a program, the same list in both stages; a varying's location is
// its index.
std::vector<VaryingDecl> VaryingsOf(const ProgramKey& key) {
    std::vector<VaryingDecl> v;
    const std::string colour = key.flat ? "flat " : "";
    if (key.hasDiffuse) v.push_back({colour, "vec4 vDiffuse"});
    if (key.hasSpecular) v.push_back({colour, "vec4 vSpecular"});
    for (uint32_t k = 0; k < key.texCoordSets; ++k)
        if (SamplesWithSet(key, k)) v.push_back({"", "vec2 vTex" + Num(k)});
    if (DividesAttributes(key)) {
        v.push_back({"", "float vRhw"});
        if (key.hasDiffuse && !key.flat) v.push_back({"", "vec4 vDiffuseLinear"});
        if (key.hasSpecular && !key.flat) v.push_back({"", "vec4 vSpecularLinear"});
        for (uint32_t k = 0; k < key.texCoordSets; ++k)
            if (SamplesWithSet(key, k)) v.push_back({"", "vec2 vTex" + Num(k) + "Linear"});
    }
    return v;
}

// Declares the varyings: `direction` is "in" or "out".
std::string Varyings(const ProgramKey& key, const ShaderDialect& dialect, const std::string& direction) {
    std::string s;
    const std::vector<VaryingDecl> all = VaryingsOf(key);
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string at = dialect.varyingLocations ? "layout(location = " + Num(uint32_t(i)) + ") " : "";
        s += at + all[i].qualifiers + direction + " " + all[i].declaration + ";\n";
    }
    return s;
}

// The uniforms, the same block in both stages.
std::string Uniforms(const ShaderDialect& dialect) {
    static const char* const kMembers[] = {"mat4 uTransform", "vec4 uMap",   "vec4 uFactor",
                                           "vec4 uScissor",   "vec2 uScreen", "int uAlphaRef"};
    std::string s;
    if (dialect.pushConstants) {
        s += "layout(push_constant, std430) uniform Draw {\n";
        for (const char* m : kMembers) s += std::string("    ") + m + ";\n";
        return s + "};\n";
    }
    for (const char* m : kMembers) s += std::string("uniform ") + m + ";\n";
    return s;
}

std::string Sampler(const ShaderDialect& dialect, uint32_t stage) {
    const std::string at = dialect.samplerBindings
                               ? "layout(set = " + Num(dialect.samplerSet) + ", binding = " + Num(stage) + ") "
                               : "";
    return at + "uniform sampler2D uTexture" + Num(stage) + ";\n";
}

// The reference device's dither thresholds, as a GLSL array.
std::string BayerArray() {
    std::string s = "    const int bayer[16] = int[16](";
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) s += Num(kBayer[y][x]) + (y == 3 && x == 3 ? ");\n" : ", ");
    return s;
}

}  // namespace

bool SamplesWithSet(const ProgramKey& key, uint32_t set) {
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        const StageKey& st = key.stages[i];
        if (st.readsTexture && st.textureBound && st.texCoordSet == set) return true;
    }
    return false;
}

std::string VertexProgram(const ProgramKey& key, const ShaderDialect& dialect) {
    std::string s = dialect.version + "\n";
    s += "layout(location = " + Num(kPositionLocation) + ") in " + (key.preTransformed ? "vec4" : "vec3") +
         " aPosition;\n";
    s += Uniforms(dialect);
    if (key.hasDiffuse) s += "layout(location = " + Num(kDiffuseLocation) + ") in vec4 aDiffuse;\n";
    if (key.hasSpecular) s += "layout(location = " + Num(kSpecularLocation) + ") in vec4 aSpecular;\n";
    for (uint32_t k = 0; k < key.texCoordSets; ++k) {
        if (!SamplesWithSet(key, k)) continue;
        s += "layout(location = " + Num(kTexCoordLocation + k) + ") in " +
             (key.texComponents[k] == 1 ? "float" : "vec2") + " aTex" + Num(k) + ";\n";
    }
    s += Varyings(key, dialect, "out");
    s += "void main() {\n";
    if (key.preTransformed) {
        // z is 0 (the reference device does not clip screen positions in depth).
        s += "    float w = 1.0 / aPosition.w;\n"
             "    bool usable = aPosition.w > 0.0 && !any(isinf(aPosition)) && !any(isnan(aPosition)) && !isinf(w);\n"
             "    gl_Position = usable ? vec4((aPosition.xy + 0.5) * uScreen - 1.0, 0.0, 1.0)\n"
             "                         : vec4(0.0, 0.0, 0.0, 1.0);\n"
             "    gl_ClipDistance[0] = usable ? 1.0 : -1.0e30;\n"
             "    float rhw = usable ? aPosition.w : 0.0;\n"
             "    vRhw = rhw;\n";
    } else {
        // The driver clips to 0 <= z <= w as D3D does, and divides. A vertex whose
        // clip position is not finite (a NaN or infinite input, or a transform that
        // makes one) drops its triangles, as on the reference device.
        s += "    vec4 clip = uTransform * vec4(aPosition, 1.0);\n"
             "    bool usable = !any(isinf(clip)) && !any(isnan(clip));\n"
             "    vec2 window = clip.xy * uMap.xz + clip.w * (uMap.yw + 0.5);\n";
        s += dialect.depthZeroToOne ? "    float z = clip.z;\n" : "    float z = 2.0 * clip.z - clip.w;\n";
        s += "    gl_Position = usable ? vec4(window * uScreen - clip.w, z, clip.w) : vec4(0.0, 0.0, 0.0, 1.0);\n"
             "    gl_ClipDistance[0] = usable ? 1.0 : -1.0e30;\n";
    }
    const bool divides = DividesAttributes(key);
    const std::string scale = divides ? " * rhw" : "";
    const std::string colourScale = key.flat ? "" : scale;
    const bool linearColours = divides && !key.flat;
    if (key.hasDiffuse) {
        s += "    vDiffuse = aDiffuse" + colourScale + ";\n";
        if (linearColours) s += "    vDiffuseLinear = aDiffuse;\n";
    }
    if (key.hasSpecular) {
        s += "    vSpecular = aSpecular" + colourScale + ";\n";
        if (linearColours) s += "    vSpecularLinear = aSpecular;\n";
    }
    for (uint32_t k = 0; k < key.texCoordSets; ++k) {
        if (!SamplesWithSet(key, k)) continue;
        const std::string n = Num(k);
        const std::string uv = key.texComponents[k] == 1 ? "vec2(aTex" + n + ", 0.0)" : "aTex" + n;
        s += "    vTex" + n + " = " + uv + scale + ";\n";
        if (divides) s += "    vTex" + n + "Linear = " + uv + ";\n";
    }
    s += "}\n";
    return s;
}

std::string FragmentProgram(const ProgramKey& key, const ShaderDialect& dialect) {
    std::string s = dialect.version + "\n";
    s += Varyings(key, dialect, "in");
    s += Uniforms(dialect);
    for (uint32_t i = 0; i < key.stageCount; ++i)
        if (key.stages[i].readsTexture && key.stages[i].textureBound) s += Sampler(dialect, i);
    s += "layout(location = 0) out vec4 oColour;\n"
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
    // The viewport rectangle, per pixel; the device's own scissor is set too, but
    // Mesa's software driver lets multisampled draws reach one pixel past its top and left.
    if (key.scissored) {
        s += "    vec2 pixel = floor(gl_FragCoord.xy);\n"
             "    if (any(lessThan(pixel, uScissor.xy)) || any(greaterThanEqual(pixel, uScissor.zw))) discard;\n";
    }
    // The value of varying `name` at the pixel centre.
    const bool divides = DividesAttributes(key);
    auto value = [&](const std::string& name, bool flat) {
        if (!divides || flat) return name;
        return "(vRhw > 0.0 ? " + name + " / vRhw : " + name + "Linear)";
    };
    s += key.hasDiffuse ? "    ivec4 diffuse = Channels(" + value("vDiffuse", key.flat) + ");\n"
                        : "    ivec4 diffuse = ivec4(255);\n";
    s += key.hasSpecular ? "    ivec4 specular = Channels(" + value("vSpecular", key.flat) + ");\n"
                         : "    ivec4 specular = ivec4(0);\n";
    for (uint32_t k = 0; k < key.texCoordSets; ++k)
        if (SamplesWithSet(key, k)) s += "    vec2 tex" + Num(k) + " = " + value("vTex" + Num(k), false) + ";\n";
    s += "    ivec4 factor = ivec4(uFactor);\n"
         "    ivec4 current = diffuse;\n"
         "    ivec4 temp = ivec4(0);\n"
         "    ivec4 result;\n";
    for (uint32_t i = 0; i < key.stageCount; ++i) {
        const StageKey& st = key.stages[i];
        const std::string n = Num(i);
        if (st.readsTexture && st.textureBound) {
            const std::string uv = st.texCoordSet < key.texCoordSets ? "tex" + Num(st.texCoordSet) : "vec2(0.0)";
            s += "    ivec4 texel" + n + " = Channels(texture(uTexture" + n + ", " + uv + "));\n";
        } else {
            s += "    ivec4 texel" + n + " = ivec4(255);\n";
        }
        s += "    result.rgb = " + Operation(st.colourOp, Argument(st.colourArg1, i), Argument(st.colourArg2, i)) +
             ".rgb;\n";
        if (st.alphaOp == D3DTOP_DISABLE) {
            s += "    result.a = current.a;\n";
        } else {
            s += "    result.a = " + Operation(st.alphaOp, Argument(st.alphaArg1, i), Argument(st.alphaArg2, i)) +
                 ".a;\n";
        }
        s += st.toTemp ? "    temp = result;\n" : "    current = result;\n";
    }
    if (key.alphaFunc != D3DCMP_ALWAYS) {
        s += "    int alpha = current.a;\n"
             "    if (!(" + Comparison(key.alphaFunc) + ")) discard;\n";
    }
    if (key.targetBits == kTarget888 || key.blended) {
        s += "    oColour = vec4(current) / 255.0;\n}\n";
        return s;
    }
    s += std::string("    vec3 top = ") + (key.targetBits == kTarget565 ? "vec3(31.0, 63.0, 31.0)" : "vec3(31.0)") +
         ";\n    ivec3 steps = ivec3(top);\n";
    if (key.dither) {
        s += BayerArray() +
             "    ivec2 p = ivec2(gl_FragCoord.xy) & 3;\n"
             "    int t = bayer[p.y * 4 + p.x];\n"
             "    ivec3 reduced = (current.rgb * steps * 32 + (2 * t + 1) * 255) / (255 * 32);\n";
    } else {
        s += "    ivec3 reduced = (current.rgb * steps * 2 + 255) / 510;\n";
    }
    s += "    oColour = vec4(vec3(reduced) / top, float(current.a) / 255.0);\n}\n";
    return s;
}

}  // namespace platform::d3d8::gpu
