// The process's current display and the input sink every display delivers to.
#include "platform/display/display.h"
#include "platform/display/headless_display.h"

namespace platform::display {
namespace {

struct CurrentDisplay {
    std::unique_ptr<Display> display;
    InputSink* sink = nullptr;
};

// The local static is built on first call, so use during static initialisation elsewhere is fine.
CurrentDisplay& Process() {
    static CurrentDisplay state;
    return state;
}

}  // namespace

Display& Current() {
    CurrentDisplay& s = Process();
    if (!s.display) {
        s.display = std::make_unique<HeadlessDisplay>();
        s.display->SetInputSink(s.sink);
    }
    return *s.display;
}

std::unique_ptr<Display> SetCurrent(std::unique_ptr<Display> display) {
    CurrentDisplay& s = Process();
    std::unique_ptr<Display> previous = std::move(s.display);
    // The caller receives the old display detached, so it no longer holds the sink.
    if (previous) previous->SetInputSink(nullptr);
    s.display = std::move(display);
    if (s.display) s.display->SetInputSink(s.sink);
    return previous;
}

// Reads the state directly instead of through Current(), which would create a display.
void WakeCurrent() {
    CurrentDisplay& s = Process();
    if (s.display) s.display->Wake();
}

void RegisterInputSink(InputSink* sink) {
    CurrentDisplay& s = Process();
    // Stored before Current() runs, because that call may create the headless display and hand it
    // this sink.
    s.sink = sink;
    Current().SetInputSink(sink);
}

}  // namespace platform::display
