// Test support for every control test: the window that holds the controls.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>

namespace controls::testing {

// What a test's container window is like; the defaults give a hidden,
// frameless 300 x 200 window at the screen's top-left corner.
struct ContainerStyle {
    int left = 0;
    int top = 0;
    int width = 300;
    int height = 200;
    bool visible = false;
    bool topmost = false;         // above the rest: for tests that read the screen or move the pointer
    bool clipChildren = false;    // the parent paints nothing over its children
    DWORD frame = WS_POPUP;       // e.g. WS_OVERLAPPEDWINDOW for a caption and borders
    HBRUSH background = nullptr;  // a system-colour brush (COLOR_BTNFACE + 1) or one the test keeps alive
    WNDPROC procedure = DefWindowProcW;
    const wchar_t* title = L"";
};

class ContainerWindow {
public:
    explicit ContainerWindow(const ContainerStyle& style = {}) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        DWORD windowStyle = style.frame;
        if (style.visible) windowStyle |= WS_VISIBLE;
        if (style.clipChildren) windowStyle |= WS_CLIPCHILDREN;
        hwnd = CreateWindowExW(style.topmost ? WS_EX_TOPMOST : 0, ClassFor(style.procedure, style.background),
                               style.title, windowStyle, style.left, style.top, style.width, style.height, nullptr,
                               nullptr, instance, nullptr);
        if (style.visible) UpdateWindow(hwnd);
    }
    ContainerWindow(int width, int height) : ContainerWindow(ContainerStyle{.width = width, .height = height}) {}
    ~ContainerWindow() { DestroyWindow(hwnd); }
    ContainerWindow(const ContainerWindow&) = delete;
    ContainerWindow& operator=(const ContainerWindow&) = delete;
    HWND hwnd;

private:
    // One window class for each procedure and background the tests use.
    static const wchar_t* ClassFor(WNDPROC procedure, HBRUSH background) {
        static std::map<std::pair<WNDPROC, HBRUSH>, std::wstring> names;
        auto [at, added] = names.try_emplace({procedure, background});
        if (added) {
            at->second = L"ControlTestContainer" + std::to_wstring(names.size());
            WNDCLASSW wc{};
            wc.lpfnWndProc = procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            wc.hbrBackground = background;
            wc.lpszClassName = at->second.c_str();
            RegisterClassW(&wc);
        }
        return at->second.c_str();
    }
};

// The brush of a container painted in the button face colour, as a dialog is.
inline HBRUSH ButtonFaceBrush() { return reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)); }

}  // namespace controls::testing
