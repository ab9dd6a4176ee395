/*
 * Asks the device's own backend for its rules first, then a DeviceRulesSource found by
 * dynamic_cast; `rules` is emptied beforehand, so whatever is not filled in stays absent.
 */
#include "platform/d3d8/device_rules.h"

#include "platform/d3d8/inspect.h"

namespace platform::d3d8 {

HRESULT GetDeviceRules(IDirect3DDevice8* device, DeviceRules* rules) {
    if (!device || !rules) return D3DERR_INVALIDCALL;
    *rules = DeviceRules{};
    if (Backend* backend = BackendOf(device)) {
        backend->ReportRules(rules);
        return D3D_OK;
    }
    if (auto* source = dynamic_cast<DeviceRulesSource*>(device)) return source->ReportDeviceRules(rules);
    return D3DERR_NOTAVAILABLE;
}

}  // namespace platform::d3d8
