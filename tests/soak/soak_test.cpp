// The soak: every setup with several seeds, a few hundred user actions each. A
// failure names its setup and seed; TESSARY_SOAK=<setup>:<seed>[:<actions>[:stay]]
// runs that one sequence alone (Soak.Replay), TESSARY_SOAK_TRACE=1 prints its actions.
//
// A long soak (Soak.Long, which scripts/soak runs) goes through the setups in turn
// with new seeds and a user who never quits, for TESSARY_SOAK_MINUTES minutes or
// TESSARY_SOAK_ACTIONS actions in all; TESSARY_SOAK_SEED gives the first seed (by
// default one from the clock) and TESSARY_SOAK_SEQUENCE the actions of one sequence.
// The setups are those of both devices, the reference device and the hardware one
// (every Vulkan and OpenGL adapter of the machine), unless TESSARY_SOAK_DEVICE names one.
//
// Here the hardware device is soaked on OpenGL alone, and on every hardware adapter
// (Vulkan first, under the validation layer) by one sequence: Vulkan's validation
// costs seconds per sequence, so its longer sequences are left to scripts/soak.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/gl/driver.h"
#include "platform/d3d8/vk/driver.h"
#include "tests/soak/soak.h"
#include "tests/support/program_run.h"

namespace {

constexpr int Actions = 200;
constexpr int LongSequenceActions = 1000;

bool TraceWanted() {
    const char* trace = std::getenv("TESSARY_SOAK_TRACE");
    return trace != nullptr && *trace != '\0' && *trace != '0';
}

// A whole number from the environment; none when unset or empty. A value that is
// not a whole number (above 0 unless `zero` is allowed) fails the test that asked.
std::optional<uint64_t> Number(const char* name, bool zero = false) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0' || *text == '-' || (value == 0 && !zero)) {
        ADD_FAILURE() << name << " is \"" << text << "\", not a whole number" << (zero ? "" : " above 0");
        return std::nullopt;
    }
    return value;
}

// Runs one sequence and reports it.
soak::Outcome RunOne(const soak::Setup& setup, uint64_t seed, const soak::SequenceOptions& options) {
    const soak::Outcome outcome = soak::RunSequence(setup, seed, options);
    std::printf("%s\n", soak::Summary(setup, seed, outcome).c_str());
    std::fflush(stdout);
    EXPECT_TRUE(outcome.failures.empty()) << soak::Describe(setup, seed, options, outcome);
    return outcome;
}

void RunSeeds(const std::string& setupName, std::initializer_list<uint64_t> seeds) {
    const soak::Setup* setup = soak::FindSetup(setupName);
    ASSERT_NE(setup, nullptr);
    if (const std::string why = soak::Unavailable(*setup); !why.empty()) GTEST_SKIP() << why;
    if (const std::string why = soak::VulkanLeftOut(*setup); !why.empty())
        std::printf("soak: the setup %s runs on OpenGL alone, without Vulkan: %s\n", setup->name.c_str(), why.c_str());
    for (uint64_t seed : seeds) RunOne(*setup, seed, {Actions, false, TraceWanted()});
}

TEST(Soak, OneMonitor) { RunSeeds("one-monitor", {1, 2}); }
TEST(Soak, TwoMonitors) { RunSeeds("two-monitors", {11, 12}); }
TEST(Soak, StandInWithFailingHardwareDevice) { RunSeeds("standin-fallback", {21, 22, 25, 27}); }
TEST(Soak, StandInWithAMonitorPerAdapter) { RunSeeds("standin-two-monitors", {25}); }
TEST(Soak, OneMonitorOnTheHardwareDevice) { RunSeeds("one-monitor-opengl", {61}); }
TEST(Soak, TwoMonitorsOnTheHardwareDevice) { RunSeeds("two-monitors-opengl", {71}); }
TEST(Soak, OneMonitorOnEveryHardwareAdapter) { RunSeeds("one-monitor-hal", {61}); }
TEST(Soak, OneMonitorWithFaults) { RunSeeds("one-monitor-faults", {31}); }
TEST(Soak, TwoMonitorsWithFaults) { RunSeeds("two-monitors-faults", {41}); }
TEST(Soak, StandInWithFaults) { RunSeeds("standin-faults", {51}); }

// Runs the sequence that TESSARY_SOAK names: <setup>:<seed>[:<actions>[:stay]].
TEST(Soak, Replay) {
    const char* spec = std::getenv("TESSARY_SOAK");
    if (spec == nullptr || *spec == '\0')
        GTEST_SKIP() << "set TESSARY_SOAK=<setup>:<seed>[:<actions>[:stay]] to replay";
    const std::string text = spec;
    const size_t colon = text.find(':');
    ASSERT_NE(colon, std::string::npos) << "TESSARY_SOAK is <setup>:<seed>[:<actions>[:stay]]";
    const soak::Setup* setup = soak::FindSetup(text.substr(0, colon));
    ASSERT_NE(setup, nullptr) << "no setup named " << text.substr(0, colon);
    if (const std::string why = soak::Unavailable(*setup); !why.empty()) GTEST_SKIP() << why;
    const size_t second = text.find(':', colon + 1);
    const uint64_t seed = std::strtoull(text.substr(colon + 1, second - colon - 1).c_str(), nullptr, 10);
    soak::SequenceOptions options{Actions, false, TraceWanted()};
    if (second != std::string::npos) {
        const size_t third = text.find(':', second + 1);
        options.actions = std::atoi(text.substr(second + 1, third - second - 1).c_str());
        if (third != std::string::npos) {
            ASSERT_EQ(text.substr(third + 1), "stay") << "the last part of TESSARY_SOAK is \"stay\" or nothing";
            options.stay = true;
        }
    }
    ASSERT_GT(options.actions, 0) << "TESSARY_SOAK names no actions";
    RunOne(*setup, seed, options);
}

// The long soak: sequences over every setup in turn until the minutes or the actions
// are used up, each with the next seed and a user who stays.
TEST(Soak, Long) {
    const std::optional<uint64_t> minutes = Number("TESSARY_SOAK_MINUTES");
    const std::optional<uint64_t> budget = Number("TESSARY_SOAK_ACTIONS");
    if (!minutes && !budget) GTEST_SKIP() << "set TESSARY_SOAK_MINUTES or TESSARY_SOAK_ACTIONS for a long soak";
    const uint64_t sequenceActions = Number("TESSARY_SOAK_SEQUENCE").value_or(LongSequenceActions);
    const uint64_t firstSeed = Number("TESSARY_SOAK_SEED", true).value_or(std::random_device{}() % 1000000000u);
    std::printf("soak: first seed %llu (TESSARY_SOAK_SEED=%llu runs the same sequences again)\n",
                static_cast<unsigned long long>(firstSeed), static_cast<unsigned long long>(firstSeed));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::minutes(minutes.value_or(0));
    // TESSARY_SOAK_DEVICE=ref or hal keeps to the setups of one device; both by default.
    const char* device = std::getenv("TESSARY_SOAK_DEVICE");
    const std::string devices = device != nullptr && *device != '\0' ? device : "both";
    ASSERT_TRUE(devices == "ref" || devices == "hal" || devices == "both")
        << "TESSARY_SOAK_DEVICE is \"" << devices << "\", not ref, hal or both";
    std::vector<soak::Setup> setups;
    for (const soak::Setup& setup : soak::Setups()) {
        const bool hardware = setup.devices != soak::Devices::Reference;
        if ((devices == "ref" && hardware) || (devices == "hal" && !hardware)) continue;
        if (const std::string why = soak::Unavailable(setup); !why.empty()) {
            std::printf("soak: without the setup %s: %s\n", setup.name.c_str(), why.c_str());
            continue;
        }
        // Vulkan's adapters are soaked only under the validation layer, as the tests run them.
        if (const std::string why = soak::VulkanLeftOut(setup); !why.empty())
            std::printf("soak: the setup %s runs on OpenGL alone, without Vulkan: %s\n", setup.name.c_str(),
                        why.c_str());
        setups.push_back(setup);
    }
    ASSERT_FALSE(setups.empty()) << "no setup of the device " << devices << " can run here";
    // `planned` counts the actions asked for; a sequence that a fault ends early (in
    // the setups with faults) performs fewer, which `performed` counts.
    uint64_t planned = 0, performed = 0, sequences = 0, failed = 0;
    for (;;) {
        if (minutes && Clock::now() >= end) break;
        if (budget && planned >= *budget) break;
        uint64_t actions = sequenceActions;
        if (budget) actions = std::min(actions, *budget - planned);
        const soak::Setup& setup = setups[sequences % setups.size()];
        const soak::Outcome outcome =
            RunOne(setup, firstSeed + sequences, {static_cast<int>(actions), true, TraceWanted()});
        if (!outcome.failures.empty()) ++failed;
        planned += actions;
        performed += static_cast<uint64_t>(outcome.actionsPerformed);
        ++sequences;
    }
    std::printf("soak: %llu sequences, %llu actions performed, %llu failed\n",
                static_cast<unsigned long long>(sequences), static_cast<unsigned long long>(performed),
                static_cast<unsigned long long>(failed));
}

// Where Vulkan cannot run under the validation layer, a long soak of the hardware
// setups says that it soaks OpenGL's adapters alone, and why, before it begins.
TEST(Soak, LongSoakWithoutTheValidationLayerSaysItRunsOpenGLAlone) {
    const soak::Setup* setup = soak::FindSetup("one-monitor-hal");
    ASSERT_NE(setup, nullptr);
    if (!soak::Unavailable(*setup).empty() || platform::d3d8::gl::DriverCount() == 0 ||
        platform::d3d8::vk::Devices().empty())
        GTEST_SKIP() << "needs a usable Vulkan device and OpenGL driver";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    tessary::testing::ScratchDirectory directory;
    // The loader looks for explicit layers in VK_LAYER_PATH alone: there is none there.
    const tessary::testing::ProgramRun run = tessary::testing::RunProgram(
        "env",
        {"VK_LAYER_PATH=/nonexistent", "TESSARY_SOAK_DEVICE=hal", "TESSARY_SOAK_ACTIONS=1", "TESSARY_SOAK_MINUTES=",
         "TESSARY_SOAK_SEED=1", self, "--gtest_filter=Soak.Long"},
        directory.Path());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("soak: the setup one-monitor-hal runs on OpenGL alone, without Vulkan: validation was "
                           "asked for, but the Khronos validation layer is not installed (Debian's "
                           "vulkan-validationlayers)\n"),
              std::string::npos)
        << run.out;
}

}  // namespace
