// The push button in Gallery.exe: one button into a bitmap (--button), and a
// window page with every look in each state (--page buttons).
#include "ButtonGallery.h"
#include "OneControl.h"
#include "PageWindow.h"

#include "ButtonInternals.h"
#include "ControlHost.h"
#include "StoredForm.h"
#include "SurfaceBitmap.h"
#include "ctlAButton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace tools::gallery {
namespace {

// A button that can be put into a state by hand, as the pointer, the mouse
// button, the focus or the window's default-button setting would.
class GalleryButton : public controls::button::ctlAButton {
public:
    // What the host does when the button first shows on screen: a button
    // restored from stored keys takes its colours from there.
    void ShownOffScreen() { OnShow(); }

    // The transparent look copies the parent's pixels from the screen when
    // it shows; off screen there are none, so the parent paints its part
    // into the copy instead.
    void TakeParentPicture() {
        const HDC background = controls::button::ButtonInternals(*this).backgroundDC();
        if (ButtonType() != controls::button::Transparent || !background) return;
        PrintParentInto(hWnd(), background);
        Redraw(controls::button::ButtonInternals(*this).lastState(), true);
    }

    void ShowIn(ButtonState state) {
        switch (state) {
            case ButtonState::Up: Redraw(controls::button::kStateUp, true); break;
            case ButtonState::Down: Redraw(controls::button::kStateDown, true); break;
            case ButtonState::Over:
                controls::button::ButtonStaging::SetPointerOver(*this, true);
                Redraw(controls::button::kStateUp, true);
                break;
            case ButtonState::Disabled: SetEnabled(false); break;
            case ButtonState::Focus:
                // A focused push button also shows as the default button, as
                // the host makes it when the focus comes.
                controls::button::ButtonStaging::SetFocused(*this, true);
                ShowAsDefault();
                break;
            case ButtonState::Default: ShowAsDefault(); break;
        }
    }

    void ShowAsDefault() {
        controls::AmbientProperties ambient = Host().Ambient();
        ambient.displayAsDefault = true;
        Host().SetAmbient(ambient);  // repaints through the ambient-changed notice
        Redraw(controls::button::kStateUp, true);
    }

    // A small round badge with soft edges as the button's picture.
    void GiveBadge(int size, COLORREF colour) {
        imaging::cls32bppDIB& picture = controls::button::ButtonStaging::Image(*this);
        if (!picture.InitializeDIB(size, size)) return;
        uint8_t* bits = picture.BitsPointer();
        const double centre = (size - 1) / 2.0, radius = size / 2.0 - 0.5;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const double d = std::hypot(x - centre, y - centre);
                const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
                const double shade = 1.0 - 0.35 * (x + y) / (2.0 * size);  // lighter at the top left
                const int alpha = static_cast<int>(std::nearbyint(255 * cover));
                uint8_t* p = bits + (static_cast<size_t>(size - 1 - y) * size + x) * 4;  // rows bottom-up
                p[0] = static_cast<uint8_t>(GetBValue(colour) * shade * alpha / 255);
                p[1] = static_cast<uint8_t>(GetGValue(colour) * shade * alpha / 255);
                p[2] = static_cast<uint8_t>(GetRValue(colour) * shade * alpha / 255);
                p[3] = static_cast<uint8_t>(alpha);
            }
        picture.SetAlpha(true);
        GetPictureSize();
        CalcLayout();
        Redraw(controls::button::ButtonInternals(*this).lastState(), true);
    }
};

}  // namespace

std::optional<ButtonState> ParseButtonState(std::wstring_view text) {
    struct Name {
        const wchar_t* text;
        ButtonState state;
    };
    static const Name kNames[] = {
        {L"up", ButtonState::Up},       {L"down", ButtonState::Down},
        {L"over", ButtonState::Over},   {L"disabled", ButtonState::Disabled},
        {L"focus", ButtonState::Focus}, {L"default", ButtonState::Default},
    };
    for (const Name& n : kNames)
        if (text == n.text) return n.state;
    return std::nullopt;
}

int RenderOneButton(const std::wstring& keys, SIZE size, const std::wstring& out, ButtonState state) {
    controls::PropertyBag bag;
    std::wstring why;
    if (!controls::ParseInlineBag(keys, bag, &why)) {
        std::fwprintf(stderr, L"Gallery: --button: %ls\n", why.c_str());
        return 2;
    }
    GalleryButton button;
    controls::HostCreateArgs args;
    args.name = L"cmdGallery";
    args.bounds = {0, 0, size.cx, size.cy};
    args.stored = &bag;
    args.canGetFocus = true;
    return RenderControlToBitmap(button, args, L"button", out, [&] {
        button.ShownOffScreen();
        button.TakeParentPicture();
        button.ShowIn(state);
    });
}

// --- The page of looks --------------------------------------------------------
// Positions and sizes are 96-DPI pixels; the page scales them to its DPI.

namespace {

constexpr int kMargin = 12;
constexpr int kLabelWidth = 130;
constexpr int kButtonWidth = 112, kButtonHeight = 31;
constexpr int kColumnStep = kButtonWidth + 12, kRowStep = kButtonHeight + 9;
constexpr int kHeaderHeight = 28;

struct Column {
    const wchar_t* title;
    ButtonState state;
    bool picture;
};
const Column kColumns[] = {
    {L"up", ButtonState::Up, false},
    {L"pointer over", ButtonState::Over, false},
    {L"pressed", ButtonState::Down, false},
    {L"disabled", ButtonState::Disabled, false},
    {L"focused", ButtonState::Focus, false},
    {L"default button", ButtonState::Default, false},
    {L"with a picture", ButtonState::Up, true},
};
constexpr int kColumnCount = static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0]));

const wchar_t* const kLookNames[] = {
    L"1  FramedBevel", L"2  Classic",        L"3  RoundedGradient", L"4  RoundedRaised",
    L"5  ThinFrame",   L"6  SoftRaised",     L"7  ThinRaised",      L"8  HotTrack",
    L"9  FlatSelect",  L"10 (face only)",    L"11 Transparent",     L"12 HotClassic",
    L"13 Oval",        L"14 GradientFramed",
};
constexpr int kLooks = 14;

constexpr int kClientWidth = 2 * kMargin + kLabelWidth + kColumnCount * kColumnStep - 12;
constexpr int kClientHeight = kHeaderHeight + kLooks * kRowStep + kMargin;

class ButtonPage : public PageWindow {
public:
    ButtonPage() : PageWindow(L"ButtonGallery", L"Push button gallery", kClientWidth, kClientHeight) {}

protected:
    void OnCreate() override;
    // The states go on after the page is shown: showing repaints every button up.
    void OnShown() override { ApplyStates(); }
    // A button laid out again at its new size paints itself up: the states go on again.
    void OnDpiChanged(int dpi) override {
        PageWindow::OnDpiChanged(dpi);
        if (shown_) ApplyStates();
    }

private:
    void ApplyStates() {
        shown_ = true;
        for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->ShowIn(states_[i]);
    }

    std::vector<std::unique_ptr<GalleryButton>> buttons_;
    std::vector<ButtonState> states_;
    bool shown_ = false;
};

void ButtonPage::OnCreate() {
    AddLabel(L"ButtonType", {kMargin, 8, kLabelWidth, 16});
    for (int c = 0; c < kColumnCount; ++c)
        AddLabel(kColumns[c].title, {kMargin + kLabelWidth + c * kColumnStep, 8, kButtonWidth, 16});
    for (int look = 1; look <= kLooks; ++look) {
        const int y = kHeaderHeight + (look - 1) * kRowStep;
        AddLabel(kLookNames[look - 1], {kMargin, y + 8, kLabelWidth, 16});
        for (int c = 0; c < kColumnCount; ++c) {
            auto button = std::make_unique<GalleryButton>();
            controls::HostCreateArgs args;
            args.name = L"cmdLook" + std::to_wstring(look);
            args.ambient.font = controls::FontSpec{L"Tahoma", 8};
            args.canGetFocus = true;
            const DesignBox box{kMargin + kLabelWidth + c * kColumnStep, y, kButtonWidth, kButtonHeight};
            if (!CreateHosted(*button, args, box)) continue;  // a new instance: the defaults of a new control
            GalleryButton& b = *button;
            b.SetButtonType(look);
            b.SetCaption(look == 11 ? L"&Transparent" : L"&Continue");
            if (look == 9) {  // the flat look's gradient face
                b.SetGradColor1(RGB(255, 255, 255));
                b.SetGradColor2(RGB(196, 214, 240));
                b.SetGradientDir(3);
            }
            if (look == 1 || look == 6) b.SetSpecialEffect(1);
            if (kColumns[c].picture) b.GiveBadge(16, RGB(40, 150, 60));
            states_.push_back(kColumns[c].state);
            buttons_.push_back(std::move(button));
        }
    }
}

}  // namespace

int RunButtonPage() {
    ButtonPage page;
    return page.Run();
}

}  // namespace tools::gallery
