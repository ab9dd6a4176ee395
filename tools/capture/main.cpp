// tessary-capture: renders the probe on the headless display and writes the
// presented frame as a PNG, or lists the device catalogue.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listing.h"
#include "options.h"
#include "output_file.h"
#include "platform/d3d8/hardware_device.h"
#include "platform/display/headless_display.h"
#include "png_file.h"
#include "probe/probe_app.h"
#include "capture_run.h"
#include "tessary_version.h"

namespace {

// Runs the tool from argument list to exit status. After parsing, main answers help and version at
// once; otherwise it installs the headless display and either lists the devices or runs the
// capture and writes its picture. Diagnostics and notices go to standard error, which leaves
// standard output to the requested text, the picture or its name. The display must be installed
// before a ProbeApp is put to work.
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

int UsageError(const std::string& why) {
    std::fprintf(stderr, "tessary-capture: %s\n\n%s", why.c_str(), capture::UsageText().c_str());
    return ExitUsage;
}

// Output the user asked for that cannot be written is a failure, not a success.
int Print(const std::string& text) {
    std::string error;
    if (!output::PrintToStandardOutput(text, &error)) {
        std::fprintf(stderr, "tessary-capture: %s\n", error.c_str());
        return ExitFailed;
    }
    return 0;
}

void PrintNotices(const std::vector<std::string>& notices) {
    for (const std::string& notice : notices) std::fprintf(stderr, "tessary-capture: notice: %s\n", notice.c_str());
}

int ListDevices(platform::display::HeadlessDisplay& display) {
    std::vector<std::string> notices;
    // Message boxes raised while the catalogue is built are answered with OK and collected, each
    // flattened to one line, for printing afterwards. The responder refers to the local vector, so
    // it must be in place before the build starts.
    display.SetMessageBoxResponder([&](const platform::display::MessageBoxRecord& box) {
        notices.push_back(capture::OneLine(box.text));
        return IDOK;
    });
    // The probe's own device test decides the vertex processing, as when it runs.
    ProbeApp app;
    app.direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (app.direct3d == nullptr) {
        std::fprintf(stderr, "tessary-capture: Direct3D is not available\n");
        return ExitFailed;
    }
    const HRESULT hr = app.BuildDeviceCatalogue();
    PrintNotices(notices);
    // A failure result alone does not end the listing: if at least one adapter was recorded, the
    // catalogue is still printed.
    if (FAILED(hr) && app.adapterCount == 0) {
        std::fprintf(stderr, "tessary-capture: no adapter has a usable device\n");
        app.direct3d->Release();
        app.direct3d = nullptr;
        return ExitFailed;
    }
    // The text is built before the Release below, because the listing still queries Direct3D for
    // multisample types.
    const std::string listing = capture::ListDevices(app);
    app.direct3d->Release();
    app.direct3d = nullptr;
    return Print(listing);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    capture::Options options;
    std::string error;
    if (!capture::ParseOptions(args, &options, &error)) return UsageError(error);
    if (options.help) return Print(capture::UsageText());
    if (options.version) return Print(std::string("tessary-capture ") + TESSARY_VERSION + "\n");

    auto owned = std::make_unique<platform::display::HeadlessDisplay>();
    platform::display::HeadlessDisplay& display = *owned;
    platform::display::SetCurrent(std::move(owned));
    if (options.listDevices) return ListDevices(display);

    // The program's warning does not say why it renders on the reference device; this does.
    // Where the hardware device is offered, the devices left out are said instead.
    if (const std::string why = platform::d3d8::HardwareDeviceUnavailableReason(); !why.empty()) {
        std::fprintf(stderr, "tessary-capture: the hardware device (HAL) is not offered: %s\n", why.c_str());
    } else {
        for (const std::string& passed : platform::d3d8::DevicesPassedOver())
            std::fprintf(stderr, "tessary-capture: not an adapter: %s\n", passed.c_str());
    }
    ProbeApp app;
    const capture::CaptureResult result = capture::RunCapture(app, display, options);
    PrintNotices(result.notices);
    if (result.outcome == capture::CaptureResult::UsageError) return UsageError(result.error);
    if (result.outcome != capture::CaptureResult::Rendered) {
        std::fprintf(stderr, "tessary-capture: rendering failed: %s\n", result.error.c_str());
        return ExitFailed;
    }
    // The picture's name goes to standard output, unless the picture itself does.
    const bool toStandardOutput = output::IsStandardOutput(options.out);
    if (!output::WritePng(options.out, result.image, &error)) {
        std::fprintf(stderr, "tessary-capture: %s\n", error.c_str());
        return ExitFailed;
    }
    return toStandardOutput ? 0 : Print(options.out + "\n");
}
