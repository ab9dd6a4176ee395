// A running digest of the Direct3D calls a sequence made: the recorder's log is read
// after every action and then cleared, so a long run keeps only what the checks need.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/doubles/recording.h"

namespace soak {

class DeviceLog {
public:
    explicit DeviceLog(platform::d3d8::Recorder& recorder) : recorder_(recorder) {}

    // Takes in every call logged since the last digest and clears the log.
    void Digest();

    uint32_t DevicesCreated() const { return static_cast<uint32_t>(created_.size()); }
    uint32_t CurrentDevice() const { return created_.empty() ? 0 : created_.back(); }
    // The last TestCooperativeLevel result of the newest device (D3D_OK before any).
    HRESULT LastCooperativeLevel() const { return lastCooperativeLevel_; }
    // The newest device presented since it was created or last reset.
    bool PresentedSinceReset() const { return presentedSinceReset_; }
    // Problems seen in the calls: a pure device created, a call after the device's final release.
    const std::vector<std::string>& Problems() const { return problems_; }
    // Every created device and the Direct3D object whose last Release did not return 0.
    std::vector<std::string> LeakedReferences() const;

private:
    platform::d3d8::Recorder& recorder_;
    std::vector<uint32_t> created_;                // device numbers, in creation order
    std::map<uint32_t, int64_t> lastRelease_;      // object -> count its last Release returned
    bool direct3dReleased_ = false;
    HRESULT lastCooperativeLevel_ = 0;
    bool presentedSinceReset_ = false;
    std::vector<std::string> problems_;
};

}  // namespace soak
