// The command line of tessary-report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8/d3d8.h"

namespace report {

struct Options {
    std::optional<D3DDEVTYPE> device;  // REF or HAL; absent: HAL where the adapter has one, else REF
    uint32_t adapter = 0;
    std::vector<uint32_t> samples;     // sample counts asked for, 1 for no multisampling; empty: all offered
    bool json = false;
    std::optional<std::string> picture;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name; false with a one-line reason.
bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error);

// The usage text, ending in a line feed.
std::string UsageText();

}  // namespace report
