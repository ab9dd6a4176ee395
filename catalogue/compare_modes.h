// Sort order of display modes in the catalogue.
#pragma once

#include "platform/d3d8/d3d8.h"

// Larger format code first (signed), then smaller width, then smaller height.
// Refresh rate is not compared. -1 when a sorts first, 1 when b does, 0 when equal.
int CompareModes(const D3DDISPLAYMODE* a, const D3DDISPLAYMODE* b);
