// Reading the command line of tessary-capture.
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <strings.h>

#include "keys.h"
#include "text.h"

namespace capture {
namespace {

// A whole decimal number without sign, below 2^31.
bool ParseCount(const std::string& text, uint32_t* value) {
    // Nine digits at most give 999999999, which fits a uint32_t, so the conversion below cannot
    // overflow. Longer text is refused even if its value is small, as with ten zeros.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    *value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// Splits at each "x" and requires two or three non-zero numbers. "640x480x16" gives 640, 480 and
// 16; "640x480" leaves the third value at 0, which means no depth was asked for.
bool ParseMode(const std::string& text, ModeChoice* mode) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == 'x' || c == 'X') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The last number has no "x" after it, so it is added here. For "640x" this adds an empty
    // part, which ParseCount then refuses.
    parts.push_back(part);
    if (parts.size() != 2 && parts.size() != 3) return false;
    uint32_t values[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!ParseCount(parts[i], &values[i]) || values[i] == 0) return false;
    }
    // The depth is checked only when it was given, because the 0 of a two-part mode is valid.
    if (parts.size() == 3 && values[2] != 16 && values[2] != 32) return false;
    *mode = ModeChoice{values[0], values[1], values[2]};
    return true;
}

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += Cat(text.empty() ? "" : " ", word);
    return text;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, Options* options, std::string* error) {
    // Results gather in a local copy, so `options` stays unchanged when any argument is refused. A
    // repeated single-valued option overwrites the earlier one, while keys and commands add up.
    Options parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // again as an option. The value is not inspected here: "--out --version" names a file
        // "--version".
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = Cat(arg, " needs a value");
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--version") {
            parsed.version = true;
        } else if (arg == "--list-devices") {
            parsed.listDevices = true;
        } else if (arg == "--samples") {
            uint32_t samples = 0;
            if (!value(&text)) return false;
            // ParseCount runs first, so `samples` is compared only after it has been set. 0 is
            // allowed and differs from leaving the option out: it asks for no multisampling and
            // still counts as a device choice.
            if (!ParseCount(text, &samples) || samples == 1 || samples > 16) {
                *error = Cat("--samples takes 0 (none) or a sample count from 2 to 16, not '", text, "'");
                return false;
            }
            parsed.samples = static_cast<int>(samples);
        } else if (arg == "--device") {
            if (!value(&text)) return false;
            if (strcasecmp(text.c_str(), "ref") == 0) {
                // Stored in one fixed spelling, whatever case the user typed, so later code can
                // compare it directly.
                parsed.device = "REF";
            } else if (strcasecmp(text.c_str(), "hal") == 0) {
                parsed.device = "HAL";
            } else {
                *error = Cat("--device takes ref or hal, not '", text, "'");
                return false;
            }
        } else if (arg == "--adapter") {
            uint32_t adapter = 0;
            if (!value(&text)) return false;
            if (!ParseCount(text, &adapter)) {
                *error = Cat("--adapter takes the adapter's position in the list (0 for the first), not '", text, "'");
                return false;
            }
            // Only the number's form is checked here, as the adapters are not known while parsing.
            parsed.adapter = adapter;
        } else if (arg == "--fullscreen") {
            ModeChoice mode;
            if (!value(&text)) return false;
            if (!ParseMode(text, &mode)) {
                *error = Cat("--fullscreen takes a mode as WxH or WxHxBITS (for example 640x480), not '", text, "'");
                return false;
            }
            parsed.fullscreen = mode;
        } else if (arg == "--keys") {
            if (!value(&text)) return false;
            std::istringstream words(text);
            std::string word;
            // Extraction skips any run of blanks, so a value of blanks alone adds no steps and is
            // no error.
            while (words >> word) {
                Step step;
                step.kind = Step::Key;
                // Two checks in order: the word must be a key name, and the program must bind that
                // key. A valid name such as "F11" is refused with the same message if the table
                // has no entry for it.
                if (!ParseKeyName(word, &step.key) || !IsBoundKey(step.key)) {
                    *error = Cat("'", word, "' is not a key of the program; the keys are: ", Join(BoundKeyNames()));
                    return false;
                }
                step.given = word;
                parsed.steps.push_back(step);
            }
        } else if (arg == "--command") {
            uint16_t command = 0;
            if (!value(&text)) return false;
            // ParseMenuCommand fills `error` itself, with a reason that fits the case, so nothing
            // is added here.
            if (!ParseMenuCommand(text, &command, error)) return false;
            Step step;
            step.kind = Step::Command;
            step.command = command;
            // The option name is kept with the value, so that a later message shows the step as it
            // was typed.
            step.given = Cat("--command ", text);
            parsed.steps.push_back(step);
        } else if (arg == "--out") {
            if (!value(&text)) return false;
            if (text.empty()) {
                *error = "--out needs a file name";
                return false;
            }
            parsed.out = text;
        } else {
            *error = Cat("unknown argument '", arg, "'");
            return false;
        }
    }
    // Checked after the loop because the options may come in any order. Help is exempt, since main
    // prints it before looking at the listing; --out is not tested and is accepted beside
    // --list-devices.
    if (parsed.listDevices && !parsed.help && (parsed.ChoosesDevice() || !parsed.steps.empty())) {
        *error = "--list-devices prints the devices and renders nothing; give it alone";
        return false;
    }
    *options = parsed;
    return true;
}

namespace {

// The enabled menu items, two to a line: name and id.
std::string MenuItemTable() {
    std::string table;
    int column = 0;
    for (const MenuCommand& item : MenuCommandItems()) {
        if (!item.enabled) continue;
        // Pads names to a common width so the ids line up. "Invert Colours" has 14 characters and
        // gets 1 + 3 blanks, putting its id at offset 18; a name of 17 or more still gets two
        // blanks.
        std::string cell = Cat(item.name, " ", std::string(item.name.size() < 17 ? 17 - item.name.size() : 1, ' '),
                               std::to_string(item.id));
        if (column == 0) {
            // The left cell gets the indent and no line feed, the right cell ends the line;
            // `column` flips between 0 and 1 after each enabled item.
            table += Cat("                       ", cell);
        } else {
            table += Cat("      ", cell, "\n");
        }
        column = 1 - column;
    }
    // With an odd number of items the last line holds only a left cell and still needs its line
    // feed.
    if (column == 1) table += "\n";
    return table;
}

}  // namespace

// The menu items are read from the menu resource on each call, so their names and ids follow the
// menu. The key names and the rest are fixed text and must be kept in step with the options by
// hand.
std::string UsageText() {
    return Cat("usage: tessary-capture [--samples N] [--device ref|hal] [--adapter N] [--fullscreen WxH]\n"
           "                       [--keys \"KEY KEY ...\"] [--command ITEM]... [--out FILE.png]\n"
           "                       [--list-devices] [--help] [--version]\n"
           "\n"
           "Runs the sample-pattern probe on the headless display and writes the frame it\n"
           "presents as an 8-bit RGB PNG of the window's client area.\n"
           "\n"
           "  --samples N        multisample type: 0 (none) or 2..16 samples\n"
           "  --device ref|hal   device type\n"
           "  --adapter N        adapter, by its position in the list (0 for the first)\n"
           "  --fullscreen WxH   run fullscreen in this mode of the device (WxHxBITS picks the depth;\n"
           "                     without it the 32-bit mode is preferred)\n"
           "                     These four are chosen in the \"Select Device\" dialog (F2).\n"
           "  --keys \"KEY ...\"   keys pressed after start-up, separated by blanks: H I M Space Up\n"
           "                     Down Left Right F2 Esc, with Shift+ or Alt+ in front where the\n"
           "                     program binds them (Shift+Left, Alt+Enter)\n"
           "  --command ITEM     a menu item chosen after start-up, by its name (case does not\n"
           "                     matter; quote names with blanks) or its id; may be repeated:\n",
           MenuItemTable(),
           "  --out FILE.png     the picture to write (default tessary.png); - for standard output.\n"
           "                     A file is replaced whole (keeping its mode) once the picture is\n"
           "                     complete; a device or FIFO is written as it is\n"
           "  --list-devices     print adapters, devices, fullscreen modes and multisample types\n"
           "  --help             print this text\n"
           "  --version          print the program's version\n"
           "\n"
           "The device choice comes first; then keys and commands run in command-line order,\n"
           "each followed by the frame it asks for; a step that ends the program (Esc, Alt+X,\n"
           "Exit) may only come last.\n"
           "Exit status: 0 picture written, 1 rendering or writing failed, 2 usage error.\n");
}

}  // namespace capture
