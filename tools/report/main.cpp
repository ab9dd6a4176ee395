// tessary-report: where a device takes its samples, measured through the Direct3D
// layer, against where it says it takes them.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "output.h"
#include "picture.h"
#include "platform/display/headless_display.h"
#include "output_file.h"
#include "png_file.h"
#include "run.h"
#include "tessary_version.h"

namespace {

// Hands the status back so that main can report and return in one statement.
int Fail(int status, const std::string& why) {
    std::fprintf(stderr, "tessary-report: %s\n", why.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Skips the program name, so ParseOptions sees only the arguments.
    const std::vector<std::string> args(argv + 1, argv + argc);
    report::Options options;
    std::string error;
    if (!report::ParseOptions(args, &options, &error)) {
        std::fprintf(stderr, "tessary-report: %s\n\n%s", error.c_str(), report::UsageText().c_str());
        return report::kExitUsage;
    }
    // Checked before any measuring, so a bad destination fails early and PNG bytes cannot mix with
    // the report text.
    if (options.picture && capture::IsStandardOutput(*options.picture)) {
        std::fprintf(stderr, "tessary-report: --picture cannot go to standard output, where the report goes\n\n%s",
                     report::UsageText().c_str());
        return report::kExitUsage;
    }
    std::string text;
    if (options.help) {
        text = report::UsageText();
    } else if (options.version) {
        text = std::string("tessary-report ") + TESSARY_VERSION + "\n";
    } else {
        // Installed before RunReport starts; help and version do not need a display.
        platform::display::SetCurrent(std::make_unique<platform::display::HeadlessDisplay>());
        report::DeviceReport result;
        const int status = report::RunReport(options, &result, &error);
        // The status from RunReport becomes the exit code unchanged, whereas later failures all
        // use kExitFailed.
        if (status != report::kExitOk) return Fail(status, error);
        // The picture goes first: if drawing or writing it fails, nothing has been printed to
        // standard output.
        if (options.picture) {
            platform::display::Image picture;
            if (!report::DrawPicture(result, &picture)) return Fail(report::kExitFailed, "cannot draw the picture: no font");
            if (!capture::WritePng(*options.picture, picture, &error)) return Fail(report::kExitFailed, error);
        }
        text = options.json ? report::FormatJson(result) : report::FormatTable(result);
    }
    // Help, version and report share this one exit, so a failed write to standard output gives a
    // failing status for each of them.
    if (!capture::PrintToStandardOutput(text, &error)) return Fail(report::kExitFailed, error);
    return report::kExitOk;
}
