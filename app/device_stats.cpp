// The device statistics line: device type, vertex processing and, for a hardware
// device, the adapter's description.
#include <cstdint>
#include <cstring>

#include "app/graphics_app.h"

namespace {

const char* DeviceTypeName(D3DDEVTYPE type) {
    switch (type) {
    case D3DDEVTYPE_HAL:
        return "HAL";
    case D3DDEVTYPE_REF:
        return "REF";
    case D3DDEVTYPE_SW:
        return "SW";
    default:
        return "";
    }
}

const char* VertexProcessingSuffix(DWORD flags, bool hardware) {
    if ((flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) && (flags & D3DCREATE_PUREDEVICE))
        return hardware ? " (pure hw vp)" : " (simulated pure hw vp)";
    if (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING) return hardware ? " (hw vp)" : " (simulated hw vp)";
    if (flags & D3DCREATE_MIXED_VERTEXPROCESSING) return hardware ? " (mixed vp)" : " (simulated mixed vp)";
    if (flags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) return " (sw vp)";
    return "";
}

// Appends as much of `text` (at most `maxLength` characters) as fits, keeping the
// terminator.
void Append(char* buffer, size_t size, const char* text, size_t maxLength) {
    size_t length = std::strlen(buffer);
    for (size_t i = 0; i < maxLength && text[i] != '\0' && length + 1 < size; ++i) buffer[length++] = text[i];
    buffer[length] = '\0';
}

}  // namespace

void GraphicsApp::ComposeDeviceStats() {
    const AdapterRecord& adapter = CurrentAdapterRecord();
    const DeviceRecord& record = CurrentDeviceRecord();
    const bool hardware = record.deviceType == D3DDEVTYPE_HAL;
    const char* suffix = VertexProcessingSuffix(CurrentModeRecord().behaviorFlags, hardware);
    // A long adapter description is cut off at the end of the buffer.
    deviceStats[0] = '\0';
    Append(deviceStats, sizeof deviceStats, DeviceTypeName(record.deviceType), SIZE_MAX);
    Append(deviceStats, sizeof deviceStats, suffix, SIZE_MAX);
    if (hardware) {
        Append(deviceStats, sizeof deviceStats, ": ", SIZE_MAX);
        Append(deviceStats, sizeof deviceStats, adapter.identifier.Description,
               sizeof adapter.identifier.Description);
    }
}
