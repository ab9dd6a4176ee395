// Entry points of the Vulkan device: the device core over one of the system's Vulkan
// devices (vk_backend.h). The Direct3D object offers a hardware device on each of
// the DeviceCount() usable devices (driver.h), and none while there is none. This
// header names no Vulkan type, so the rest of the platform layer needs no Vulkan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d8/backend.h"
#include "platform/d3d8/core/refusal.h"
#include "platform/d3d8/core/window_services.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8::vk {

// What names a Vulkan device, and what its driver claims about where it samples.
struct DeviceIdentity {
    std::string name;        // "llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string apiName;     // "Vulkan 1.3"
    std::string driverName;  // "llvmpipe", where the driver says
    std::string driverInfo;  // "Mesa 22.3.6 (LLVM 15.0.6)", where the driver says
    uint32_t driverVersion = 0;  // as the driver encodes it
    uint32_t vendorId = 0, deviceId = 0;
    uint8_t uuid[16] = {};  // the pipeline-cache identity of device and driver
    bool standardSampleLocations = false;
    bool sampleLocationsExtension = false;
    bool customBorderColours = false;  // any D3DTSS_BORDERCOLOR, not only Vulkan's three
    uint32_t subPixelPrecisionBits = 0, subTexelPrecisionBits = 0, mipmapPrecisionBits = 0;
};

// The number of usable Vulkan devices; 0 when Vulkan is unusable or switched off.
uint32_t DeviceCount();
// Why there is none; empty while there is one.
std::string UnavailableReason();
DeviceIdentity Identity(uint32_t device);

// The capabilities the device on `device` reports: the emulated fixed-function
// subset of the reference device, hardware transform and lighting, renders
// windowed, and the driver's own limits (texture size).
void GetCaps(uint32_t device, UINT adapter, D3DCAPS8* caps);
// The back-buffer formats and sample counts the device renders; false for a device
// past DeviceCount().
bool IsBackBufferFormat(uint32_t device, D3DFORMAT format);
bool IsMultiSampleType(uint32_t device, D3DFORMAT format, D3DMULTISAMPLE_TYPE type);
// The texture formats the device stores (those of the reference device).
bool IsTextureFormat(D3DFORMAT format);

// Creates a device on Vulkan device `device` with `services`. D3DERR_NOTAVAILABLE
// when there is no such device or no logical device comes up; otherwise as any
// device of the core.
HRESULT CreateDevice(uint32_t device, IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, WindowServices& services, IDirect3DDevice8** created,
                     Refusal* refusal = nullptr);

// A backend on Vulkan device `device` (for the device core's own tests), or null with
// the reason in `why`.
std::unique_ptr<Backend> CreateBackend(uint32_t device, std::string* why);

// True when `device` is a device of the core over a Vulkan device.
bool IsVulkanDevice(IDirect3DDevice8* device);
// Makes the device behave as one the driver has lost (VK_ERROR_DEVICE_LOST), for
// tests of the lost-device path; false when `device` is not a Vulkan device.
bool LoseDevice(IDirect3DDevice8* device);
// The number of pipelines the device has made (one per state combination drawn).
size_t PipelineCount(IDirect3DDevice8* device);

}  // namespace platform::d3d8::vk
