// Gallery.exe: a look at the progress bar for people who design windows with it.
//
//   Gallery.exe
//       Opens a window with every theme in both orientations, enabled and
//       disabled, with captions; the slider (or its keys: arrows, Page Up/Down,
//       Home, End) changes the value of every bar.
//
//   Gallery.exe --page buttons
//       Opens a window with the push button's fourteen looks, each up, under
//       the pointer, pressed, disabled, focused, as the default button and
//       with a picture.
//
//   Gallery.exe --button "Key=Value;..." --size WxH --out FILE.bmp [--state S]
//       As --bar, for one push button (display name "cmdGallery") shown in
//       state S: up (the default), down, over, disabled, focus or default.
//
//   Gallery.exe --help, Gallery.exe -h
//       Prints what the gallery does and how to call it; exit code 0.
//
//   Gallery.exe --bar "Key=Value;Key=Value;..." --size WxH --out FILE.bmp
//       Restores one progress bar of W x H pixels from a property bag holding
//       exactly the given stored keys (any letter case; colours in decimal or
//       &H...& hexadecimal; TextFont as name,size[,bold][,charset]), paints it
//       and writes its drawing surface as a 32-bit bitmap. Keys not given take
//       the read defaults, exactly as a stored form would. The bar's display
//       name is "pgbGallery" (the caption of a bar restored without "Text").
//
// Exit codes: 0 success, 1 the bar could not be made or written, 2 usage error
// (with a one-line message on the error output).
#include "ButtonGallery.h"
#include "OneControl.h"
#include "PageWindow.h"
#include "ControlHost.h"
#include "StoredForm.h"
#include "SurfaceBitmap.h"
#include "TextCodec.h"
#include "ctlProgressBar.h"
#include "SystemDll.h"

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using controls::progress_bar::ctlProgressBar;

namespace {

constexpr wchar_t kUsage[] =
    L"usage: Gallery.exe [--page buttons | --bar \"Key=Value;...\" --size WxH --out FILE.bmp | "
    L"--button \"Key=Value;...\" --size WxH --out FILE.bmp [--state up|down|over|disabled|focus|default] | "
    L"--help | -h]";

constexpr wchar_t kHelp[] =
    L"Gallery.exe shows the owner-drawn progress bar and push button.\n"
    L"\n"
    L"  Gallery.exe\n"
    L"      a window with every progress bar theme, both orientations, enabled and disabled\n"
    L"  Gallery.exe --page buttons\n"
    L"      a window with the push button's fourteen looks in each state\n"
    L"  Gallery.exe --bar \"Key=Value;...\" --size WxH --out FILE.bmp\n"
    L"      one progress bar from the given stored keys, written as a 32-bit bitmap\n"
    L"  Gallery.exe --button \"Key=Value;...\" --size WxH --out FILE.bmp [--state S]\n"
    L"      one push button in state S: up (the default), down, over, disabled, focus or default;\n"
    L"      the transparent look (BTYPE=11) shows a striped parent behind it\n"
    L"  Gallery.exe --help | -h\n"
    L"      this text\n"
    L"\n"
    L"Exit codes: 0 success, 1 the control could not be made or written, 2 usage error.\n";

int UsageError(const std::wstring& why) {
    std::fwprintf(stderr, L"Gallery: %ls. %ls\n", why.c_str(), kUsage);
    return 2;
}

// "WxH" with both between 1 and 10000 pixels.
std::optional<SIZE> ParseSize(std::wstring_view text) {
    const size_t x = text.find_first_of(L"xX");
    if (x == std::wstring_view::npos) return std::nullopt;
    const auto w = controls::ParseInt32(text.substr(0, x));
    const auto h = controls::ParseInt32(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1 || *w > 10000 || *h > 10000) return std::nullopt;
    return SIZE{*w, *h};
}

int RenderOneBar(const std::wstring& keys, SIZE size, const std::wstring& out) {
    controls::PropertyBag bag;
    std::wstring why;
    if (!controls::ParseInlineBag(keys, bag, &why)) return UsageError(L"--bar: " + why);
    ctlProgressBar bar;
    controls::HostCreateArgs args;
    args.name = L"pgbGallery";
    args.bounds = {0, 0, size.cx, size.cy};
    args.stored = &bag;
    return tools::gallery::RenderControlToBitmap(bar, args, L"bar", out);
}

// --- The gallery window ------------------------------------------------------
// Positions and sizes are 96-DPI pixels; the page scales them to its DPI.

constexpr int kThemes = 10;
constexpr int kMargin = 12;
constexpr int kRowTop = 34, kRowStep = 34;
constexpr int kLabelWidth = 118;
constexpr int kBarWidth = 240, kBarHeight = 25;
constexpr int kVerticalLeft = kMargin + kLabelWidth + 2 * (kBarWidth + 12) + 8;
constexpr int kVerticalWidth = 26, kVerticalStep = 32, kVerticalHeight = 152;
constexpr int kSliderTop = kRowTop + kThemes * kRowStep + 10;
constexpr int kClientWidth = kVerticalLeft + kThemes * kVerticalStep + kMargin - 6;
constexpr int kClientHeight = kSliderTop + 62;
constexpr int kSliderId = 100;

const wchar_t* const kThemeNames[kThemes] = {
    L"1  gold",    L"2  olive", L"3  green",    L"4  teal",          L"5  blue-violet",
    L"6  magenta", L"7  red",   L"8  sky blue", L"9  green on grey", L"10 custom",
};

class BarPage : public tools::gallery::PageWindow {
public:
    BarPage() : PageWindow(L"ProgressBarGallery", L"Progress bar gallery", kClientWidth, kClientHeight) {}

protected:
    void OnCreate() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddBar(int theme, bool enabled, bool vertical, const tools::gallery::DesignBox& box);
    void SetAllValues(int value);

    HWND slider_ = nullptr;
    HWND valueLabel_ = nullptr;
    std::vector<std::unique_ptr<ctlProgressBar>> bars_;
};

void BarPage::AddBar(int theme, bool enabled, bool vertical, const tools::gallery::DesignBox& box) {
    auto bar = std::make_unique<ctlProgressBar>();
    controls::HostCreateArgs args;
    args.name = L"pgbTheme" + std::to_wstring(theme);
    // A scalable face: a raster one (MS Sans Serif) stops growing at its
    // largest cell and leaves small captions in the bars at 200 %.
    args.ambient.font = controls::FontSpec{L"Tahoma", 8, true};
    if (!CreateHosted(*bar, args, box)) return;  // a new instance: the defaults of a new control
    ctlProgressBar& b = *bar;
    b.SetPBSCustomeColor1(win::Rgb(230, 110, 20));
    b.SetPBSCustomeColor2(win::Rgb(70, 110, 170));
    b.SetTheme(theme);
    b.SetEnabled(enabled);
    if (vertical) {
        b.SetOrientations(controls::progress_bar::kVertical);
        b.SetTextStyle(controls::progress_bar::kTextValue);
        b.SetRoundedValue(8);
        b.SetTextEffect(controls::progress_bar::kEffectShadow);
    } else if (enabled) {
        // Show every effect: the themes take turns.
        b.SetTextStyle(controls::progress_bar::kTextPercentage);
        b.SetTextEffect(1 + (theme - 1) % 5);
    } else {
        b.SetTextStyle(controls::progress_bar::kTextOwn);
        b.SetText(L"disabled: " + std::to_wstring(b.value()));
    }
    bars_.push_back(std::move(bar));
}

void BarPage::SetAllValues(int value) {
    for (auto& bar : bars_) {
        bar->SetValue(value);
        if (bar->TextStyle() == controls::progress_bar::kTextOwn) bar->SetText(L"disabled: " + std::to_wstring(value));
    }
    const std::wstring text = L"value " + std::to_wstring(value) +
                              L"   (drag the slider, or use the arrow keys, Page Up, Page Down, Home and End)";
    SetWindowTextW(valueLabel_, text.c_str());
}

void BarPage::OnCreate() {
    AddLabel(L"Theme", {kMargin, 10, kLabelWidth, 16});
    AddLabel(L"Horizontal, enabled (percentage)", {kMargin + kLabelWidth, 10, kBarWidth, 16});
    AddLabel(L"Horizontal, disabled (own text)", {kMargin + kLabelWidth + kBarWidth + 12, 10, kBarWidth, 16});
    AddLabel(L"Vertical: enabled above, disabled below", {kVerticalLeft, 10, kThemes * kVerticalStep, 16});
    for (int t = 1; t <= kThemes; ++t) {
        const int y = kRowTop + (t - 1) * kRowStep;
        AddLabel(kThemeNames[t - 1], {kMargin, y + 5, kLabelWidth, 16});
        const int x1 = kMargin + kLabelWidth, x2 = x1 + kBarWidth + 12;
        AddBar(t, true, false, {x1, y, kBarWidth, kBarHeight});
        AddBar(t, false, false, {x2, y, kBarWidth, kBarHeight});
        const int vx = kVerticalLeft + (t - 1) * kVerticalStep;
        AddBar(t, true, true, {vx, kRowTop, kVerticalWidth, kVerticalHeight});
        AddBar(t, false, true, {vx, kRowTop + kVerticalHeight + 14, kVerticalWidth, kVerticalHeight});
    }
    AddLabel(L"Value", {kMargin, kSliderTop + 6, kLabelWidth, 16});
    slider_ = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS, 0,
                              0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSliderId)),
                              GetModuleHandleW(nullptr), nullptr);
    Place(slider_, {kMargin + kLabelWidth, kSliderTop, 2 * kBarWidth + 12, 30});
    SendMessageW(slider_, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(slider_, TBM_SETTICFREQ, 10, 0);
    SendMessageW(slider_, TBM_SETPAGESIZE, 0, 10);
    SendMessageW(slider_, TBM_SETPOS, TRUE, 50);
    valueLabel_ = AddLabel(L"", {kMargin + kLabelWidth, kSliderTop + 36, kClientWidth - kLabelWidth - 2 * kMargin, 16});
    SetAllValues(50);
    SetFocus(slider_);
}

LRESULT BarPage::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HSCROLL:
            if (slider_ && reinterpret_cast<HWND>(lParam) == slider_) {
                SetAllValues(static_cast<int>(SendMessageW(slider_, TBM_GETPOS, 0, 0)));
            }
            return 0;
        case WM_SETFOCUS:
            if (slider_) SetFocus(slider_);
            return 0;
        default: return PageWindow::HandleMessage(message, wParam, lParam);
    }
}

int RunGalleryWindow() {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES};
    win::sysdll::InitCommonControlsEx(&icc);
    BarPage page;
    return page.Run();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    win::sysdll::SearchSystemFolderOnly();
    if (argc == 1) return RunGalleryWindow();
    if (std::wstring(argv[1]) == L"--help" || std::wstring(argv[1]) == L"-h") {
        std::fwprintf(stdout, L"%ls\n\n%ls", kUsage, kHelp);
        return 0;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--page" && std::wstring(argv[2]) == L"buttons")
        return tools::gallery::RunButtonPage();
    std::optional<std::wstring> keys, buttonKeys, out;
    std::optional<SIZE> size;
    tools::gallery::ButtonState state = tools::gallery::ButtonState::Up;
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (i + 1 >= argc) return UsageError(L"missing value after " + arg);
        const std::wstring value = argv[++i];
        if (arg == L"--bar")
            keys = value;
        else if (arg == L"--button")
            buttonKeys = value;
        else if (arg == L"--state") {
            const auto parsed = tools::gallery::ParseButtonState(value);
            if (!parsed) return UsageError(L"--state wants up, down, over, disabled, focus or default");
            state = *parsed;
        } else if (arg == L"--out")
            out = value;
        else if (arg == L"--size") {
            size = ParseSize(value);
            if (!size) return UsageError(L"--size wants WxH, each 1 to 10000 pixels, not \"" + value + L"\"");
        } else {
            return UsageError(L"unknown option " + arg);
        }
    }
    if (!keys == !buttonKeys) return UsageError(L"give one of --bar and --button");
    if (!size) return UsageError(L"--size is missing");
    if (!out || out->empty()) return UsageError(L"--out is missing");
    if (buttonKeys) return tools::gallery::RenderOneButton(*buttonKeys, *size, *out, state);
    return RenderOneBar(*keys, *size, *out);
}
