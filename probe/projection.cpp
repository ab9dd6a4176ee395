// Projection matrices: the orthographic off-centre projection and the tile placement.
#include "probe/projection.h"

D3DMATRIX* BuildOrthoOffCenter(D3DMATRIX* out, float left, float right, float bottom, float top, float zNear,
                               float zFar) {
    const float a = 1.0f / (right - left);
    const float c = 1.0f / (top - bottom);
    const float e = 1.0f / (zFar - zNear);
    *out = D3DMATRIX{};
    out->_11 = 2.0f * a;
    out->_22 = 2.0f * c;
    out->_33 = e;
    out->_41 = -(left + right) * a;
    out->_42 = -(top + bottom) * c;
    out->_43 = -zNear * e;
    out->_44 = 1.0f;
    return out;
}

void SetTileProjection(IDirect3DDevice8* device, const TileFrame& frame, int32_t cx, int32_t cy) {
    D3DMATRIX m;
    // `top` is the smaller y bound: y grows downward on the screen.
    BuildOrthoOffCenter(&m, static_cast<float>(cx - frame.hw), static_cast<float>(cx + frame.hw),
                        static_cast<float>(cy + frame.hh), static_cast<float>(cy - frame.hh), 0.0f, 1.0f);
    device->SetTransform(D3DTS_PROJECTION, &m);
}
