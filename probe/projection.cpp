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
    // The projection spans exactly the viewport's pixels, so one unit stays one pixel
    // when a size is odd (cx + hw would leave the odd pixel out and stretch every
    // tile by W / (W - 1)). `top` is the smaller y bound: y grows downward.
    const int32_t left = cx - frame.hw;
    const int32_t top = cy - frame.hh;
    BuildOrthoOffCenter(&m, static_cast<float>(left), static_cast<float>(left + frame.width),
                        static_cast<float>(top + frame.height), static_cast<float>(top), 0.0f, 1.0f);
    device->SetTransform(D3DTS_PROJECTION, &m);
}
