// BuildDeviceCatalogue: every adapter with its usable devices and their fullscreen
// modes, the vertex processing each device is created with in each format, and the
// start choice (the first device that can render into a desktop window).
#include <algorithm>
#include <cstring>

#include "app/graphics_app.h"
#include "catalogue/compare_modes.h"

namespace {

// These two capacities bound the scratch lists of one adapter; the capacities of the finished
// catalogue are separate constants.
constexpr UINT MaxDistinctModes = 100;
constexpr UINT MaxDistinctFormats = 20;
constexpr UINT MinModeWidth = 640;
constexpr UINT MinModeHeight = 400;

struct DeviceType {
    D3DDEVTYPE type;
    const char* name;
};
// The order here is the order in which devices are stored under an adapter, so a search in
// catalogue order meets HAL before REF.
const DeviceType deviceTypes[] = {{D3DDEVTYPE_HAL, "HAL"}, {D3DDEVTYPE_REF, "REF"}};

// One display format of an adapter, with what the device being built does with it.
struct FormatEntry {
    // The list of formats belongs to the adapter, but accepted and behaviorFlags describe one
    // device type at a time and are overwritten for the next.
    D3DFORMAT format;
    bool accepted;
    DWORD behaviorFlags;
};

// The scratch lists of one adapter's enumeration.
struct AdapterScratch {
    D3DDISPLAYMODE modes[MaxDistinctModes];
    UINT modeCount = 0;
    FormatEntry formats[MaxDistinctFormats];
    UINT formatCount = 0;
};

// What was learned about hardware devices over all adapters; it picks the warning
// shown when the start device is the reference device.
struct HardwareDiagnostics {
    bool found = false;
    bool hasModes = false;
    bool canWindow = false;
    bool canWindowOnDesktop = false;
};

// Returns the position in scratch.formats, or -1 when the format is not listed. Position 0 is the
// desktop format.
int FindFormat(const AdapterScratch& scratch, D3DFORMAT format) {
    for (UINT i = 0; i < scratch.formatCount; ++i)
        if (scratch.formats[i].format == format) return static_cast<int>(i);
    return -1;
}

// Compares size and format only, so modes that differ just in refresh rate count as the same one.
bool HasMode(const AdapterScratch& scratch, const D3DDISPLAYMODE& mode) {
    for (UINT i = 0; i < scratch.modeCount; ++i) {
        const D3DDISPLAYMODE& m = scratch.modes[i];
        if (m.Width == mode.Width && m.Height == mode.Height && m.Format == mode.Format) return true;
    }
    return false;
}

// The adapter's distinct modes of at least 640 x 400, refresh rates folded
// together, and its distinct formats (the desktop format first). What exceeds a
// list's capacity is left out.
void CollectModes(IDirect3D8* direct3d, UINT ordinal, D3DFORMAT desktopFormat, AdapterScratch& scratch) {
    // The desktop format takes slot 0 even if no listed mode uses it. BuildDeviceCatalogue relies
    // on that position when it decides about windowed rendering.
    scratch.formats[0] = FormatEntry{desktopFormat, false, 0};
    scratch.formatCount = 1;
    const UINT count = direct3d->GetAdapterModeCount(ordinal);
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE mode{};
        direct3d->EnumAdapterModes(ordinal, i, &mode);
        if (mode.Width < MinModeWidth || mode.Height < MinModeHeight) continue;
        // With the rate cleared, 800 x 600 at 60 Hz and at 75 Hz in one format leave a single
        // entry.
        mode.RefreshRate = 0;
        if (HasMode(scratch, mode)) continue;
        // This test comes before the format is added, so a mode that finds no room does not leave
        // a format behind either.
        if (scratch.modeCount == MaxDistinctModes) continue;
        if (FindFormat(scratch, mode.Format) < 0) {
            // A mode whose format finds no slot is dropped as well, which keeps the rule that
            // every stored mode has its format in the list.
            if (scratch.formatCount == MaxDistinctFormats) continue;
            scratch.formats[scratch.formatCount++] = FormatEntry{mode.Format, false, 0};
        }
        scratch.modes[scratch.modeCount++] = mode;
    }
    // Sorting happens after the capacity limits, so when modes are left out it is the order of
    // enumeration that decides which ones. Each device later copies its modes in this sorted
    // order.
    std::sort(scratch.modes, scratch.modes + scratch.modeCount,
              [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return CompareModes(&a, &b) < 0; });
}

bool IsThirtyTwoBitFamily(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

}  // namespace

HRESULT GraphicsApp::BuildDeviceCatalogue() {
    // Filled across all adapters and read once at the end, so it must live outside the loop.
    HardwareDiagnostics hal;

    for (UINT ordinal = 0; ordinal < direct3d->GetAdapterCount(); ++ordinal) {
        if (adapterCount == MaxAdapters) break;  // no room for further adapters
        // The slot is filled in place and kept only if adapterCount is raised at the end of the
        // pass. If ordinal 0 has no usable device, ordinal 1 reuses the slot and ends up at index
        // 0 with ordinal 1.
        AdapterRecord& adapter = adapters[adapterCount];
        adapter = AdapterRecord{};
        adapter.ordinal = ordinal;
        direct3d->GetAdapterIdentifier(ordinal, 0, &adapter.identifier);
        adapter.identifier.Description[sizeof adapter.identifier.Description - 1] = '\0';
        adapter.identifier.Driver[sizeof adapter.identifier.Driver - 1] = '\0';
        direct3d->GetAdapterDisplayMode(ordinal, &adapter.desktopMode);

        AdapterScratch scratch;
        CollectModes(direct3d, ordinal, adapter.desktopMode.Format, scratch);

        for (const DeviceType& type : deviceTypes) {
            if (adapter.deviceCount == MaxDevicesPerAdapter) break;
            DeviceRecord& record = adapter.devices[adapter.deviceCount];
            // Clears what a device type without modes may have left in this slot, and starts
            // modeCount and currentMode at 0.
            record = DeviceRecord{};
            record.deviceType = type.type;
            direct3d->GetDeviceCaps(ordinal, type.type, &record.caps);
            record.typeName = type.name;
            const bool canRenderWindowed = (record.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0;
            const bool hardwareTnL = (record.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
            const bool pure = (record.caps.DevCaps & D3DDEVCAPS_PUREDEVICE) != 0;

            for (UINT f = 0; f < scratch.formatCount; ++f) {
                FormatEntry& entry = scratch.formats[f];
                // The previous device type left its verdict in the shared list, so it is reset
                // before any test can skip the format.
                entry.accepted = false;
                entry.behaviorFlags = 0;
                // FALSE asks about fullscreen use, with the same format for display and back
                // buffer.
                if (FAILED(direct3d->CheckDeviceType(ordinal, type.type, entry.format, entry.format, FALSE))) continue;
                if (type.type == D3DDEVTYPE_HAL) {
                    hal.found = true;
                    if (canRenderWindowed) {
                        hal.canWindow = true;
                        if (f == 0) hal.canWindowOnDesktop = true;
                    }
                }
                // Candidates are listed from most to least preferred. A pure device with hardware
                // transform fills all four places; without hardware transform only software
                // processing is tried.
                DWORD candidates[4];
                UINT candidateCount = 0;
                if (hardwareTnL) {
                    if (pure) candidates[candidateCount++] = D3DCREATE_PUREDEVICE | D3DCREATE_HARDWARE_VERTEXPROCESSING;
                    candidates[candidateCount++] = D3DCREATE_HARDWARE_VERTEXPROCESSING;
                    candidates[candidateCount++] = D3DCREATE_MIXED_VERTEXPROCESSING;
                }
                candidates[candidateCount++] = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
                for (UINT c = 0; c < candidateCount; ++c) {
                    // AcceptDevice has the final say, and the first combination it accepts is
                    // kept. If it accepts none, the format stays unaccepted and its modes are not
                    // copied below.
                    if (SUCCEEDED(AcceptDevice(&record.caps, candidates[c], entry.format))) {
                        entry.behaviorFlags = candidates[c];
                        entry.accepted = true;
                        break;
                    }
                }
            }

            for (UINT m = 0; m < scratch.modeCount && record.modeCount < MaxModesPerDevice; ++m) {
                const D3DDISPLAYMODE& mode = scratch.modes[m];
                const int f = FindFormat(scratch, mode.Format);
                if (f < 0 || !scratch.formats[f].accepted) continue;
                record.modes[record.modeCount++] =
                    ModeRecord{mode.Width, mode.Height, mode.Format, scratch.formats[f].behaviorFlags};
                if (type.type == D3DDEVTYPE_HAL) hal.hasModes = true;
            }

            // Fullscreen default: 640 x 480, preferably in a 32-bit format.
            for (UINT m = 0; m < record.modeCount; ++m) {
                // The first 640 x 480 match is only provisional. R5G6B5 (code 23) sorts ahead of
                // X8R8G8B8 (code 22), so the scan may settle on the 16-bit mode first and move on
                // to the 32-bit one. Without any match currentMode stays 0.
                const ModeRecord& mode = record.modes[m];
                if (mode.width != 640 || mode.height != 480) continue;
                record.currentMode = m;
                if (IsThirtyTwoBitFamily(mode.format)) break;
            }

            // The fullscreen check of the desktop format stands for the windowed one.
            if (scratch.formats[0].accepted && canRenderWindowed) {
                record.canDoWindowed = TRUE;
                record.windowed = TRUE;
            }

            // A device without fullscreen modes is not kept, even if it could run in a window, so
            // every stored device has a valid mode 0.
            if (record.modeCount > 0) ++adapter.deviceCount;
        }
        if (adapter.deviceCount > 0) ++adapterCount;
    }

    if (adapterCount == 0) return AppErrNoUsableDevice;

    UINT adapter = 0, device = 0;
    if (!FindFirstDevice(&DeviceRecord::windowed, &adapter, &device)) return AppErrDesktopModeUnusable;
    // CurrentDeviceRecord below depends on these indices, so they are set before it is called.
    currentAdapter = adapter;
    adapters[adapter].currentDevice = device;
    windowed = TRUE;

    if (CurrentDeviceRecord().deviceType == D3DDEVTYPE_REF) {
        // The tests run from the most basic lack to the most specific, and the first that applies
        // picks the message. This default remains when hardware passed all of them on some
        // adapter. The warning does not change the S_OK result.
        HRESULT warning = AppErrHardwareLacksFeaturesOnDesktop;
        if (!hal.found)
            warning = AppErrNoHardwareDevice;
        else if (!hal.hasModes)
            warning = AppErrHardwareLacksFeatures;
        else if (!hal.canWindow)
            warning = AppErrHardwareCannotWindow;
        else if (!hal.canWindowOnDesktop)
            warning = AppErrHardwareCannotWindowOnDesktop;
        ReportError(warning, NoticeReferenceFallback);
    }
    return S_OK;
}
