// The soak: every setup with several seeds, a few hundred user actions each. A
// failure names its setup and seed; TESSARY_SOAK=<setup>:<seed>[:<actions>] runs that
// one sequence alone (Soak.Replay), TESSARY_SOAK_TRACE=1 prints its actions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/soak/soak.h"

namespace {

constexpr int Actions = 200;

bool TraceWanted() {
    const char* trace = std::getenv("TESSARY_SOAK_TRACE");
    return trace != nullptr && *trace != '\0' && *trace != '0';
}

void RunSeeds(const std::string& setupName, std::initializer_list<uint64_t> seeds) {
    const soak::Setup* setup = soak::FindSetup(setupName);
    ASSERT_NE(setup, nullptr);
    for (uint64_t seed : seeds) {
        const soak::Outcome outcome = soak::RunSequence(*setup, seed, Actions, TraceWanted());
        std::printf("%s\n", soak::Summary(*setup, seed, outcome).c_str());
        EXPECT_TRUE(outcome.failures.empty()) << soak::Describe(*setup, seed, Actions, outcome);
    }
}

TEST(Soak, OneMonitor) { RunSeeds("one-monitor", {1, 2}); }
TEST(Soak, TwoMonitors) { RunSeeds("two-monitors", {11, 12}); }
TEST(Soak, StandInWithFailingHardwareDevice) { RunSeeds("standin-fallback", {21, 22}); }
TEST(Soak, OneMonitorWithFaults) { RunSeeds("one-monitor-faults", {31}); }
TEST(Soak, TwoMonitorsWithFaults) { RunSeeds("two-monitors-faults", {41}); }
TEST(Soak, StandInWithFaults) { RunSeeds("standin-faults", {51}); }

// Runs the sequence that TESSARY_SOAK names: <setup>:<seed>[:<actions>].
TEST(Soak, Replay) {
    const char* spec = std::getenv("TESSARY_SOAK");
    if (spec == nullptr || *spec == '\0') GTEST_SKIP() << "set TESSARY_SOAK=<setup>:<seed>[:<actions>] to replay";
    const std::string text = spec;
    const size_t colon = text.find(':');
    ASSERT_NE(colon, std::string::npos) << "TESSARY_SOAK is <setup>:<seed>[:<actions>]";
    const soak::Setup* setup = soak::FindSetup(text.substr(0, colon));
    ASSERT_NE(setup, nullptr) << "no setup named " << text.substr(0, colon);
    const size_t second = text.find(':', colon + 1);
    const uint64_t seed = std::strtoull(text.substr(colon + 1, second - colon - 1).c_str(), nullptr, 10);
    const int actions = second == std::string::npos ? Actions : std::atoi(text.c_str() + second + 1);
    const soak::Outcome outcome = soak::RunSequence(*setup, seed, actions, TraceWanted());
    std::printf("%s\n", soak::Summary(*setup, seed, outcome).c_str());
    EXPECT_TRUE(outcome.failures.empty()) << soak::Describe(*setup, seed, actions, outcome);
}

}  // namespace
