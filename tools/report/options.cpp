/*
 * Turns the command line into an Options value and holds the usage text. ParseOptions walks the
 * arguments from left to right, and an option that takes a value consumes the following argument
 * as well. Results gather in a local copy that reaches the caller only when every argument was
 * good; otherwise *error gets the reason and the function returns false. Whether the machine has
 * the adapter or offers the sample count is not decided here.
 */
#include "options.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <strings.h>

namespace report {
namespace {

// A whole decimal number without sign, below 10^9.
bool ParseCount(const std::string& text, uint32_t* value) {
    // Nine digits at most keep the number, 999999999 at the largest, inside uint32_t, so the
    // conversion below cannot overflow. The limit counts characters, so 0000000001 is refused too.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        // strtoul would accept leading blanks and a sign, so each character is tested first; the
        // cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
    Options parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Captures i by reference: taking the value also moves the loop past it. The value is not
        // examined, so in --picture --json the file name is --json.
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = arg + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad argument later still fails the whole command
            // line.
            parsed.help = true;
        } else if (arg == "--version") {
            parsed.version = true;
        } else if (arg == "--json") {
            parsed.json = true;
        } else if (arg == "--device") {
            if (!value(&text)) return false;
            if (strcasecmp(text.c_str(), "ref") == 0) {
                parsed.device = D3DDEVTYPE_REF;
            } else if (strcasecmp(text.c_str(), "hal") == 0) {
                parsed.device = D3DDEVTYPE_HAL;
            } else {
                *error = "--device takes ref or hal, not '" + text + "'";
                return false;
            }
        } else if (arg == "--adapter") {
            if (!value(&text)) return false;
            if (!ParseCount(text, &parsed.adapter)) {
                *error = "--adapter takes an adapter number (0 for the first), not '" + text + "'";
                return false;
            }
        } else if (arg == "--samples") {
            uint32_t samples = 0;
            if (!value(&text)) return false;
            if (!ParseCount(text, &samples) || samples > 16) {
                *error = "--samples takes a sample count from 1 (no multisampling) to 16, not '" + text + "'";
                return false;
            }
            // 0 is how the multisample types name no multisampling: one sample.
            samples = std::max<uint32_t>(samples, 1);
            // 0 and 1 have already become the same count here, so --samples 4 --samples 0
            // --samples 1 leaves 4 and 1, which the sort at the end turns into 1 and 4.
            if (std::find(parsed.samples.begin(), parsed.samples.end(), samples) == parsed.samples.end()) {
                parsed.samples.push_back(samples);
            }
        } else if (arg == "--picture") {
            if (!value(&text)) return false;
            if (text.empty()) {
                *error = "--picture needs a file name";
                return false;
            }
            parsed.picture = text;
        } else {
            *error = "unknown argument '" + arg + "'";
            return false;
        }
    }
    // RunReport looks at the first count alone to learn whether 1 was asked for, so the ascending
    // order is needed, not just tidy.
    std::sort(parsed.samples.begin(), parsed.samples.end());
    *options = parsed;
    return true;
}

std::string UsageText() {
    return "usage: tessary-report [--device ref|hal] [--adapter N] [--samples N]... [--json]\n"
           "                      [--picture FILE.png] [--help] [--version]\n"
           "\n"
           "Measures where a device takes its samples, by drawing through the Direct3D\n"
           "layer and looking at what it covers, and sets that against the positions the\n"
           "device reports. Positions are in pixels from the pixel centre, +x right, +y down.\n"
           "\n"
           "  --device ref|hal   the device to measure (default: the hardware device when\n"
           "                     the adapter has one, else the reference device, with a\n"
           "                     note of why the hardware device is not offered)\n"
           "  --adapter N        adapter, by its position in the list (0 for the first)\n"
           "  --samples N        measure this sample count only (1 or 0: no multisampling); may be\n"
           "                     repeated; without it every count the device offers\n"
           "  --json             print one JSON document instead of the table\n"
           "  --picture FILE.png also draw one magnified pixel per sample count: reported\n"
           "                     positions as rings, measured ones as dots\n"
           "  --help             print this text\n"
           "  --version          print the program's version\n"
           "\n"
           "Exit status: 0 report printed, 1 the device or an output failed, 2 usage error\n"
           "(a device, sample count or adapter that is not offered included, with the reason).\n";
}

}  // namespace report
