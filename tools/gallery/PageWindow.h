// The frame every gallery page shares: a fixed-size top-level window on the
// button-face colour whose children are placed from a design in 96-DPI
// pixels, and its message loop with the controls' access keys and
// dialog-style keyboard navigation.
//
// A page lays itself out at the DPI of the monitor it is on, when it is made
// and again on WM_DPICHANGED, as the programs' windows do: positions, sizes,
// the labels' font and the controls' fonts all grow together, so a page at
// 150 % is the page at 100 %, only larger.
#pragma once

#include "ControlHost.h"
#include "Form.h"
#include "Handles.h"

#include <windows.h>

#include <string>
#include <vector>

namespace tools::gallery {

// A place in the 96-DPI design, relative to the client area.
struct DesignBox {
    int x, y, width, height;
};

// A length of the 96-DPI design in pixels at `dpi` (nearest).
int ScaleDesign(int at96, int dpi);
// The box at `dpi`: each edge scaled on its own, so that neighbours that
// touch or keep a gap in the design still do.
RECT ScaleDesign(const DesignBox& box, int dpi);

// The labels' font: the dialog font, 8 points at the layout DPI.
controls::FontSpec LabelFontSpec();

class PageWindow : public common::Form {
public:
    // Loads and shows the page (Show), then runs the program's messages until
    // the page is closed; returns the quit code, 1 when it could not be made.
    int Run();

protected:
    // `designWidth` x `designHeight`: the client area in 96-DPI pixels.
    PageWindow(std::wstring className, std::wstring title, int designWidth, int designHeight);

    // A length of the design at the layout DPI.
    static int Scaled(int at96);

    // A static text in the labels' font at `box`.
    HWND AddLabel(const wchar_t* text, const DesignBox& box);
    // A standard child made by the page, kept at `box` from now on.
    void Place(HWND child, const DesignBox& box);
    // Makes `control` at `box` (args.parent and args.bounds are set here) and
    // keeps it there; false when the host refuses.
    bool CreateHosted(controls::HostedControl& control, controls::HostCreateArgs args, const DesignBox& box);

    // After the page is first shown and has painted.
    virtual void OnShown() {}

    Layout Describe() const override;
    // Every child to its box at the new DPI, with its font made again for it.
    void OnDpiChanged(int dpi) override;
    LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    // The window's client area to the design's size at the layout DPI.
    void FitToDesign();

    struct Placed {
        HWND hwnd;
        DesignBox box;
        controls::HostedControl* hosted;  // nullptr for a standard child
        bool label;
    };
    std::wstring className_, title_;
    int designWidth_, designHeight_;
    win::Font labelFont_;
    std::vector<Placed> placed_;
};

}  // namespace tools::gallery
