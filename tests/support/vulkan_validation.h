// Every test that runs on the Vulkan device runs under the Khronos validation layer
// and fails on any message it reports.
#pragma once

namespace tessary::testing {

// Asks for the validation layer, for this process's Vulkan instance (which must not
// exist yet) and for the programs the test starts. False when the instance already
// runs without the layer: then the test cannot be checked and says so.
bool RequestVulkanValidation();

// Fails the current test with each message the validation layer has reported since
// the last call.
void ExpectNoVulkanMessages();

}  // namespace tessary::testing
