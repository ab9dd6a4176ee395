#include "tests/support/headless_session.h"

#include <memory>

#include "platform/win/native.h"

namespace tessary::testing {
namespace {

platform::display::HeadlessDisplay& Install(std::unique_ptr<platform::display::HeadlessDisplay> display) {
    platform::win::ResetWindowLayer();
    platform::display::HeadlessDisplay& ref = *display;
    platform::display::SetCurrent(std::move(display));
    return ref;
}

}  // namespace

HeadlessSession::HeadlessSession() : display(Install(std::make_unique<platform::display::HeadlessDisplay>())) {}

HeadlessSession::HeadlessSession(std::vector<platform::display::Monitor> monitors)
    : display(Install(std::make_unique<platform::display::HeadlessDisplay>(std::move(monitors)))) {}

HeadlessSession::~HeadlessSession() {
    platform::win::ResetWindowLayer();
    platform::display::SetCurrent(nullptr);
}

}  // namespace tessary::testing
