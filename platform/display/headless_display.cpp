// The headless display: monitors, windows and pictures in memory, injected input,
// a script of actions performed on idle turns, and responders for modal interface.
#include "platform/display/headless_display.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>

#include "platform/display/refresh.h"
#include "platform/win/user.h"

namespace platform::display {
namespace {

constexpr int32_t kFormatX8R8G8B8 = 22;
constexpr int32_t kFormatR5G6B5 = 23;

struct Resolution {
    uint32_t width, height;
};

// Resolutions a monitor offers besides its own, smallest first.
constexpr Resolution kStandardResolutions[] = {
    {640, 400},   {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
    {1280, 800},  {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1600, 1200},
    {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {2560, 1600}, {3840, 2160},
};

}  // namespace

// Takes the table sizes that fit in both directions and adds the monitor's own size when the table
// lacks it. Every size comes in two formats at 60 and 75 Hz. For 1366x768 six sizes fit (1280x800
// is too tall), which gives 24 modes; 1000x700 gets three table sizes plus its own, so 16. A zero
// width or height gives an empty list.
std::vector<DisplayMode> HeadlessDisplay::StandardModes(uint32_t width, uint32_t height) {
    std::vector<Resolution> sizes;
    for (const Resolution& r : kStandardResolutions)
        if (r.width <= width && r.height <= height) sizes.push_back(r);
    bool ownListed = std::any_of(sizes.begin(), sizes.end(),
                                 [&](const Resolution& r) { return r.width == width && r.height == height; });
    if (!ownListed && width > 0 && height > 0) sizes.push_back({width, height});
    std::vector<DisplayMode> modes;
    for (const Resolution& r : sizes)
        for (int32_t format : {kFormatX8R8G8B8, kFormatR5G6B5})
            for (uint32_t rate : {60u, 75u}) modes.push_back({r.width, r.height, rate, format});
    // The list is ordered by width, height, format and then rate, so all modes of one size stand
    // together, and within a size those of one format.
    std::sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
        return std::tie(a.width, a.height, a.format, a.refreshRate) <
               std::tie(b.width, b.height, b.format, b.refreshRate);
    });
    return modes;
}

Monitor HeadlessDisplay::MakeMonitor(uint32_t index, uint32_t width, uint32_t height, int32_t desktopFormat,
                                     uint32_t refreshRate, POINT origin) {
    Monitor m;
    m.name = "Headless monitor " + std::to_string(index);
    // Right and bottom are exclusive: 1280x1024 at origin (1920, 0) gives left 1920, top 0, right
    // 3200, bottom 1024. The mode list below depends on the size alone; the format and rate passed
    // in reach only the desktop mode.
    m.bounds = {origin.x, origin.y, origin.x + static_cast<LONG>(width), origin.y + static_cast<LONG>(height)};
    m.desktop = {width, height, refreshRate, desktopFormat};
    m.modes = StandardModes(width, height);
    return m;
}

HeadlessDisplay::HeadlessDisplay() : HeadlessDisplay(std::vector<Monitor>{MakeMonitor(0, 1920, 1080)}) {}

HeadlessDisplay::HeadlessDisplay(std::vector<Monitor> monitors) : monitors_(std::move(monitors)) {
    // There is at least one monitor from here on, which the cursor's starting point relies on: the
    // middle of monitor 0, (960, 540) for the default one.
    if (monitors_.empty()) monitors_.push_back(MakeMonitor(0, 1920, 1080));
    cursor_ = {(monitors_[0].bounds.left + monitors_[0].bounds.right) / 2,
               (monitors_[0].bounds.top + monitors_[0].bounds.bottom) / 2};
}

// ---- monitors -------------------------------------------------------------------

void HeadlessDisplay::SetMonitors(std::vector<Monitor> monitors) {
    // An empty list is ignored, so the display keeps at least one monitor. The cursor stays where
    // it was.
    if (!monitors.empty()) monitors_ = std::move(monitors);
}

void HeadlessDisplay::SetDesktopMode(uint32_t monitor, const DisplayMode& mode) {
    // Changes the desktop mode alone; bounds and the mode list keep their values. An unknown index
    // is ignored, as in SetModes.
    if (monitor < monitors_.size()) monitors_[monitor].desktop = mode;
}

void HeadlessDisplay::SetModes(uint32_t monitor, std::vector<DisplayMode> modes) {
    if (monitor < monitors_.size()) monitors_[monitor].modes = std::move(modes);
}

Monitor HeadlessDisplay::GetMonitor(uint32_t index) const {
    return index < monitors_.size() ? monitors_[index] : Monitor{};
}

// ---- windows and pictures -----------------------------------------------------

void HeadlessDisplay::WindowCreated(HWND window, const WindowState& state) {
    // A handle announced again keeps its place in the creation order and only has its state
    // replaced.
    if (!windows_.count(window)) windowOrder_.push_back(window);
    windows_[window] = state;
}

void HeadlessDisplay::WindowChanged(HWND window, const WindowState& state) {
    auto it = windows_.find(window);
    if (it != windows_.end()) it->second = state;
}

void HeadlessDisplay::WindowDestroyed(HWND window) {
    // The last picture and the present count are kept, so LastPresented and PresentCount still
    // answer for a destroyed window.
    windows_.erase(window);
    windowOrder_.erase(std::remove_if(windowOrder_.begin(), windowOrder_.end(),
                                      [&](HWND w) { return w == window; }),
                       windowOrder_.end());
}

std::vector<HWND> HeadlessDisplay::Windows() const { return windowOrder_; }

bool HeadlessDisplay::GetWindowState(HWND window, WindowState* state) const {
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    // A null state is allowed and makes this a plain test for the window's existence.
    if (state) *state = it->second;
    return true;
}

void HeadlessDisplay::Present(HWND window, const Image& image) {
    // A picture for an unknown window is dropped without being counted or shown to the observer.
    // The observer runs last, when picture and count are already up to date.
    if (!windows_.count(window)) return;
    presented_[window] = image;
    ++presentCounts_[window];
    if (presentObserver_) presentObserver_(window, image);
}

void HeadlessDisplay::PresentTaking(HWND window, Image* image) {
    if (!windows_.count(window)) return;
    Image& kept = presented_[window];
    // The swap hands the caller the previously presented image, or a default one on the first
    // call. From here *image is the old picture, so the observer must be given kept.
    std::swap(kept, *image);
    ++presentCounts_[window];
    if (presentObserver_) presentObserver_(window, kept);
}

bool HeadlessDisplay::LastPresented(HWND window, Image* image) const {
    auto it = presented_.find(window);
    if (it == presented_.end()) return false;
    if (image) *image = it->second;
    return true;
}

uint32_t HeadlessDisplay::PresentCount(HWND window) const {
    auto it = presentCounts_.find(window);
    return it == presentCounts_.end() ? 0 : it->second;
}

void HeadlessDisplay::SetPresentObserver(PresentObserver observer) { presentObserver_ = std::move(observer); }

void HeadlessDisplay::WaitForRefresh(uint32_t monitor) {
    // The wait is counted whether a hook or a real sleep serves it. A hook replaces the sleep
    // entirely, so no time passes here; it gets kVirtualRefreshHz when the monitor is unknown or
    // its desktop rate is 0.
    ++refreshWaits_[monitor];
    const uint32_t hz = monitor < monitors_.size() ? monitors_[monitor].desktop.refreshRate : 0;
    if (refreshHook_) {
        refreshHook_(monitor, hz != 0 ? hz : kVirtualRefreshHz);
        return;
    }
    SleepUntilNextRefresh(hz);
}

void HeadlessDisplay::SetRefreshHook(RefreshHook hook) { refreshHook_ = std::move(hook); }

uint32_t HeadlessDisplay::RefreshWaits(uint32_t monitor) const {
    auto it = refreshWaits_.find(monitor);
    return it == refreshWaits_.end() ? 0 : it->second;
}

void HeadlessDisplay::SetCursorVisible(HWND, bool visible) { cursorVisible_ = visible; }

// ---- input ----------------------------------------------------------------------

POINT HeadlessDisplay::ToScreen(HWND window, POINT client) const {
    // Adds the client area's corner: client (10, 20) in an area starting at (100, 50) is screen
    // (110, 70). For an unknown window the point is returned unchanged.
    auto it = windows_.find(window);
    if (it == windows_.end()) return client;
    return {it->second.clientRect.left + client.x, it->second.clientRect.top + client.y};
}

void HeadlessDisplay::KeyDown(HWND window, uint32_t virtualKey, uint32_t modifiers) {
    if (sink_) sink_->Key(window, virtualKey, true, modifiers);
}

void HeadlessDisplay::KeyUp(HWND window, uint32_t virtualKey, uint32_t modifiers) {
    if (sink_) sink_->Key(window, virtualKey, false, modifiers);
}

void HeadlessDisplay::PressKey(HWND window, uint32_t virtualKey, uint32_t modifiers) {
    KeyDown(window, virtualKey, modifiers);
    KeyUp(window, virtualKey, modifiers);
}

bool HeadlessDisplay::ChooseMenu(HWND window, uint16_t id) {
    if (!sink_) return false;
    HMENU menu = GetMenu(window);
    // All bits set is the answer for a missing item, and a window without a menu is given the same
    // value. The state is read before MenuLoop begins, so what the sink does on that call no
    // longer affects the choice.
    UINT state = menu ? GetMenuState(menu, id, MF_BYCOMMAND) : 0xFFFFFFFFu;
    bool choosable = state != 0xFFFFFFFFu && !(state & (MF_GRAYED | MF_DISABLED | MF_POPUP | MF_SEPARATOR));
    // The loop is opened and closed even for an item that can't be chosen, like a user who opens
    // the menu and leaves it. The result tells whether MenuCommand was sent.
    sink_->MenuLoop(window, true);
    if (choosable) sink_->MenuCommand(window, id);
    sink_->MenuLoop(window, false);
    return choosable;
}

void HeadlessDisplay::OpenAndCloseMenu(HWND window) {
    if (!sink_) return;
    sink_->MenuLoop(window, true);
    sink_->MenuLoop(window, false);
}

void HeadlessDisplay::RightClick(HWND window, POINT client) {
    // The cursor moves even when no sink is set; the sink gets the same point in screen
    // coordinates.
    cursor_ = ToScreen(window, client);
    if (sink_) sink_->ContextClick(window, cursor_);
}

void HeadlessDisplay::MovePointer(HWND window, POINT client) {
    cursor_ = ToScreen(window, client);
    if (sink_) sink_->PointerMove(window, cursor_);
}

void HeadlessDisplay::MoveWindowTo(HWND window, const RECT& windowRect) {
    if (!sink_) return;
    // Moved comes between the begin and end of a move, the order a user's drag gives. The stored
    // WindowState is not touched here; WindowChanged replaces it.
    sink_->MoveSize(window, true);
    sink_->Moved(window, windowRect);
    sink_->MoveSize(window, false);
}

void HeadlessDisplay::Minimise(HWND window) {
    if (sink_) sink_->Minimised(window, true);
}

void HeadlessDisplay::Restore(HWND window) {
    if (sink_) sink_->Minimised(window, false);
}

void HeadlessDisplay::SetFocus(HWND window, bool focused) {
    if (sink_) sink_->Focus(window, focused);
}

void HeadlessDisplay::ClickCloseBox(HWND window) {
    if (sink_) sink_->CloseBox(window);
}

void HeadlessDisplay::Expose(HWND window) {
    if (sink_) sink_->Expose(window);
}

bool HeadlessDisplay::PickComboItem(HWND dialog, int controlId, int index) {
    // True means that the pick was passed on, not that it took effect: the index goes to the sink
    // as given.
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !sink_) return false;
    sink_->ComboPick(control, index);
    return true;
}

bool HeadlessDisplay::ClickButton(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    if (!control || !sink_) return false;
    sink_->ButtonClick(control);
    return true;
}

// ---- script and modal answers ------------------------------------------------------

void HeadlessDisplay::SetInputSink(InputSink* sink) {
    // The sink is set before the mark is taken, because the mark is read from the new sink's idle
    // count.
    sink_ = sink;
    MarkActed();
}

// The first action of a script waits for an idle turn after it was queued.
void HeadlessDisplay::Then(Action action) {
    // This must be asked before the push, while the count can still be 0. Actions queued behind
    // others leave the mark alone.
    if (PendingActions() == 0) MarkActed();
    script_.push_back(std::move(action));
    scriptUsed_ = true;
    // Allows the closing step again, so a script queued after an earlier one finished also ends by
    // closing the windows.
    closeDone_ = false;
}

void HeadlessDisplay::CloseWhenIdle() {
    if (PendingActions() == 0) MarkActed();
    // Counts as a script without actions: PumpEvents reaches its closing step once modals and
    // queued actions are done, if closeWhenScriptEnds_ is set.
    scriptUsed_ = true;
    closeDone_ = false;
}

void HeadlessDisplay::SetMessageBoxResponder(MessageBoxResponder responder) {
    messageBoxResponder_ = std::move(responder);
}

void HeadlessDisplay::SetDialogResponder(DialogResponder responder) { dialogResponder_ = std::move(responder); }

void HeadlessDisplay::SetPopupMenuResponder(PopupMenuResponder responder) {
    popupMenuResponder_ = std::move(responder);
}

// An idle turn: the program waits, or it found its queue empty since the display last acted.
bool HeadlessDisplay::IdleTurn(bool wait) const {
    if (wait || !sink_) return true;
    // With the mark at 7, a count of 7 means no idle look since the last act, and 8 lets the next
    // step run.
    return sink_->QueueEmpty() && sink_->IdleTurns() > idleMark_;
}

void HeadlessDisplay::MarkActed() { idleMark_ = sink_ ? sink_->IdleTurns() : 0; }

void HeadlessDisplay::OpenPopupMenu(HWND owner, HMENU menu, POINT screen, UINT flags) {
    popupMenus_.push_back({owner, menu, screen, flags, 0});
    // The modal holds an index because the record list may grow. The record outlives the modal, so
    // the choice can be read later.
    modals_.push_back({Modal::Popup, static_cast<int>(popupMenus_.size()) - 1, nullptr, 0});
    MarkActed();
}

bool HeadlessDisplay::PopupMenuOpen() const {
    return std::any_of(modals_.begin(), modals_.end(), [](const Modal& m) { return m.kind == Modal::Popup; });
}

void HeadlessDisplay::OpenDialog(HWND dialog) {
    dialogsOpened_.push_back(dialog);
    modals_.push_back({Modal::Dialog, 0, dialog, 0});
    MarkActed();
}

void HeadlessDisplay::CloseDialog(HWND dialog) {
    // Searches the whole stack, since a message box or popup may lie above the dialog being
    // closed.
    modals_.erase(std::remove_if(modals_.begin(), modals_.end(),
                                 [&](const Modal& m) { return m.kind == Modal::Dialog && m.dialog == dialog; }),
                  modals_.end());
}

int HeadlessDisplay::OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    messageBoxes_.push_back({owner, text, caption, type, 0});
    // Box numbers start at 1 and the modal's index at 0: the first box returns 1 and has index 0.
    int box = static_cast<int>(messageBoxes_.size());
    modals_.push_back({Modal::Box, box - 1, nullptr, 0});
    MarkActed();
    return box;
}

int HeadlessDisplay::MessageBoxResult(int box) const {
    // A result of 0 means still open, so an unknown number gets IDCANCEL and can't be taken for an
    // open box.
    if (box < 1 || box > static_cast<int>(messageBoxes_.size())) return IDCANCEL;
    return messageBoxes_[static_cast<size_t>(box) - 1].result;
}

bool HeadlessDisplay::AnswerModal() {
    // The stack must not be empty; PumpEvents checks that. The copy stays valid while responders
    // open or close other modals.
    Modal top = modals_.back();
    switch (top.kind) {
    case Modal::Box: {
        // Popped before the responder runs: a modal opened by the responder would otherwise be on
        // top and be removed instead.
        modals_.pop_back();
        MessageBoxRecord record = messageBoxes_[static_cast<size_t>(top.index)];
        int result = IDOK;
        if (messageBoxResponder_) {
            result = messageBoxResponder_(record);
        } else {
            std::fprintf(stderr, "%s: %s\n", record.caption.c_str(), record.text.c_str());
        }
        // The record is looked up again by index because the responder may have added boxes. Zero
        // or less becomes IDOK, as 0 would leave the box open.
        messageBoxes_[static_cast<size_t>(top.index)].result = result > 0 ? result : IDOK;
        return true;
    }
    case Modal::Popup: {
        modals_.pop_back();
        PopupMenuRecord record = popupMenus_[static_cast<size_t>(top.index)];
        uint16_t chosen = popupMenuResponder_ ? popupMenuResponder_(*this, record) : 0;
        popupMenus_[static_cast<size_t>(top.index)].chosen = chosen;
        if (chosen != 0 && sink_) sink_->MenuCommand(record.owner, chosen);
        return true;
    }
    case Modal::Dialog: {
        // A dialog stays on the stack until CloseDialog and gets two tries: stage 0 asks the
        // responder or clicks Cancel, stage 1 uses the close box. After that false reports that
        // nothing more can be done.
        if (top.stage >= 2) return false;
        // Raised before the calls below, which may change the stack so that back() is another
        // modal.
        modals_.back().stage = top.stage + 1;
        if (top.stage == 0) {
            if (dialogResponder_) {
                dialogResponder_(*this, top.dialog);
            } else if (!ClickButton(top.dialog, IDCANCEL)) {
                ClickCloseBox(top.dialog);
            }
        } else {
            // The responder left the dialog open: close it as a user would.
            ClickCloseBox(top.dialog);
        }
        return true;
    }
    }
    return false;
}

// Takes at most one step per call, in this order: the top modal, the next script action, closing
// the windows, blocking. False means that the top dialog has used up its tries, or that nothing is
// left to do and blocking doesn't apply.
bool HeadlessDisplay::PumpEvents(bool wait) {
    if (!IdleTurn(wait)) return true;
    if (!modals_.empty()) {
        // With the idle count at 7 the mark becomes 7 and, after the answer, 8, so a call without
        // wait acts next at 9.
        MarkActed();
        const bool answered = AnswerModal();
        // The look at the queue that follows this answer is the modal loop's, not an
        // idle turn of the loop the program returns to once the modal state ends.
        ++idleMark_;
        return answered;
    }
    if (nextAction_ < script_.size()) {
        MarkActed();
        // The action is copied and the position advanced before it runs, because it may queue more
        // actions and so move the script's storage, or pump events itself.
        Action action = script_[nextAction_++];
        action(*this);
        return true;
    }
    if (scriptUsed_ && closeWhenScriptEnds_ && !closeDone_) {
        // Set before any window is closed, so a pump made during the closing doesn't start it
        // again.
        closeDone_ = true;
        MarkActed();
        // A copy, since a close box may destroy windows and change windowOrder_. Each handle is
        // looked up again for the same reason; dialogs and child windows are left out.
        std::vector<HWND> order = windowOrder_;
        for (HWND w : order) {
            auto it = windows_.find(w);
            if (it != windows_.end() && !it->second.isDialog && !(it->second.style & WS_CHILD)) ClickCloseBox(w);
        }
        return true;
    }
    if (wait && !closeWhenScriptEnds_) {
        // Nothing more of its own: like a desktop whose user does nothing, wait for
        // something from outside.
        BlockUntilWoken();
        return true;
    }
    return false;
}

void HeadlessDisplay::Wake() {
    {
        // The flag is set under the lock, so a wake can't slip in between the waiter's check and
        // its sleep and be lost.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        woken_ = true;
    }
    wakeSignal_.notify_all();
}

void HeadlessDisplay::BlockUntilWoken() {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // A wake that came earlier is used up at once without blocking, and several of them count as
    // one. Only real blocks raise blockedWaits_.
    if (!woken_) {
        ++blockedWaits_;
        blocked_ = true;
        // The wait releases the lock, so Wake can get in, and the condition keeps a spurious
        // wakeup from ending it.
        wakeSignal_.wait(lock, [this] { return woken_; });
        blocked_ = false;
    }
    woken_ = false;
}

}  // namespace platform::display
