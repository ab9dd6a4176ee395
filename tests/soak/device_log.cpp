/*
 * Folds each batch of recorded calls into small running state: the devices created, the latest
 * Release count for each object, and flags about the newest device. Object 0 is the Direct3D
 * object itself and other numbers are devices. Digest must have taken in the last calls before
 * LeakedReferences is read, because leaks are judged from the Release counts gathered so far.
 */
#include "tests/soak/device_log.h"

namespace soak {

void DeviceLog::Digest() {
    for (const platform::d3d8::Call& call : recorder_.Calls()) {
        if (call.object == 0) {
            // A creation counts only if it succeeded and gave a device number; the flags then
            // start over, because they describe the newest device.
            if (call.method == "CreateDevice" && call.result >= 0 && call.created != 0) {
                created_.push_back(call.created);
                lastCooperativeLevel_ = 0;
                presentedSinceReset_ = false;
                if (call.Int(3) & D3DCREATE_PUREDEVICE)
                    problems_.push_back("a device was created as a pure device: " + call.text);
            } else if (call.method == "Release") {
                lastRelease_[0] = call.result;
                direct3dReleased_ = true;
            }
            continue;
        }
        auto released = lastRelease_.find(call.object);
        // Only a count of 0 marks the device as gone: after a Release that returned 1, further
        // calls raise no problem.
        if (released != lastRelease_.end() && released->second == 0 && call.method != "Release")
            problems_.push_back("device " + std::to_string(call.object) + " was called after its final release: " +
                                call.text);
        if (call.method == "Release") {
            lastRelease_[call.object] = call.result;
            continue;
        }
        // Calls on older devices stop here, so they can't disturb the newest one's flags.
        if (call.object != CurrentDevice()) continue;
        if (call.method == "TestCooperativeLevel") {
            lastCooperativeLevel_ = call.result;
        } else if (call.method == "Reset") {
            presentedSinceReset_ = false;
        } else if (call.method == "Present" && call.result >= 0) {
            presentedSinceReset_ = true;
        }
    }
    recorder_.Clear();
}

std::vector<std::string> DeviceLog::LeakedReferences() const {
    std::vector<std::string> leaks;
    for (uint32_t device : created_) {
        auto it = lastRelease_.find(device);
        if (it == lastRelease_.end())
            leaks.push_back("device " + std::to_string(device) + " was never released");
        else if (it->second != 0)
            leaks.push_back("device " + std::to_string(device) + "'s final Release returned " +
                            std::to_string(it->second));
    }
    auto d3d = lastRelease_.find(0);
    if (!direct3dReleased_ || d3d == lastRelease_.end())
        leaks.push_back("the Direct3D object was never released");
    else if (d3d->second != 0)
        leaks.push_back("the Direct3D object's final Release returned " + std::to_string(d3d->second));
    return leaks;
}

}  // namespace soak
