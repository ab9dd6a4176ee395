// One report: the device chosen on the command line, created through the Direct3D
// object that Direct3DCreate8 returns, measured for each sample count.
#pragma once

#include <string>

#include "options.h"
#include "report.h"

namespace report {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Measures the device `options` names (by default the hardware device, else the
// reference device, with a note of why the hardware device is not offered) on the
// current display. Returns kExitOk with `report` filled in; kExitUsage when the
// adapter, the device named or a sample count is not offered, kExitFailed when
// Direct3D or the device cannot be had; then `error` says why on one line.
int RunReport(const Options& options, DeviceReport* report, std::string* error);

}  // namespace report
