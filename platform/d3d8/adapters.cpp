/*
 * Maps adapter ordinals to a monitor and a rendering device, and fills in the identifier that
 * describes each one. AdapterCount and PlaceOf share DevicesPerMonitor, so the number of ordinals
 * and their decoding agree as long as the display and the driver lists stay the same.
 * DescribeAdapter expects the place PlaceOf gave for the ordinal, and relies on ParseVersion to
 * find version numbers in the free text drivers report.
 */
#include "platform/d3d8/adapters.h"

#include <cctype>
#include <cstdio>

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/gl/hal_device.h"
#include "platform/d3d8/vk/hal_device.h"
#include "platform/display/display.h"

namespace platform::d3d8 {
namespace {

constexpr char kDriverName[] = "tessary-ref";

// The rendering devices of one monitor: the Vulkan devices, then the OpenGL drivers.
uint32_t DevicesPerMonitor() {
    const uint32_t count = vk::DeviceCount() + gl::DeviceCount();
    // At least 1, so a monitor without any rendering device still gets an adapter, and PlaceOf
    // never divides by zero.
    return count > 0 ? count : 1u;
}

void PutVersion(const uint32_t version[3], LARGE_INTEGER* out) {
    // Product 0 and the version's major in the high part; minor and patch below.
    out->u.HighPart = LONG(version[0] & 0xffff);
    // Each part keeps its low 16 bits: 22.3.6 gives HighPart 22 and LowPart 0x00030006.
    out->u.LowPart = ((version[1] & 0xffff) << 16) | (version[2] & 0xffff);
}

}  // namespace

UINT AdapterCount() { return display::Current().MonitorCount() * DevicesPerMonitor(); }

bool PlaceOf(UINT adapter, AdapterPlace* place) {
    if (adapter >= AdapterCount()) return false;
    const uint32_t perMonitor = DevicesPerMonitor();
    *place = AdapterPlace{};
    place->monitor = adapter / perMonitor;
    const uint32_t device = adapter % perMonitor;
    const uint32_t vulkan = vk::DeviceCount();
    // With one Vulkan device, two OpenGL drivers and two monitors there are 3 places per monitor;
    // ordinal 5 is monitor 1, device 2, which is past the Vulkan device and so OpenGL driver 1.
    // When neither branch matches, the place keeps DeviceApi::None from the reset above.
    if (device < vulkan) {
        place->api = DeviceApi::Vulkan;
        place->device = device;
    } else if (device - vulkan < gl::DeviceCount()) {
        place->api = DeviceApi::OpenGL;
        place->device = device - vulkan;
    }
    return true;
}

bool ParseVersion(const std::string& text, uint32_t version[3]) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A start is tried only at the first digit of a run. Otherwise the tail of a run too long
        // for the loop below could be taken for a number of its own.
        if (!std::isdigit(static_cast<unsigned char>(text[i])) ||
            (i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1]))))
            continue;
        uint32_t parts[3] = {0, 0, 0};
        size_t at = i;
        int count = 0;
        while (count < 3 && at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            uint32_t value = 0;
            // Stopping once the value reaches 100000000 keeps it to at most 999999999, which fits
            // 32 bits.
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000000u)
                value = value * 10 + uint32_t(text[at++] - '0');
            parts[count++] = value;
            // A dot counts only with a digit after it, so "1.3." ends after 3 with the patch left
            // at 0.
            if (at + 1 < text.size() && text[at] == '.' && std::isdigit(static_cast<unsigned char>(text[at + 1]))) {
                ++at;
            } else {
                break;
            }
        }
        // A lone number is not a version: in "build 7, 1.2" the 7 is passed over and the result is
        // 1, 2, 0. `version` is written only here, so a failed call leaves the caller's values as
        // they were.
        if (count >= 2) {
            for (int k = 0; k < 3; ++k) version[k] = parts[k];
            return true;
        }
    }
    return false;
}

void DescribeAdapter(UINT adapter, const AdapterPlace& place, const std::string& monitorName,
                     D3DADAPTER_IDENTIFIER8* identifier) {
    *identifier = D3DADAPTER_IDENTIFIER8{};
    // Defaults that stay when the driver gives no name or no readable version. snprintf cuts long
    // text to the array and always terminates it.
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", kDriverName);
    identifier->DriverVersion.u.HighPart = 0x00000001;  // product 0, version 1
    identifier->DriverVersion.u.LowPart = 0;
    uint32_t version[3] = {0, 0, 0};
    switch (place.api) {
    case DeviceApi::Vulkan: {
        const vk::DeviceIdentity device = vk::Identity(place.device);
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s, %s", device.name.c_str(),
                      device.apiName.c_str());
        if (!device.driverName.empty()) {
            std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", device.driverName.c_str());
        }
        // Mesa's drivers say their version in driverInfo; others encode it in driverVersion.
        if (!ParseVersion(device.driverInfo, version)) {
            // Unpacks 10, 10 and 12 bits, the usual Vulkan layout: 92286982 becomes 22, 3, 6.
            version[0] = device.driverVersion >> 22;
            version[1] = (device.driverVersion >> 12) & 0x3ff;
            version[2] = device.driverVersion & 0xfff;
        }
        PutVersion(version, &identifier->DriverVersion);
        identifier->VendorId = device.vendorId;
        identifier->DeviceId = device.deviceId;
        break;
    }
    case DeviceApi::OpenGL: {
        const gl::DriverFacts* driver = gl::Driver(place.device);
        if (!driver) break;
        uint32_t api[3] = {0, 0, 0};
        ParseVersion(driver->version, api);
        std::snprintf(identifier->Description, sizeof identifier->Description, "%s, OpenGL %u.%u",
                      driver->renderer.c_str(), api[0], api[1]);
        std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", driver->vendor.c_str());
        // GL_VERSION is "4.5 (Core Profile) Mesa 22.3.6": the driver's version follows the API's.
        const size_t after = driver->version.find(' ');
        // Searching from the first space skips the API's own number, so the example yields 22.3.6
        // while `api` holds 4.5. Text without a space keeps the default version.
        if (after != std::string::npos && ParseVersion(driver->version.substr(after), version))
            PutVersion(version, &identifier->DriverVersion);
        break;
    }
    case DeviceApi::None:
        std::snprintf(identifier->Description, sizeof identifier->Description, "Tessary adapter %u: %s", adapter,
                      monitorName.c_str());
        break;
    }
    // A stable identity per adapter ordinal, so two adapters never look alike.
    identifier->DeviceIdentifier.Data1 = 0x7e55a000u + adapter;
}

}  // namespace platform::d3d8
