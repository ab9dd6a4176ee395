// The projection matrix of every probe drawing routine.
#pragma once

#include "platform/d3d8/d3d8.h"

// A left-handed orthographic projection mapping x = left..right to clip x -1..+1,
// y = bottom..top to clip y -1..+1 and z = zNear..zFar to depth 0..1. Fills `out`
// completely and returns it.
D3DMATRIX* BuildOrthoOffCenter(D3DMATRIX* out, float left, float right, float bottom, float top, float zNear,
                               float zFar);

// The viewport, in whole pixels, and the half of it around which tiles are placed.
struct TileFrame {
    int32_t hw;      // floor(Width / 2)
    int32_t hh;      // floor(Height / 2)
    int32_t width;   // Width
    int32_t height;  // Height
};

// Sets the projection that puts tile point (cx, cy) at viewport pixel (hw, hh), one
// unit to one pixel at every viewport size (an odd one too), y downward.
void SetTileProjection(IDirect3DDevice8* device, const TileFrame& frame, int32_t cx, int32_t cy);
