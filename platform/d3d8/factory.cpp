/*
 * Keeps a process-wide hook that Direct3DCreate8 consults after checking the SDK version, falling
 * back to the real object when the hook is empty.
 */
#include "platform/d3d8/factory.h"

#include <utility>

namespace platform::d3d8 {
namespace {

// The one hook of the process; empty while none is installed.
Direct3DFactory& Hook() {
    // Built on first use, so a hook can be installed even during static initialisation.
    static Direct3DFactory hook;
    return hook;
}

}  // namespace

Direct3DFactory SetDirect3DFactory(Direct3DFactory factory) {
    return std::exchange(Hook(), std::move(factory));
}

ScopedDirect3DFactory::ScopedDirect3DFactory(Direct3DFactory factory)
    : previous_(SetDirect3DFactory(std::move(factory))) {}

// Nested guards must end in reverse order for each to restore the right hook.
ScopedDirect3DFactory::~ScopedDirect3DFactory() { SetDirect3DFactory(std::move(previous_)); }

Direct3DFactory ScopedDirect3DFactory::Unavailable() {
    return []() -> IDirect3D8* { return nullptr; };
}

}  // namespace platform::d3d8

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
    using namespace platform::d3d8;
    if (sdkVersion != D3D_SDK_VERSION) return nullptr;
    if (const Direct3DFactory& hook = Hook(); hook) return hook();
    return CreateDirect3D(sdkVersion);
}
