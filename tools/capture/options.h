// The command line of tessary-capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

// A key as the accelerator table names it: a virtual key and Shift, Ctrl or Alt.
struct KeyStroke {
    uint32_t virtualKey = 0;
    uint32_t modifiers = 0;  // platform::display::Modifier bits
    std::string name;        // as given on the command line
};

// One thing the user does after start-up: a key press or a menu command.
struct Step {
    enum Kind { Key, Command } kind = Key;
    KeyStroke key;        // Key
    uint16_t command = 0; // Command
    std::string given;    // as given on the command line, for messages
};

// A fullscreen mode as the user names it: WxH, or WxHxBITS.
struct ModeChoice {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bits = 0;  // 0: any depth, 32-bit preferred
};

struct Options {
    std::optional<int> samples;           // 0 or 2..16
    std::optional<std::string> device;    // "REF" or "HAL"
    std::optional<uint32_t> adapter;      // position in the dialog's adapter list
    std::optional<ModeChoice> fullscreen;
    std::vector<Step> steps;              // keys and commands in command-line order
    std::string out = "tessary.png";
    bool listDevices = false;
    bool help = false;
    bool version = false;

    // True when the "Select Device" dialog has something to choose.
    bool ChoosesDevice() const { return samples || device || adapter || fullscreen; }
};

// Parses the arguments after the program name. Checks the form of every value;
// whether a key is bound or a choice offered is checked against the running
// system. Returns false with a one-line reason in `error`.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

// The usage text, ending in a line feed.
std::string UsageText();

}  // namespace capture
