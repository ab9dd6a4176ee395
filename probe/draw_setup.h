// Device states shared by the probe's drawing routines.
#pragma once

#include "platform/d3d8/d3d8.h"

// Sets the states every probe drawing routine relies on (no alpha test, no culling,
// clipping, no blending, no lighting, point sampling with wrapping, identity view)
// and returns the device's viewport.
D3DVIEWPORT8 CommonDrawSetUp(IDirect3DDevice8* device);

// Stage 0 passes the texture factor through, colour and alpha.
void SelectTextureFactor(IDirect3DDevice8* device);
