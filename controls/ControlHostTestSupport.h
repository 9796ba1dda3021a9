// Test support for the control host's own tests: a plain hidden top-level
// window to hold the controls.
#pragma once

#include <windows.h>

namespace controls::testing {

class ContainerWindow {
public:
    explicit ContainerWindow(int width = 300, int height = 200) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HostTestContainer";
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"container", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    ~ContainerWindow() { DestroyWindow(hwnd); }
    ContainerWindow(const ContainerWindow&) = delete;
    ContainerWindow& operator=(const ContainerWindow&) = delete;
    HWND hwnd;
};

}  // namespace controls::testing
