// The hardware device's answers and its creation.
#include "platform/d3d8/gl/hal_device.h"

#include "platform/d3d8/core/create_device.h"
#include "platform/d3d8/core/fixed_function_caps.h"
#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/formats.h"
#include "platform/d3d8/gl/gl_backend.h"
#include "platform/d3d8/inspect.h"

namespace platform::d3d8::gl {
namespace {

// Gives null when the device runs on another kind of backend; the last four functions here use
// that null to tell other devices apart.
GlBackend* HardwareBackend(IDirect3DDevice8* device) { return dynamic_cast<GlBackend*>(BackendOf(device)); }

}  // namespace

uint32_t DeviceCount() { return DriverCount(); }

void GetCaps(const DriverFacts& facts, UINT adapter, D3DCAPS8* caps) {
    // The device draws the core's fixed-function subset (the same stages, blending,
    // addressing and filters as every device) and differs where the driver does the work.
    FixedFunctionCaps(adapter, caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    // Added to the bits FixedFunctionCaps wrote, so that call has to come first; a plain
    // assignment would drop the core's own bits.
    caps->DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    const DWORD side = DWORD(facts.maxTextureSize);
    caps->MaxTextureWidth = side;
    caps->MaxTextureHeight = side;
    // Equal to the side limit, so the ratio rules out no texture that the sides allow: with a side
    // of 8192, an 8192 by 1 texture has a ratio of exactly 8192.
    caps->MaxTextureAspectRatio = side;
    // Nothing is claimed about how far outside the viewport the driver draws unclipped:
    // the guard band stays 0.
}

void GetCaps(uint32_t device, UINT adapter, D3DCAPS8* caps) {
    if (const DriverFacts* facts = Driver(device)) GetCaps(*facts, adapter, caps);
}

bool IsBackBufferFormat(uint32_t device, D3DFORMAT format) {
    const DriverFacts* facts = Driver(device);
    return facts && facts->Target(format) != nullptr;
}

bool IsMultiSampleType(uint32_t device, D3DFORMAT format, D3DMULTISAMPLE_TYPE type) {
    const DriverFacts* facts = Driver(device);
    // D3DMULTISAMPLE_NONE asks about 0 samples; the other types carry their sample count as their
    // value, so D3DMULTISAMPLE_4_SAMPLES asks about 4.
    return facts && facts->OffersSamples(format, type == D3DMULTISAMPLE_NONE ? 0 : uint32_t(type));
}

bool IsTextureFormat(D3DFORMAT format) { return IsStoredTextureFormat(format); }

HRESULT CreateDevice(uint32_t device, IDirect3D8* direct3d, UINT adapter, HWND focusWindow, DWORD behaviorFlags,
                     D3DPRESENT_PARAMETERS* params, WindowServices& services, IDirect3DDevice8** created,
                     Refusal* refusal) {
    // Cleared before the first early return, so a caller that gets D3DERR_NOTAVAILABLE holds null
    // and not a stale pointer.
    if (created) *created = nullptr;
    const DriverFacts* facts = Driver(device);
    if (!facts) return D3DERR_NOTAVAILABLE;
    std::string error;
    std::unique_ptr<GlBackend> backend = GlBackend::Create(*facts, &error);
    if (!backend) return D3DERR_NOTAVAILABLE;
    // Ownership of the backend passes on here. The backend keeps a reference to the driver facts,
    // which is valid because they live as long as the process.
    return CreateDeviceWithBackend(std::move(backend), direct3d, adapter, focusWindow, behaviorFlags, params,
                                   services, created, refusal);
}

// The reason is written through `why` unchecked, so callers must pass a string.
std::unique_ptr<Backend> CreateBackend(uint32_t device, std::string* why) {
    const DriverFacts* facts = Driver(device);
    if (!facts) {
        *why = "no usable OpenGL driver: " + DriverUnavailableReason();
        return nullptr;
    }
    return GlBackend::Create(*facts, why);
}

bool IsHardwareDevice(IDirect3DDevice8* device) { return HardwareBackend(device) != nullptr; }

bool LoseContext(IDirect3DDevice8* device) {
    GlBackend* backend = HardwareBackend(device);
    if (!backend) return false;
    // Only sets a flag in the backend; no GL call is made.
    backend->LoseContext();
    return true;
}

size_t ProgramCount(IDirect3DDevice8* device) {
    GlBackend* backend = HardwareBackend(device);
    // Also 0 for a hardware device whose backend has no renderer at the moment.
    return backend ? backend->ProgramCount() : 0;
}

size_t TextureCopyCount(IDirect3DDevice8* device) {
    GlBackend* backend = HardwareBackend(device);
    return backend ? backend->TextureCopyCount() : 0;
}

}  // namespace platform::d3d8::gl
