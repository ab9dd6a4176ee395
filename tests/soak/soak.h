// Seeded random sessions of the whole program: ProbeApp runs through WinMain on a
// headless display while a simulated user presses keys, chooses menu items, answers
// the "Select Device" dialog, switches to fullscreen and back, minimises, moves the
// window and takes the focus away. After every action the invariants a user relies
// on are checked; a failing sequence is named by its setup and seed and can be run
// again alone (see ReplayHint).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

enum class Direct3DKind {
    Real,     // the Direct3D object over the headless monitors: one adapter per monitor
    StandIn,  // two stand-in adapters, whatever the monitors; the first one's hardware device fails creation
};

// The devices of the real Direct3D object.
enum class Devices {
    Reference,  // the drivers switched off: the reference device alone, on every adapter
    OpenGL,     // the OpenGL driver's hardware device beside it, on every adapter (Vulkan switched off)
    // Every hardware adapter the machine has, Vulkan's first and OpenGL's after them, each with
    // its hardware device beside the reference device; Vulkan under the validation layer, whose
    // every message fails the sequence.
    Hardware,
};

struct Setup {
    std::string name;          // names the setup in replay hints
    uint32_t monitors = 1;     // headless monitors (1 or 2)
    Direct3DKind direct3d = Direct3DKind::Real;
    bool faults = false;       // resource creations fail now and then
    Devices devices = Devices::Reference;
};

// Why `setup` cannot run on this machine (its hardware device needs a usable
// Vulkan or OpenGL driver); empty when it can. Asks for the validation layer before
// Vulkan is first looked at, so the process's instance is made with it.
std::string Unavailable(const Setup& setup);

// Why a setup that runs on every hardware adapter runs without Vulkan's (no usable
// Vulkan device, or no validation layer to run it under) while OpenGL's run; empty
// when Vulkan's run too, and for the other setups. Asks for validation as Unavailable does.
std::string VulkanLeftOut(const Setup& setup);

// Every setup the suite runs, by name.
const std::vector<Setup>& Setups();
const Setup* FindSetup(const std::string& name);

struct Outcome {
    std::vector<std::string> failures;  // in the order they were found; the run stops at the first
    std::vector<std::string> trail;     // every action performed, numbered
    int exitCode = -1;                  // what WinMain returned
    int actionsPerformed = 0;
    // What the run went through, for a line of statistics.
    uint32_t devicesCreated = 0;
    uint32_t framesPresented = 0;
    uint32_t fullscreenFrames = 0;
    uint32_t tiledFrames = 0;  // frames of the modes that tile the whole window
    size_t messageBoxes = 0;
    size_t faultsArmed = 0;
    uint32_t faultsFired = 0;
};

// How one sequence runs.
struct SequenceOptions {
    int actions = 200;   // user actions, after which the close box ends the run
    bool stay = false;   // the user never ends the program: only a failure or the last action does
    bool trace = false;  // every action is printed to standard error as it is performed
};

// One line: actions, devices, frames, message boxes.
std::string Summary(const Setup& setup, uint64_t seed, const Outcome& outcome);

// Runs one sequence of user actions chosen from `seed`.
Outcome RunSequence(const Setup& setup, uint64_t seed, const SequenceOptions& options);

// How to run one sequence again alone.
std::string ReplayHint(const Setup& setup, uint64_t seed, const SequenceOptions& options);

// A failure report: the failures, the seed and replay hint, the last actions.
std::string Describe(const Setup& setup, uint64_t seed, const SequenceOptions& options, const Outcome& outcome);

}  // namespace soak
