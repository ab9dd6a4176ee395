// The state the recording layer's wrappers share with their Recorder: the log, the
// faults and scripts, and the numbering of devices and resources. Kept alive by
// every wrapper, so a wrapper that outlives its Recorder still works.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/doubles/call_builder.h"
#include "tests/doubles/recording.h"

namespace platform::d3d8 {

struct Recorder::State {
    std::vector<Call> calls;
    bool paused = false;
    std::deque<Fault> faults;
    std::map<std::string, std::deque<HRESULT>, std::less<>> scripts;
    uint32_t nextDevice = 1;
    uint32_t nextResource = 1;
    std::unordered_map<const IUnknown*, uint32_t> resources;

    // The id of a resource the recorder has seen (or sees now for the first time); 0 for null.
    uint32_t ResourceId(const IUnknown* resource);
    // A fresh id for a resource just handed out by a creating call, whose address may
    // be that of a resource released before.
    uint32_t NewResourceId(const IUnknown* resource);

    // True when a script or a fault decides the call; its result goes to `result`.
    bool Intercept(const Call& call, HRESULT* result);
    void Log(Call&& call);
};

// Wraps `inner` (taking over the caller's reference) for `state`; null stays null.
IDirect3D8* WrapDirect3D(const std::shared_ptr<Recorder::State>& state, IDirect3D8* inner);

}  // namespace platform::d3d8
