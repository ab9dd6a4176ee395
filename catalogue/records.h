// The device catalogue's records: every adapter with a usable device, its devices
// (hardware "HAL" before reference "REF") and each device's fullscreen modes with
// the vertex processing the device is created with. The current choice is kept as
// indices: the application's currentAdapter, each adapter's currentDevice and each
// device's currentMode, windowed and multiSampleType.
#pragma once

#include "platform/d3d8/d3d8.h"

// Capacities of the fixed arrays. What does not fit is left out of the catalogue.
constexpr UINT MaxAdapters = 10;
constexpr UINT MaxDevicesPerAdapter = 5;
constexpr UINT MaxModesPerDevice = 150;

// One fullscreen display mode of a device.
struct ModeRecord {
    UINT width;
    UINT height;
    D3DFORMAT format;     // display format, also the fullscreen back-buffer format
    DWORD behaviorFlags;  // D3DCREATE_* vertex processing the device is created with in this format
};

struct DeviceRecord {
    D3DDEVTYPE deviceType;  // D3DDEVTYPE_HAL or D3DDEVTYPE_REF
    D3DCAPS8 caps;
    const char* typeName;  // "HAL" or "REF"; not owned
    BOOL canDoWindowed;    // the device can render into a desktop window
    UINT modeCount;
    ModeRecord modes[MaxModesPerDevice];
    UINT currentMode;                     // the mode used fullscreen; its behaviorFlags also apply windowed
    BOOL windowed;                        // run in a desktop window rather than fullscreen
    D3DMULTISAMPLE_TYPE multiSampleType;  // 0 = none, 2..16 samples
};

struct AdapterRecord {
    D3DADAPTER_IDENTIFIER8 identifier;  // Description names the adapter
    D3DDISPLAYMODE desktopMode;         // its Format is the windowed back-buffer format
    UINT deviceCount;
    DeviceRecord devices[MaxDevicesPerAdapter];
    UINT currentDevice;
    // The Direct3D adapter ordinal this record describes. Adapters without a usable
    // device are left out, so the position in the catalogue is not the ordinal;
    // every Direct3D call about this adapter passes this value.
    UINT ordinal;
};

// A choice in the device selection dialog: indices into the catalogue plus the
// windowed flag and the multisample type of the chosen device.
struct DeviceChoice {
    UINT adapter;
    UINT device;
    UINT mode;
    BOOL windowed;
    D3DMULTISAMPLE_TYPE multiSampleType;
};
