// The adapters the Direct3D object lists: one per rendering device and API the
// system offers, on each monitor of the display. The Vulkan devices come first, in
// the loader's order, then the OpenGL drivers, one per EGL device in EGL's order
// (gl/driver.h); the same GPU reached through both APIs is two adapters. With no usable driver at all there is one
// adapter per monitor with the reference device alone.
//
// Adapter ordinal = monitor * (devices per monitor) + device, so with one monitor the
// adapters are the devices in order. Every adapter offers REF; an adapter with a
// rendering device also offers HAL on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

enum class DeviceApi { None, Vulkan, OpenGL };

struct AdapterPlace {
    UINT monitor = 0;
    DeviceApi api = DeviceApi::None;  // None: no rendering device, REF alone
    uint32_t device = 0;  // the device's index within its API
};

// The number of adapters on the current display: its monitors times the rendering
// devices (at least one place per monitor).
UINT AdapterCount();
// Where `adapter` is; false for an ordinal past the last adapter.
bool PlaceOf(UINT adapter, AdapterPlace* place);

// The adapter's identifier: Description names device and API ("llvmpipe (LLVM
// 15.0.6, 256 bits), Vulkan 1.3"), Driver and DriverVersion the driver's; without a
// rendering device, "Tessary adapter N: " and the monitor's name.
void DescribeAdapter(UINT adapter, const AdapterPlace& place, const std::string& monitorName,
                     D3DADAPTER_IDENTIFIER8* identifier);

// The first "a.b" or "a.b.c" run of digits in `text` as (a, b, c); false when there is none.
bool ParseVersion(const std::string& text, uint32_t version[3]);

}  // namespace platform::d3d8
