// Test support: a progress bar on a hidden container window.
#pragma once

#include "ControlHostTestSupport.h"
#include "StoredForm.h"
#include "ctlProgressBar.h"

#include <string>

namespace controls::progress_bar::testing {

// A bar of width x height pixels, restored from `stored` (new instance when null).
class BarOnWindow {
public:
    BarOnWindow(int width, int height, const controls::PropertyBag* stored = nullptr,
                const std::wstring& name = L"pgbProcess") {
        controls::HostCreateArgs args;
        args.parent = container.hwnd;
        args.name = name;
        args.bounds = {0, 0, width, height};
        args.stored = stored;
        args.ambient.font = controls::FontSpec{L"Fixedsys", 12};
        created = bar.Host().Create(args);
    }
    // Restores from "Key=Value;..." as the gallery does.
    static controls::PropertyBag Bag(const wchar_t* keys) {
        controls::PropertyBag bag;
        controls::ParseInlineBag(keys, bag);
        return bag;
    }
    COLORREF At(int x, int y) const { return bar.Host().Surface().Pixel(x, y); }

    controls::testing::ContainerWindow container{640, 480};
    ctlProgressBar bar;
    bool created = false;
};

}  // namespace controls::progress_bar::testing
