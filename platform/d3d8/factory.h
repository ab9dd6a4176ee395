// What Direct3DCreate8 returns can be replaced for tests: a wrapped real object
// (tests/doubles/recording.h), a stand-in (tests/doubles/standin.h), or null to
// play a machine without Direct3D. The hook is process state; install it with the
// scoped guard so that it is always removed again.
#pragma once

#include <functional>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Makes a Direct3D object and hands the caller its one reference, or returns null.
using Direct3DFactory = std::function<IDirect3D8*()>;

// The real Direct3D object over the current display's monitors, with one reference;
// null for an SDK version other than 120. Never consults the hook, so a hook can
// wrap what this returns.
IDirect3D8* CreateDirect3D(UINT sdkVersion);

// Installs `factory` as the hook (an empty function removes it) and returns the hook
// it replaces. While a hook is installed, Direct3DCreate8(120) returns what the hook
// returns; any other version still gets null without asking the hook.
Direct3DFactory SetDirect3DFactory(Direct3DFactory factory);

// Installs a hook for its lifetime and puts back the previous one when it ends.
class ScopedDirect3DFactory {
public:
    explicit ScopedDirect3DFactory(Direct3DFactory factory);
    ~ScopedDirect3DFactory();
    ScopedDirect3DFactory(const ScopedDirect3DFactory&) = delete;
    ScopedDirect3DFactory& operator=(const ScopedDirect3DFactory&) = delete;

    // A hook under which Direct3DCreate8 returns null: Direct3D is unavailable.
    static Direct3DFactory Unavailable();

private:
    Direct3DFactory previous_;
};

}  // namespace platform::d3d8
