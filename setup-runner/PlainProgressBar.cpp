/*
 * Draws a progress bar with GDI in a child window of its own class. The setters only store a value
 * and mark the window for repainting; the drawing happens when the caller next pumps messages.
 * WindowProc finds its object through a pointer kept in the window's user data. Before Create the
 * setters just store, and the first paint shows what they stored.
 */
#include "PlainProgressBar.h"
#include "AppHost.h"

#include <algorithm>

namespace {

constexpr wchar_t kClassName[] = L"StrendalPlainBar";

// One fill colour per theme 1 to 9.
constexpr COLORREF kThemeColours[] = {
    RGB(40, 170, 70),  RGB(50, 110, 200), RGB(200, 60, 60),  RGB(230, 150, 30), RGB(140, 70, 180),
    RGB(30, 160, 160), RGB(120, 120, 120), RGB(200, 80, 150), RGB(100, 150, 40),
};

class GdiBrush {
public:
    explicit GdiBrush(COLORREF c) : h_(CreateSolidBrush(c)) {}
    ~GdiBrush() { if (h_) DeleteObject(h_); }
    GdiBrush(const GdiBrush&) = delete;
    GdiBrush& operator=(const GdiBrush&) = delete;
    HBRUSH get() const { return h_; }
private:
    HBRUSH h_;
};

}  // namespace

bool PlainProgressBar::Create(HWND parent, const RECT& r, HFONT font) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The class is registered once per process; a second registration of the same name would fail,
    // so later bars find it here and go on.
    if (!GetClassInfoExW(host::Instance(), kClassName, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = host::Instance();
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        if (!RegisterClassExW(&wc)) return false;
    }
    font_ = font;
    // WindowProc keeps this pointer, so the bar must neither move nor go away while its window
    // lives.
    hwnd_ = CreateWindowExW(0, kClassName, text_.c_str(), WS_CHILD | WS_VISIBLE, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent, nullptr, host::Instance(), this);
    return hwnd_ != nullptr;
}

void PlainProgressBar::SetMax(int max) {
    max_ = max;
    Repaint();
}

void PlainProgressBar::SetValue(int value) {
    value_ = value;
    Repaint();
}

void PlainProgressBar::SetText(const std::wstring& text) {
    text_ = text;
    if (hwnd_) SetWindowTextW(hwnd_, text_.c_str());
    Repaint();
}

void PlainProgressBar::SetTheme(int theme) {
    // A number outside 1 to 9 keeps the old theme, so Paint's index theme_ - 1 stays within the
    // colour table.
    if (theme >= 1 && theme <= 9) theme_ = theme;
    Repaint();
}

void PlainProgressBar::Repaint() {
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void PlainProgressBar::Paint(HDC dc, const RECT& client) const {
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    // Value and Max are stored unchecked and limited here: 30 of 120 fills 50 of 200 pixels, 150
    // of 100 fills all, a Max of 0 or less nothing.
    double fraction = max_ > 0 ? std::clamp(static_cast<double>(value_) / max_, 0.0, 1.0) : 0.0;
    RECT filled = client;
    filled.right = client.left + static_cast<int>((client.right - client.left) * fraction);
    GdiBrush fill(kThemeColours[theme_ - 1]);
    FillRect(dc, &filled, fill.get());
    FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    HGDIOBJ oldFont = font_ ? SelectObject(dc, font_) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    RECT textRect = client;
    DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &textRect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (oldFont) SelectObject(dc, oldFont);
}

LRESULT CALLBACK PlainProgressBar::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* bar = reinterpret_cast<PlainProgressBar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND: return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint runs even without a bar: it clears the update region, or WM_PAINT would come
        // again without end.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        if (bar) bar->Paint(dc, client);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY:
        // From here on SetText and Repaint skip the destroyed window.
        if (bar) bar->hwnd_ = nullptr;
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
