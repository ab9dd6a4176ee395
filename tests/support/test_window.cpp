#include "tests/support/test_window.h"

namespace tessary_test {

HWND CreateTestWindow(int width, int height) {
    constexpr char kClass[] = "Device test window";
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kClass;
    RegisterClassA(&windowClass);  // fails harmlessly when the class is there already
    return CreateWindowExA(0, kClass, "Device test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                           nullptr, nullptr);
}

}  // namespace tessary_test
