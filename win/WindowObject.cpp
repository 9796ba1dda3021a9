#include "WindowObject.h"

#include <utility>

namespace win {

LRESULT CALLBACK WindowObject::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* object = static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (object) object->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    }
    auto* object = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The window of an object that has moved on to another window (or none)
    // is no longer its own.
    if (!object || object->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
    return object->OnMessage(message, wParam, lParam);
}

HWND WindowObject::Detach() {
    const HWND hwnd = std::exchange(hwnd_, nullptr);
    if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return hwnd;
}

}  // namespace win
