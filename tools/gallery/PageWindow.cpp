#include "PageWindow.h"

#include "DrawingSurface.h"
#include "Units.h"

#include <climits>
#include <utility>

namespace tools::gallery {

int ScaleDesign(int at96, int dpi) { return MulDiv(at96, dpi, 96); }

RECT ScaleDesign(const DesignBox& box, int dpi) {
    return RECT{ScaleDesign(box.x, dpi), ScaleDesign(box.y, dpi), ScaleDesign(box.x + box.width, dpi),
                ScaleDesign(box.y + box.height, dpi)};
}

controls::FontSpec LabelFontSpec() {
    // "MS Shell Dlg" is the logical face every system maps to its dialog font.
    return controls::FontSpec{L"MS Shell Dlg", 8};
}

PageWindow::PageWindow(std::wstring className, std::wstring title, int designWidth, int designHeight)
    : className_(std::move(className)),
      title_(std::move(title)),
      designWidth_(designWidth),
      designHeight_(designHeight) {}

int PageWindow::Scaled(int at96) { return ScaleDesign(at96, controls::ScreenDpiY()); }

common::Form::Layout PageWindow::Describe() const {
    Layout layout;
    layout.className = className_;
    layout.caption = title_;
    layout.style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    layout.clientWidth = Scaled(designWidth_);
    layout.clientHeight = Scaled(designHeight_);
    layout.dpi = controls::ScreenDpiY();
    // The program's icon, where it carries one.
    layout.icon = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    return layout;
}

HWND PageWindow::AddLabel(const wchar_t* text, const DesignBox& box) {
    if (!labelFont_) labelFont_ = controls::CreateFontFor(LabelFontSpec());
    const RECT r = ScaleDesign(box, controls::ScreenDpiY());
    HWND label = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!label) return nullptr;
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.Get()), FALSE);
    placed_.push_back(Placed{label, box, nullptr, true});
    return label;
}

void PageWindow::Place(HWND child, const DesignBox& box) {
    if (!child) return;
    const RECT r = ScaleDesign(box, controls::ScreenDpiY());
    SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    placed_.push_back(Placed{child, box, nullptr, false});
}

bool PageWindow::CreateHosted(controls::HostedControl& control, controls::HostCreateArgs args, const DesignBox& box) {
    args.parent = hwnd();
    args.bounds = ScaleDesign(box, controls::ScreenDpiY());
    if (!control.Host().Create(args)) return false;
    placed_.push_back(Placed{control.Host().Hwnd(), box, &control, false});
    return true;
}

void PageWindow::OnDpiChanged(int dpi) {
    controls::SetLayoutDpi(dpi);
    // Before the children exist (a page that comes up on a monitor of
    // another DPI) there is nothing to move: they are made at this DPI.
    if (placed_.empty()) return;
    labelFont_ = controls::CreateFontFor(LabelFontSpec());
    for (const Placed& p : placed_) {
        if (p.hosted) p.hosted->Host().DpiChanged();
        if (p.label) SendMessageW(p.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(labelFont_.Get()), FALSE);
        const RECT r = ScaleDesign(p.box, dpi);
        SetWindowPos(p.hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd(), nullptr, TRUE);
}

void PageWindow::FitToDesign() {
    // The system may have cut the window down to the screen while making it
    // (before the page could say otherwise): the client area is made the
    // design's again. A page larger than the screen starts at the top-left
    // corner of the work area, where its caption can be reached.
    RECT client{}, outer{};
    if (!GetClientRect(hwnd(), &client) || !GetWindowRect(hwnd(), &outer)) return;
    const int width = outer.right - outer.left + Scaled(designWidth_) - client.right;
    const int height = outer.bottom - outer.top + Scaled(designHeight_) - client.bottom;
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) work = RECT{0, 0, 0, 0};
    const int x = width > work.right - work.left ? work.left : outer.left;
    const int y = height > work.bottom - work.top ? work.top : outer.top;
    SetWindowPos(hwnd(), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT PageWindow::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETMINMAXINFO) {
        // The page keeps the size of its design at its DPI also where that is
        // larger than the screen: cut down to the screen by the system, it
        // would lose its right and bottom parts all the same, and its layout
        // would no longer match its client area.
        auto* info = reinterpret_cast<MINMAXINFO*>(lp);
        info->ptMaxTrackSize = POINT{SHRT_MAX, SHRT_MAX};
        return 0;
    }
    if (msg == WM_CTLCOLORSTATIC) {
        // Labels on the window's own background.
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    return Form::HandleMessage(msg, wp, lp);
}

int PageWindow::Run() {
    if (!Load() || !hwnd()) return 1;
    FitToDesign();
    Show();
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    OnShown();
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (controls::ControlHost::PreTranslateMessage(msg)) continue;
        if (common::Form::PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace tools::gallery
