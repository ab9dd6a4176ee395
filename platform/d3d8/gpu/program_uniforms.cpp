#include "platform/d3d8/gpu/program_uniforms.h"

namespace platform::d3d8::gpu {

uint32_t ViewportSide(uint32_t width, uint32_t height) {
    uint32_t side = 1;
    while (side < width || side < height) side *= 2;
    return side;
}

ProgramUniforms UniformsFor(const DecodedDraw& d, uint32_t width, uint32_t height) {
    ProgramUniforms u;
    const uint32_t side = ViewportSide(width, height);
    u.screen[0] = u.screen[1] = 2.0f / float(side);
    if (!d.layout.preTransformed) {
        // The transform product rounded to float once; the programs multiply column
        // vectors, so column i is D3D's row i.
        for (size_t i = 0; i < 4; ++i)
            for (size_t j = 0; j < 4; ++j) u.transform[i * 4 + j] = float(d.transform[i][j]);
        // D3D's viewport transform: clip x = -1 is the centre of the viewport's first
        // pixel column (pixel centres at integers), clip y = +1 its top row.
        const D3DVIEWPORT8& vp = d.viewport;
        u.map[0] = float(vp.Width) / 2;
        u.map[1] = float(vp.X) + float(vp.Width) / 2;
        u.map[2] = -float(vp.Height) / 2;
        u.map[3] = float(vp.Y) + float(vp.Height) / 2;
    }
    const D3DCOLOR f = d.textureFactor;
    u.factor[0] = float((f >> 16) & 0xff);
    u.factor[1] = float((f >> 8) & 0xff);
    u.factor[2] = float(f & 0xff);
    u.factor[3] = float(f >> 24);
    u.alphaRef = int32_t(d.alphaTest.reference);
    const DrawRect& r = d.scissor;
    u.scissor[0] = float(r.left);
    u.scissor[1] = float(r.top);
    u.scissor[2] = float(r.right);
    u.scissor[3] = float(r.bottom);
    return u;
}

}  // namespace platform::d3d8::gpu
