// A top-level window of the program with the life cycle the programs rely on:
// load (creates the window hidden and runs the load handler), show, hide and
// unload (runs the unload handler, which may cancel). The window's close box
// unloads it the same way. Forms are owned by the host's hidden window.
#pragma once
#include <windows.h>
#include <string>

#include "WindowObject.h"

namespace common {

class Form : private win::WindowObject {
public:
    Form() = default;
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Creates the window (hidden) and runs OnCreate, then the load handler.
    // False when the window could not be created. Loading a loaded form does
    // nothing and answers true.
    bool Load();
    // Loads the form first when needed, then shows it.
    void Show();
    void Hide();
    // Runs the unload handler; unless it cancels, destroys the window.
    // Returns true when the form is unloaded afterwards.
    bool Unload();

    bool IsLoaded() const { return hwnd_ != nullptr; }
    HWND hwnd() const { return hwnd_; }
    void SetCaption(const std::wstring& caption);

    // The form under the active window, if any; message boxes are owned by it.
    static Form* Active();
    // Gives forms that want dialog keys (Tab between controls) the message
    // first; true when the message was handled. Called by the message pump.
    static bool PreTranslate(MSG& msg);
    // How many forms are loaded.
    static int LoadedCount();

protected:
    struct Layout {
        std::wstring className;  // window class, registered on first use
        std::wstring caption;
        DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        DWORD exStyle = WS_EX_APPWINDOW;
        int clientWidth = 400;  // pixels
        int clientHeight = 300;
        HICON icon = nullptr;  // not owned; shared icons from LoadIcon/LoadImage(LR_SHARED)
        HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        bool dialogKeys = true;  // Tab/Shift+Tab move between child controls
        int dpi = 0;             // the DPI the sizes above are for; 0: not DPI aware
    };
    virtual Layout Describe() const = 0;
    // Creates the child controls; runs before the load handler.
    virtual void OnCreate() {}
    virtual void OnLoad() {}
    // The unload handler: set cancel to keep the form loaded.
    virtual void OnUnload(bool& cancel) { (void)cancel; }
    // After the window is gone.
    virtual void OnUnloaded() {}
    // The window is on a monitor of another DPI than its layout was made for:
    // at creation (before OnCreate) or when it is moved (WM_DPICHANGED).
    // The form lays out its controls for `dpi`; then Describe() is asked
    // again and the window takes its client size, keeping its place.
    virtual void OnDpiChanged(int dpi) { (void)dpi; }
    // Messages not handled here go to DefWindowProc.
    virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);

private:
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    // OnDpiChanged, then the window's outer size for Describe()'s client
    // size at `dpi`, its top-left corner at `topLeft`.
    void ApplyDpi(int dpi, POINT topLeft);
    bool dialogKeys_ = true;
    bool unloading_ = false;
};

}  // namespace common
