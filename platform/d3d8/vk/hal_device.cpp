// The Vulkan device's answers and its creation.
#include "platform/d3d8/vk/hal_device.h"

#include <algorithm>

#include "platform/d3d8/core/create_device.h"
#include "platform/d3d8/core/fixed_function_caps.h"
#include "platform/d3d8/gpu/target_formats.h"
#include "platform/d3d8/inspect.h"
#include "platform/d3d8/vk/driver.h"
#include "platform/d3d8/vk/vk_backend.h"

namespace platform::d3d8::vk {
namespace {

// Null when the device's backend is of another type or is itself null, since dynamic_cast passes
// null through. The functions below that take an IDirect3DDevice8 to inspect rest on this test.
VkBackend* VulkanBackend(IDirect3DDevice8* device) { return dynamic_cast<VkBackend*>(BackendOf(device)); }

}  // namespace

uint32_t DeviceCount() { return uint32_t(Devices().size()); }

std::string UnavailableReason() { return DevicesUnavailableReason(); }

// A number past the last device yields a default DeviceIdentity, with empty names and zero ids,
// rather than an error. A caller that must tell the two apart compares with DeviceCount() first.
DeviceIdentity Identity(uint32_t device) {
    DeviceIdentity identity;
    if (device >= DeviceCount()) return identity;
    const DeviceFacts& facts = Devices()[device];
    identity.name = facts.name;
    identity.apiName = facts.ApiName();
    identity.driverName = facts.driverName;
    identity.driverInfo = facts.driverInfo;
    identity.driverVersion = facts.driverVersion;
    identity.vendorId = facts.vendorId;
    identity.deviceId = facts.deviceId;
    // The public header spells this length as 16 because it names no Vulkan type. The copy below
    // writes VK_UUID_SIZE bytes, so the two must agree.
    static_assert(sizeof identity.uuid == VK_UUID_SIZE);
    std::copy(std::begin(facts.uuid), std::end(facts.uuid), identity.uuid);
    identity.standardSampleLocations = facts.standardSampleLocations;
    identity.sampleLocationsExtension = facts.sampleLocationsExtension;
    identity.customBorderColours = facts.customBorderColours;
    identity.subPixelPrecisionBits = facts.subPixelPrecisionBits;
    identity.subTexelPrecisionBits = facts.subTexelPrecisionBits;
    identity.mipmapPrecisionBits = facts.mipmapPrecisionBits;
    return identity;
}

// Leaves caps untouched when the number is out of range. Otherwise the DeviceFacts argument
// selects the overload further down, which fills it.
void GetCaps(uint32_t device, UINT adapter, D3DCAPS8* caps) {
    if (device < DeviceCount()) GetCaps(Devices()[device], adapter, caps);
}

// The range test must stay on the left, because the index on the right is unchecked.
bool IsBackBufferFormat(uint32_t device, D3DFORMAT format) {
    return device < DeviceCount() && Devices()[device].Target(format) != nullptr;
}

// D3D numbers its multisample types by sample count, so the cast is enough:
// D3DMULTISAMPLE_4_SAMPLES asks for 4. NONE asks for 0.
bool IsMultiSampleType(uint32_t device, D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
    return device < DeviceCount() &&
           Devices()[device].OffersSamples(format, type == D3DMULTISAMPLE_NONE ? 0 : uint32_t(type));
}

void GetCaps(const DeviceFacts& facts, UINT adapter, D3DCAPS8* caps) {
    // The device draws the core's fixed-function subset (the same stages, blending,
    // addressing and filters as every device) and differs where the driver does the work.
    FixedFunctionCaps(adapter, caps);
    // From here on the core's answers are overwritten or extended, so FixedFunctionCaps has to run
    // first. DevCaps is or-ed to keep the bits it set.
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    const DWORD side = DWORD(facts.maxImageSide);
    caps->MaxTextureWidth = side;
    caps->MaxTextureHeight = side;
    // A texture may be one texel high, so the ratio can reach the side itself: 16384 by 1 has a
    // ratio of 16384.
    caps->MaxTextureAspectRatio = side;
    // Nothing is claimed about how far outside the viewport the driver draws unclipped:
    // the guard band stays 0.
}

bool IsTextureFormat(D3DFORMAT format) { return gpu::IsStoredTextureFormat(format); }

HRESULT CreateDevice(uint32_t device, IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, WindowServices& services, IDirect3DDevice8** created,
                     Refusal* refusal) {
    // Cleared before the first exit, so the refusals below leave the caller with null and not a
    // stale pointer.
    if (created) *created = nullptr;
    const std::vector<DeviceFacts>& devices = Devices();
    if (device >= devices.size()) return D3DERR_NOTAVAILABLE;
    // The backend's reason stays in this local, and the caller sees D3DERR_NOTAVAILABLE.
    // CreateBackend is the entry that hands the reason out.
    std::string error;
    std::unique_ptr<VkBackend> backend = VkBackend::Create(devices[device], &error);
    if (!backend) return D3DERR_NOTAVAILABLE;
    return CreateDeviceWithBackend(std::move(backend), direct3d, adapter, focusWindow, behaviorFlags, params,
                                   services, created, refusal);
}

// The range failure writes through why without a test, so it must point to a string.
std::unique_ptr<Backend> CreateBackend(uint32_t device, std::string* why) {
    if (device >= DeviceCount()) {
        *why = "no usable Vulkan device: " + UnavailableReason();
        return nullptr;
    }
    return VkBackend::Create(Devices()[device], why);
}

bool IsVulkanDevice(IDirect3DDevice8* device) { return VulkanBackend(device) != nullptr; }

bool LoseDevice(IDirect3DDevice8* device) {
    VkBackend* backend = VulkanBackend(device);
    if (!backend) return false;
    backend->LoseDevice();
    return true;
}

// A device that is not on Vulkan also gives 0, the same as one without pipelines yet;
// IsVulkanDevice tells them apart.
size_t PipelineCount(IDirect3DDevice8* device) {
    VkBackend* backend = VulkanBackend(device);
    return backend ? backend->PipelineCount() : 0;
}

}  // namespace platform::d3d8::vk
