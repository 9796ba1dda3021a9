// Test support for the painting and layout tests: a button whose painting
// procedures and paint state are reachable, on a hidden container, with a
// bitmap font (no smoothed edges, so caption pixels have exact colours).
#pragma once

#include "ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace controls::button::testing {

class PaintButton : public TestButton {
public:
    using ctlAButton::CalcLayout;
    using ctlAButton::CalcPicturePos;
    using ctlAButton::GetPictureSize;
    using ctlAButton::MixWithWhite;
    using ctlAButton::ShiftColor;
};

inline std::string Describe(COLORREF c) {
    return "(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
}

// A new instance of width x height pixels; `setup` runs after creation (its
// setters repaint as they go).
class PaintedButton {
public:
    PaintedButton(int width, int height, const std::function<void(PaintButton&)>& setup = {}) {
        HostCreateArgs args;
        args.parent = container.hwnd;
        args.name = L"cmdTest";
        args.bounds = {0, 0, width, height};
        args.ambient.font = FontSpec{L"Fixedsys", 12};
        created = button.Host().Create(args);
        button.SetCaption(L"");
        if (setup) setup(button);
    }
    COLORREF At(int x, int y) const { return button.Host().Surface().Pixel(x, y); }
    int Width() const { return button.Host().Surface().Width(); }
    int Height() const { return button.Host().Surface().Height(); }

    // The smallest rectangle holding every pixel of exactly `colour`; empty
    // (all zero) when there is none.
    RECT BoundsOf(COLORREF colour) const {
        RECT r{0, 0, 0, 0};
        bool any = false;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                if (At(x, y) != colour) continue;
                if (!any) r = {x, y, x + 1, y + 1};
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
                any = true;
            }
        return r;
    }
    int CountOf(COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) n += At(x, y) == colour;
        return n;
    }

    Container container;
    PaintButton button;
    bool created = false;
};

// The states a test paints a button in, and how it puts the button in each.
enum class Paint { Up, Over, Focused, Down, DownOver, Disabled, DefaultUp, DefaultDown };

inline void PaintIn(PaintButton& b, Paint how) {
    switch (how) {
        case Paint::Up: break;
        case Paint::Over:
            ButtonStaging::SetPointerOver(b, true);
            b.Redraw(kStateUp, true);
            break;
        case Paint::Focused:
            ButtonStaging::SetFocused(b, true);
            b.Redraw(kStateUp, true);
            break;
        case Paint::Down: b.Redraw(kStateDown, true); break;
        case Paint::DownOver:
            ButtonStaging::SetPointerOver(b, true);
            b.Redraw(kStateDown, true);
            break;
        case Paint::Disabled: b.SetEnabled(false); break;
        case Paint::DefaultUp:
        case Paint::DefaultDown: {
            AmbientProperties ambient = b.Host().Ambient();
            ambient.displayAsDefault = true;
            b.Host().SetAmbient(ambient);
            b.Redraw(how == Paint::DefaultUp ? kStateUp : kStateDown, true);
            break;
        }
    }
}

// The caption's rectangle as text, for messages.
inline std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

}  // namespace controls::button::testing
