#include "Form.h"
#include "AppHost.h"

#include <algorithm>
#include <vector>

namespace common {
namespace {

std::vector<Form*>& LoadedForms() {
    static std::vector<Form*> forms;
    return forms;
}

bool RegisterFormClass(const std::wstring& name, HICON icon, HBRUSH background, WNDPROC proc) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(Instance(), name.c_str(), &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = Instance();
    wc.hIcon = icon;
    // No small icon of our own: the system then takes the small size from
    // the resource the large one was loaded from, instead of shrinking the
    // large picture for the title bar.
    wc.hIconSm = nullptr;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name.c_str();
    return RegisterClassExW(&wc) != 0;
}

// The DPI of the monitor a window is on, as the window sees it; 0 where the
// system cannot tell (before Windows 10 1607), where the screen's DPI holds.
int DpiOfWindow(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return getDpiForWindow && hwnd ? static_cast<int>(getDpiForWindow(hwnd)) : 0;
}

// Outer rectangle of a client rectangle: frame and caption at the given DPI
// where the system can size them for it.
void AdjustForDpi(RECT& r, DWORD style, DWORD exStyle, int dpi) {
    using AdjustFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi && dpi > 0 && adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
}

// Outer rectangle for a client area of the given size, centred on the
// primary screen's work area.
RECT CentredWindowRect(const Form* /*form*/, DWORD style, DWORD exStyle, int width, int height, int dpi) {
    RECT r{0, 0, width, height};
    AdjustForDpi(r, style, exStyle, dpi);
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = work.left + ((work.right - work.left) - w) / 2;
    int y = work.top + ((work.bottom - work.top) - h) / 2;
    return RECT{x, y, x + w, y + h};
}

}  // namespace

Form::~Form() {
    if (hwnd_) {
        const HWND h = Detach();
        auto& forms = LoadedForms();
        forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
        DestroyWindow(h);
    }
}

bool Form::Load() {
    if (hwnd_) return true;
    Layout layout = Describe();
    dialogKeys_ = layout.dialogKeys;
    if (!RegisterFormClass(layout.className, layout.icon, layout.background, WindowObject::Procedure)) return false;
    RECT r = CentredWindowRect(this, layout.style, layout.exStyle, layout.clientWidth, layout.clientHeight, layout.dpi);
    HWND created = CreateWindowExW(layout.exStyle, layout.className.c_str(), layout.caption.c_str(),
                                   layout.style & ~WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                   HostWindow(), nullptr, Instance(), CreateParam());
    if (!created) {
        hwnd_ = nullptr;
        return false;
    }
    hwnd_ = created;
    LoadedForms().push_back(this);
    // The layout was made at the system's DPI; a window that comes up on a
    // monitor of another DPI is laid out for that one before its controls exist.
    if (const int dpi = DpiOfWindow(created); layout.dpi > 0 && dpi > 0 && dpi != layout.dpi) {
        ApplyDpi(dpi, POINT{r.left, r.top});
        const Layout again = Describe();
        const RECT centred =
            CentredWindowRect(this, again.style, again.exStyle, again.clientWidth, again.clientHeight, dpi);
        SetWindowPos(created, nullptr, centred.left, centred.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    OnCreate();
    OnLoad();
    return true;
}

void Form::Show() {
    if (!Load() || !hwnd_) return;
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
}

void Form::Hide() {
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

bool Form::Unload() {
    if (!hwnd_) return true;
    if (unloading_) return false;  // the handler itself asked again
    bool cancel = false;
    unloading_ = true;
    OnUnload(cancel);
    unloading_ = false;
    if (cancel || !hwnd_) return !hwnd_;
    const HWND h = Detach();
    auto& forms = LoadedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    DestroyWindow(h);
    OnUnloaded();
    // The program lives as long as it has forms, like any desktop program.
    if (forms.empty()) PostQuitMessage(0);
    return true;
}

void Form::SetCaption(const std::wstring& caption) {
    if (hwnd_) SetWindowTextW(hwnd_, caption.c_str());
}

Form* Form::Active() {
    HWND active = GetActiveWindow();
    for (Form* f : LoadedForms())
        if (f->hwnd_ == active) return f;
    for (Form* f : LoadedForms())
        if (IsWindowVisible(f->hwnd_)) return f;
    return nullptr;
}

bool Form::PreTranslate(MSG& msg) {
    if (!msg.hwnd) return false;
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    for (Form* f : LoadedForms())
        if (f->hwnd_ == root && f->dialogKeys_) return IsDialogMessageW(root, &msg) != FALSE;
    return false;
}

int Form::LoadedCount() { return static_cast<int>(LoadedForms().size()); }

void Form::ApplyDpi(int dpi, POINT topLeft) {
    OnDpiChanged(dpi);
    if (!hwnd_) return;
    const Layout layout = Describe();
    RECT r{0, 0, layout.clientWidth, layout.clientHeight};
    AdjustForDpi(r, layout.style, layout.exStyle, dpi);
    SetWindowPos(hwnd_, nullptr, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame the system draws may be sized for another DPI than the one
    // asked for (a system that scales no frames): the client size decides.
    RECT client{};
    if (GetClientRect(hwnd_, &client) && (client.right != layout.clientWidth || client.bottom != layout.clientHeight)) {
        SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + layout.clientWidth - client.right,
                     r.bottom - r.top + layout.clientHeight - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT Form::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CLOSE) {
        Unload();
        return 0;
    }
    if (msg == WM_DPICHANGED) {
        // The system suggests a place and a size scaled from the old ones; the
        // place is kept, the size comes from the layout at the new DPI.
        const auto* suggested = reinterpret_cast<const RECT*>(lp);
        POINT topLeft{0, 0};
        if (suggested) {
            topLeft = POINT{suggested->left, suggested->top};
        } else {
            RECT now{};
            GetWindowRect(hwnd_, &now);
            topLeft = POINT{now.left, now.top};
        }
        ApplyDpi(HIWORD(wp), topLeft);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

LRESULT Form::OnMessage(UINT msg, WPARAM wp, LPARAM lp) { return HandleMessage(msg, wp, lp); }

}  // namespace common
