// A display without a screen: virtual monitors, windows kept in memory, the last
// image presented into each window, and input that a test injects. Injected input
// enters the window layer through its InputSink exactly as a desktop's input does.
//
// Two ways to drive it:
// - at once: the input calls (PressKey, ChooseMenu, ...) go to the sink before they
//   return; the test then pumps the window layer's messages itself;
// - by script: Then() queues actions that the display performs one at a time from
//   PumpEvents, each only on an idle turn (the program found its queue empty after
//   the previous action's messages were handled), so a whole message loop can be
//   driven and every action is followed by the frame it asks for. When the script
//   runs out, the display presses the close box of every top-level window once (see
//   SetCloseWhenScriptEnds); after that PumpEvents reports that nothing can come.
//   Without that close, a waiting PumpEvents blocks as a desktop's does while the
//   user does nothing, until Wake (a message posted from another thread).
//
// Modal user interface is answered by responders on an idle turn, innermost first:
// message boxes (default: OK, text and caption written to standard error), dialogs
// (default: the Cancel button) and popup menus (default: nothing chosen).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/display.h"

namespace platform::display {

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    int result = 0;  // 0 while open
};

struct PopupMenuRecord {
    HWND owner = nullptr;
    HMENU menu = nullptr;
    POINT screen{};
    UINT flags = 0;
    uint16_t chosen = 0;  // the id the responder picked, 0 for none
};

class HeadlessDisplay final : public Display {
public:
    using Action = std::function<void(HeadlessDisplay&)>;
    using MessageBoxResponder = std::function<int(const MessageBoxRecord&)>;
    // Acts on the dialog's controls as a user would (PickComboItem, ClickButton, ...).
    using DialogResponder = std::function<void(HeadlessDisplay&, HWND dialog)>;
    // Returns the id of the item to choose, 0 for none.
    using PopupMenuResponder = std::function<uint16_t(HeadlessDisplay&, const PopupMenuRecord&)>;
    using PresentObserver = std::function<void(HWND, const Image&)>;
    // Stands in for the wait for a monitor's refresh: called with the monitor and its
    // refresh rate where WaitForRefresh would sleep until the next refresh.
    using RefreshHook = std::function<void(uint32_t monitor, uint32_t hz)>;

    // One 1920 x 1080 monitor, desktop X8R8G8B8 at 60 Hz, with the standard modes.
    HeadlessDisplay();
    explicit HeadlessDisplay(std::vector<Monitor> monitors);

    // The monitor's own resolution and every standard one from 640 x 400 up that fits
    // inside it, each in X8R8G8B8 (22) and R5G6B5 (23), each at 60 and 75 Hz; sorted
    // by width, height, format, refresh rate.
    static std::vector<DisplayMode> StandardModes(uint32_t width, uint32_t height);
    // A monitor named "Headless monitor <index>" at `origin` with the standard modes.
    static Monitor MakeMonitor(uint32_t index, uint32_t width, uint32_t height, int32_t desktopFormat = 22,
                               uint32_t refreshRate = 60, POINT origin = {0, 0});

    // ---- test API: monitors
    void SetMonitors(std::vector<Monitor> monitors);
    void SetDesktopMode(uint32_t monitor, const DisplayMode& mode);
    void SetModes(uint32_t monitor, std::vector<DisplayMode> modes);

    // ---- test API: windows and pictures
    std::vector<HWND> Windows() const;  // live native windows, in creation order
    bool GetWindowState(HWND window, WindowState* state) const;
    // Presents into the window so far; images and counts stay readable after the
    // window is destroyed (handles are never reused).
    uint32_t PresentCount(HWND window) const;
    void SetPresentObserver(PresentObserver observer);

    // ---- test API: the monitors' refresh. WaitForRefresh sleeps until the monitor's
    // next virtual refresh (at its desktop rate) unless a hook is set, which is then
    // called instead; either way the wait is counted.
    void WaitForRefresh(uint32_t monitor) override;
    void SetRefreshHook(RefreshHook hook);
    uint32_t RefreshWaits(uint32_t monitor) const;
    bool CursorVisible() const { return cursorVisible_; }

    // ---- test API: input, delivered at once. Points are client coordinates.
    void KeyDown(HWND window, uint32_t virtualKey, uint32_t modifiers = 0);
    void KeyUp(HWND window, uint32_t virtualKey, uint32_t modifiers = 0);
    void PressKey(HWND window, uint32_t virtualKey, uint32_t modifiers = 0);  // down, then up
    // Opens the menu bar, chooses the item and closes the menu. A greyed, disabled or
    // missing item is not chosen (the menu opens and closes); returns whether it was.
    bool ChooseMenu(HWND window, uint16_t id);
    void OpenAndCloseMenu(HWND window);
    void RightClick(HWND window, POINT client);
    void MovePointer(HWND window, POINT client);
    // A user's move or resize: begin, the new outer rectangle, end.
    void MoveWindowTo(HWND window, const RECT& windowRect);
    void Minimise(HWND window);
    void Restore(HWND window);
    void SetFocus(HWND window, bool focused);
    void ClickCloseBox(HWND window);
    void Expose(HWND window);
    // Acts on a dialog's control by id; false when the dialog has no such control.
    bool PickComboItem(HWND dialog, int controlId, int index);
    bool ClickButton(HWND dialog, int controlId);

    // ---- test API: script
    void Then(Action action);
    size_t PendingActions() const { return script_.size() - nextAction_; }
    // Default true: when the script is exhausted, press the close box of every
    // top-level window on the next idle turn, so a scripted run ends by itself.
    // False: once the script is done, a PumpEvents that waits blocks until Wake.
    void SetCloseWhenScriptEnds(bool close) { closeWhenScriptEnds_ = close; }
    // From any thread: whether a PumpEvents is blocked right now, and how many times
    // one has blocked so far.
    bool Blocked() const { return blocked_.load(); }
    uint64_t BlockedWaits() const { return blockedWaits_.load(); }
    // Ends a run that has no script: the close boxes are pressed at the first idle
    // turn after the script (if any) is done. A program that runs headless without a
    // test to drive it calls this so that it draws its first frame and ends.
    void CloseWhenIdle();

    // ---- test API: modal answers and their logs
    void SetMessageBoxResponder(MessageBoxResponder responder);
    void SetDialogResponder(DialogResponder responder);
    void SetPopupMenuResponder(PopupMenuResponder responder);
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return messageBoxes_; }
    const std::vector<PopupMenuRecord>& PopupMenus() const { return popupMenus_; }
    const std::vector<HWND>& DialogsOpened() const { return dialogsOpened_; }

    // ---- Display
    const char* Name() const override { return "headless"; }
    uint32_t MonitorCount() const override { return static_cast<uint32_t>(monitors_.size()); }
    Monitor GetMonitor(uint32_t index) const override;
    void SetInputSink(InputSink* sink) override;
    void WindowCreated(HWND window, const WindowState& state) override;
    void WindowChanged(HWND window, const WindowState& state) override;
    void WindowDestroyed(HWND window) override;
    void Present(HWND window, const Image& image) override;
    void PresentTaking(HWND window, Image* image) override;
    bool LastPresented(HWND window, Image* image) const override;
    bool PumpEvents(bool wait) override;
    void Wake() override;
    void SetCursorVisible(HWND window, bool visible) override;
    POINT CursorPos() const override { return cursor_; }
    void OpenPopupMenu(HWND owner, HMENU menu, POINT screen, UINT flags) override;
    bool PopupMenuOpen() const override;
    void OpenDialog(HWND dialog) override;
    void CloseDialog(HWND dialog) override;
    int OpenMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    int MessageBoxResult(int box) const override;

private:
    struct Modal {
        enum Kind { Box, Popup, Dialog } kind;
        int index = 0;      // message box or popup record
        HWND dialog = nullptr;
        int stage = 0;      // dialogs: 0 responder due, 1 close box due, 2 nothing left
    };

    bool IdleTurn(bool wait) const;
    // Blocks until Wake, which may have come already.
    void BlockUntilWoken();
    void MarkActed();
    bool AnswerModal();  // false when the innermost modal can no longer be answered
    POINT ToScreen(HWND window, POINT client) const;

    std::vector<Monitor> monitors_;
    InputSink* sink_ = nullptr;
    std::map<HWND, WindowState> windows_;
    std::vector<HWND> windowOrder_;
    std::map<HWND, Image> presented_;
    std::map<HWND, uint32_t> presentCounts_;
    PresentObserver presentObserver_;
    RefreshHook refreshHook_;
    std::map<uint32_t, uint32_t> refreshWaits_;
    POINT cursor_{};
    bool cursorVisible_ = true;

    std::vector<Action> script_;
    size_t nextAction_ = 0;
    bool scriptUsed_ = false;
    bool closeWhenScriptEnds_ = true;
    bool closeDone_ = false;
    uint64_t idleMark_ = 0;

    std::mutex wakeMutex_;
    std::condition_variable wakeSignal_;
    bool woken_ = false;  // guarded by wakeMutex_
    std::atomic<bool> blocked_{false};
    std::atomic<uint64_t> blockedWaits_{0};

    std::vector<Modal> modals_;
    std::vector<MessageBoxRecord> messageBoxes_;
    std::vector<PopupMenuRecord> popupMenus_;
    std::vector<HWND> dialogsOpened_;
    MessageBoxResponder messageBoxResponder_;
    DialogResponder dialogResponder_;
    PopupMenuResponder popupMenuResponder_;
};

}  // namespace platform::display
