// Writing the device catalogue as text.
#include "listing.h"

#include "platform/d3d8/hardware_device.h"
#include "text.h"

namespace capture {

using output::Cat;

namespace {

// Three formats count as 32, D3DFMT_R8G8B8 among them; everything else counts as 16, such as
// D3DFMT_R5G6B5.
uint32_t Bits(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}

// The pure device test has to precede the plain hardware one, since a pure device carries both
// flags and would otherwise read "hw vp".
std::string VertexProcessing(DWORD flags) {
    if ((flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (flags & D3DCREATE_PUREDEVICE)) return "pure hw vp";
    if (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) return "hw vp";
    if (flags & D3DCREATE_MIXED_VERTEXPROCESSING) return "mixed vp";
    if (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) return "sw vp";
    return "no vp";
}

// Gives the same form that ModeIndex looks up in the dialog, such as "640 x 480 x 16".
std::string ModeText(UINT width, UINT height, D3DFORMAT format) {
    return Cat(std::to_string(width), " x ", std::to_string(height), " x ", std::to_string(Bits(format)));
}

}  // namespace

// Needs a live app.direct3d, which is asked about multisampling for each device that can render in
// a window; the caller releases it only afterwards.
std::string ListDevices(GraphicsApp& app) {
    std::string text;
    for (UINT a = 0; a < app.adapterCount; ++a) {
        const AdapterRecord& adapter = app.adapters[a];
        const D3DDISPLAYMODE& desktop = adapter.desktopMode;
        // The number printed is the index in the catalogue, while the calls below identify the
        // adapter by its ordinal.
        text += Cat("adapter ", std::to_string(a), ": ", adapter.identifier.Description, " (desktop ",
                    ModeText(desktop.Width, desktop.Height, desktop.Format), ")\n");
        if (const std::string display = platform::d3d8::OpenGlDisplayOf(adapter.ordinal); !display.empty())
            text += Cat("  on ", display, "\n");
        bool hardware = false;
        for (UINT d = 0; d < adapter.deviceCount; ++d)
            if (adapter.devices[d].deviceType == D3DDEVTYPE_HAL) hardware = true;
        if (!hardware) {
            // An empty reason means the platform has nothing against HAL although the catalogue
            // holds no such device, so a general sentence takes its place.
            const std::string why = platform::d3d8::HardwareDeviceUnavailableReason();
            text += Cat("  no device HAL: ", why.empty() ? std::string("the probe cannot use it here") : why, "\n");
        }
        for (UINT d = 0; d < adapter.deviceCount; ++d) {
            const DeviceRecord& device = adapter.devices[d];
            // The current mode's flags speak for the whole device. Without modes there is nothing
            // to index, and 0 reads "no vp".
            const DWORD flags = device.modeCount > 0 ? device.modes[device.currentMode].behaviorFlags : 0;
            // Each adapter has its own current device, so the adapter must match as well for just
            // one to be marked.
            const bool start = a == app.currentAdapter && d == adapter.currentDevice;
            text += Cat("  device ", device.typeName ? device.typeName : "?", " (", VertexProcessing(flags), ")",
                        device.canDoWindowed ? "" : ", fullscreen only", start ? ", the start device" : "", "\n");
            text += "    fullscreen modes:\n";
            for (UINT m = 0; m < device.modeCount; ++m) {
                const ModeRecord& mode = device.modes[m];
                text += Cat("      ", ModeText(mode.width, mode.height, mode.format));
                // Only a mode that differs from the device's heading names its own vertex
                // processing.
                if (mode.behaviorFlags != flags) text += Cat(" (", VertexProcessing(mode.behaviorFlags), ")");
                text += "\n";
            }
            text += "    multisample types in a window:";
            if (!device.canDoWindowed) {
                text += " none (no windowed rendering)\n";
                continue;
            }
            bool any = false;
            for (int t = 0; t <= 16; ++t) {
                // The loop value is used directly as the Direct3D type, where 0 is none and 2 to
                // 16 are sample counts; there is no type for 1.
                if (t == 1) continue;
                const auto type = static_cast<D3DMULTISAMPLE_TYPE>(t);
                // TRUE asks about windowed rendering, which is why the desktop's format is tested
                // and not that of a fullscreen mode.
                if (FAILED(app.direct3d->CheckDeviceMultiSampleType(adapter.ordinal, device.deviceType,
                                                                     desktop.Format, TRUE, type))) {
                    continue;
                }
                // `any` also selects the separator, giving " none, 2 samples, 4 samples" after the
                // colon.
                text += Cat(any ? ", " : " ", t == 0 ? std::string("none") : Cat(std::to_string(t), " samples"));
                any = true;
            }
            text += any ? "\n" : " none offered\n";
        }
    }
    // A device whose driver is not usable on it is no adapter; say which and why.
    for (const std::string& why : platform::d3d8::DevicesPassedOver()) text += Cat("not an adapter: ", why, "\n");
    return text;
}

}  // namespace capture
