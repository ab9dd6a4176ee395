// Inspection of a reference device, for tests and tools: the resolved back buffer as
// a picture (what Present would show), the raw samples of one pixel, the switches
// of the fast path's shortcuts, and where the time of its drawing went. The same
// reads for a device of any backend are in platform/d3d8/inspect.h.
//
// Each call takes the device interface and fails with D3DERR_INVALIDCALL when it is
// not a reference device or the pixel lies outside the back buffer.
#pragma once

#include <cstdint>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/ref/draw_times.h"
#include "platform/d3d8/ref/shortcuts.h"
#include "platform/display/display.h"

namespace platform::d3d8::ref {

using platform::d3d8::PixelSamples;

// True when `device` is a reference device.
bool IsReferenceDevice(IDirect3DDevice8* device);

// The resolved back buffer, 0x00RRGGBB pixels.
HRESULT ReadBackBuffer(IDirect3DDevice8* device, display::Image* image);

HRESULT ReadPixelSamples(IDirect3DDevice8* device, uint32_t x, uint32_t y, PixelSamples* samples);

// The shortcuts the device's fast path takes from its next draw on (a device starts
// with all of them); what is queued is drawn first.
HRESULT SetShortcuts(IDirect3DDevice8* device, const Shortcuts& shortcuts);
// The fast path's times since the device was made (draw_times.h), as they stand:
// what is still queued is not drawn for it.
HRESULT ReadDrawTimes(IDirect3DDevice8* device, DrawTimes* times);

}  // namespace platform::d3d8::ref
