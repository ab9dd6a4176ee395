// Answering the "Select Device" dialog through its controls.
#include "device_choice.h"


#include "catalogue/device_dialog.h"
#include "platform/d3d8/hardware_device.h"
#include "platform/win/native.h"
#include "text.h"

namespace capture {

using output::Cat;

namespace {

using platform::win::ControlView;

// The result points into `controls` and is valid only while that vector lives, so callers keep
// each snapshot in a named local. It is null when no control has the id; Offered and IndexOf
// accept that null.
const ControlView* Find(const std::vector<ControlView>& controls, int id) {
    for (const ControlView& control : controls) {
        if (control.id == id) return &control;
    }
    return nullptr;
}

// Builds the list for a refusal message: items A and B read "0 (A), 1 (B)" when numbered and "A,
// B" otherwise. The numbers are the same zero-based indexes that options.adapter is checked
// against. A missing list and an empty one both read "nothing".
std::string Offered(const ControlView* list, bool numbered) {
    if (list == nullptr || list->items.empty()) return "nothing";
    std::string text;
    for (size_t i = 0; i < list->items.size(); ++i) {
        if (!text.empty()) text += ", ";
        text += numbered ? Cat(std::to_string(i), " (", list->items[i], ")") : list->items[i];
    }
    return text;
}

// The match is exact, case and spaces included, and the first of equal items wins. A missing list
// gives -1 just as a missing item does, so callers need only test for a negative index.
int IndexOf(const ControlView* list, const std::string& item) {
    if (list == nullptr) return -1;
    for (size_t i = 0; i < list->items.size(); ++i) {
        if (list->items[i] == item) return static_cast<int>(i);
    }
    return -1;
}

// Picks `index` in a combo box unless it is already the selection.
void Pick(platform::display::HeadlessDisplay& display, HWND dialog, int id, int index) {
    const auto controls = platform::win::DialogControls(dialog);
    const ControlView* list = Find(controls, id);
    if (list != nullptr && list->selection != index) display.PickComboItem(dialog, id, index);
}

// The mode list's entry for the wanted mode: the given depth, else 32 bits, else 16.
int ModeIndex(const ControlView* modes, const ModeChoice& mode) {
    // The text has to equal the dialog's entry character for character: 640 by 480 at 16 bits
    // becomes "640 x 480 x 16".
    auto entry = [&](uint32_t bits) {
        return Cat(std::to_string(mode.width), " x ", std::to_string(mode.height), " x ", std::to_string(bits));
    };
    // A depth that was asked for is never swapped for another; if it is not in the list the result
    // is -1.
    if (mode.bits != 0) return IndexOf(modes, entry(mode.bits));
    const int deep = IndexOf(modes, entry(32));
    return deep >= 0 ? deep : IndexOf(modes, entry(16));
}

}  // namespace

// Each section reads the controls again, because a pick before it can have changed the lists. An
// option left out keeps the dialog's selection, except for fullscreen: without it the dialog is
// put into windowed mode.
bool ChooseInDialog(platform::display::HeadlessDisplay& display, HWND dialog, const Options& options,
                    std::string* error) {
    // Every refusal ends here, before OK is reached, so picks already made in the dialog are never
    // confirmed.
    auto fail = [&](const std::string& why) {
        *error = why;
        display.ClickButton(dialog, IDCANCEL);
        return false;
    };

    if (options.adapter) {
        const auto controls = platform::win::DialogControls(dialog);
        const ControlView* adapters = Find(controls, IdcAdapterList);
        // The null test must come first. With two adapters, 0 and 1 pass and 2 is refused.
        if (adapters == nullptr || *options.adapter >= adapters->items.size()) {
            return fail(Cat("adapter ", std::to_string(*options.adapter), " is not offered; the adapters are ",
                            Offered(adapters, true)));
        }
        Pick(display, dialog, IdcAdapterList, static_cast<int>(*options.adapter));
    }
    if (options.device) {
        const auto controls = platform::win::DialogControls(dialog);
        const ControlView* devices = Find(controls, IdcDeviceList);
        const int index = IndexOf(devices, *options.device);
        if (index < 0) {
            std::string why;
            // Only HAL has a reason that can be looked up. When that reason is empty, `why` stays
            // empty and the message simply goes on to the devices offered.
            if (*options.device == "HAL") {
                const std::string reason = platform::d3d8::HardwareDeviceUnavailableReason();
                if (!reason.empty()) why = Cat(" (", reason, ")");
            }
            return fail(Cat("device ", *options.device, " is not offered on this adapter", why, "; the devices are ",
                            Offered(devices, false)));
        }
        Pick(display, dialog, IdcDeviceList, index);
    }

    {
        const auto controls = platform::win::DialogControls(dialog);
        const ControlView* windowedRadio = Find(controls, IdcWindowedRadio);
        const ControlView* fullscreenRadio = Find(controls, IdcFullscreenRadio);
        if (options.fullscreen) {
            if (fullscreenRadio != nullptr && !fullscreenRadio->checked) {
                display.ClickButton(dialog, IdcFullscreenRadio);
            }
            // `controls` still shows the dialog as it was before the click on the radio button, so
            // the mode list is taken from a new snapshot.
            const auto refreshed = platform::win::DialogControls(dialog);
            const ControlView* modes = Find(refreshed, IdcFullscreenModeList);
            const int index = ModeIndex(modes, *options.fullscreen);
            if (index < 0) {
                // The depth is added only if one was given: "640x480x16" means that one entry is
                // missing, "640x480" that neither the 32-bit nor the 16-bit entry was found.
                std::string wanted =
                    Cat(std::to_string(options.fullscreen->width), "x", std::to_string(options.fullscreen->height));
                if (options.fullscreen->bits) wanted += Cat("x", std::to_string(options.fullscreen->bits));
                return fail(Cat("fullscreen mode ", wanted, " is not offered; the modes are ", Offered(modes, false)));
            }
            Pick(display, dialog, IdcFullscreenModeList, index);
        } else if (windowedRadio != nullptr && !windowedRadio->checked) {
            // This point is reached only if no fullscreen mode was asked for and the dialog is not
            // set to windowed. Nothing has been clicked in this block yet, so the modes in
            // `controls` can still be quoted.
            if (!windowedRadio->enabled) {
                const ControlView* modes = Find(controls, IdcFullscreenModeList);
                return fail(Cat("this device cannot render in a window; choose a mode with --fullscreen: ",
                                Offered(modes, false)));
            }
            display.ClickButton(dialog, IdcWindowedRadio);
        }
    }

    // Comes last because the types on offer depend on the device and mode picked above.
    if (options.samples) {
        const auto controls = platform::win::DialogControls(dialog);
        const ControlView* types = Find(controls, IdcMultiSampleList);
        // Zero stands for no multisampling and is looked up as "none"; 4 is looked up as "4
        // samples".
        const std::string wanted = *options.samples == 0 ? "none" : Cat(std::to_string(*options.samples), " samples");
        const int index = IndexOf(types, wanted);
        if (index < 0) {
            return fail(Cat("multisample type '", wanted, "' is not offered for this device and mode; the types are ",
                            Offered(types, false)));
        }
        Pick(display, dialog, IdcMultiSampleList, index);
    }

    display.ClickButton(dialog, IDOK);
    return true;
}

}  // namespace capture
