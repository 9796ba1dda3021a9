// The object that speaks for a window of a class we register: the window
// procedure finds it in the window's user data, set at WM_NCCREATE from the
// last argument of CreateWindowEx, and hands it every message from then on.
//
//     class Panel : public win::WindowObject { ... LRESULT OnMessage(...) override; };
//     wc.lpfnWndProc = win::WindowObject::Procedure;
//     CreateWindowExW(..., instance, panel.CreateParam());
//
// A message for a window the object has let go of (Detach), or one that comes
// before WM_NCCREATE, goes to DefWindowProc.
#pragma once

#include <windows.h>

namespace win {

class WindowObject {
public:
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    // The window procedure of every class whose windows such objects speak for.
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    WindowObject() = default;
    virtual ~WindowObject() = default;

    // The last argument of CreateWindowEx for this object's window.
    void* CreateParam() { return this; }
    // The window's messages from WM_NCCREATE on, while it is attached.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Lets go of the window (its later messages go to DefWindowProc) and
    // returns it, for the caller to destroy when it wants to.
    HWND Detach();

    // The window; nullptr before WM_NCCREATE and after Detach.
    HWND hwnd_ = nullptr;
};

}  // namespace win
