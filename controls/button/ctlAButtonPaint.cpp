// Painting of ctlAButton: the colour roles, the drawing primitives, the
// caption in its eight states and the fourteen looks, each in its up, down
// and disabled state. Every paint starts from a cleared surface; the picture
// comes last (ctlAButtonLayout.cpp).
#include "ctlAButton.h"

#include "ButtonPainter.h"
#include "Graphics.h"
#include "Handles.h"

#include <algorithm>
#include <cmath>

namespace controls {
namespace {

using win::BlueOf;
using win::GreenOf;
using win::RedOf;
using win::Rgb;

COLORREF SysColour(int index) { return GetSysColor(index) & 0x00FFFFFFu; }

}  // namespace

// ---------------------------------------------------------------- colours

COLORREF ctlAButton::ShiftColor(COLORREF colour, int32_t amount, bool blue) const {
    // A soft bevel halves every shade the looks derive.
    if (softBevel_) amount /= 2;
    int32_t r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
    r += amount;
    g += amount;
    // The blue step scaled by the channel itself keeps bluish faces from
    // washing out to grey on the rounded look.
    b += blue ? amount * b / 192 : amount;
    auto clamp = [amount](int32_t& c) {
        if (amount > 0 && c > 255) c = 255;
        if (amount < 0 && c < 0) c = 0;
    };
    clamp(r);
    clamp(g);
    clamp(b);
    return Rgb(r, g, b);  // each channel kept within 0 to 255 above
}

COLORREF ctlAButton::MixWithWhite(COLORREF colour, int32_t amount) {
    auto mix = [amount](int32_t c) { return std::min(255, amount + c * (255 - amount) / 255); };
    return Rgb(mix(RedOf(colour)), mix(GreenOf(colour)), mix(BlueOf(colour)));
}

void ctlAButton::RecalcColors() { RecalcColorsFrom(backColor_); }

void ctlAButton::RecalcColorsFrom(uint32_t back) {
    // Rows in order: the derived ones use the face just set.
    switch (colorScheme_) {
        case CustomColors:
            faceColor = win::TranslateColour(back);
            textColor = win::TranslateColour(foreColor_);
            textOverColor = win::TranslateColour(foreOver_);
            shadowColor = ShiftColor(faceColor, -64);
            lightColor = ShiftColor(faceColor, 31);
            highlightColor = ShiftColor(faceColor, 47);
            darkShadowColor = ShiftColor(faceColor, -192);
            selectionColor = ShiftColor(faceColor, -128);
            selectionLightColor = faceColor;
            break;
        case ClassicPalette:
            faceColor = button_colours::kClassicFace;
            textColor = button_colours::kClassicText;
            textOverColor = button_colours::kClassicText;
            shadowColor = button_colours::kClassicShadow;
            lightColor = button_colours::kClassicLight;
            highlightColor = button_colours::kClassicHighlight;
            darkShadowColor = button_colours::kClassicDarkShadow;
            selectionColor = button_colours::kClassicSelection;
            selectionLightColor = button_colours::kClassicSelectionLight;
            break;
        case ContainerColors: {
            // The colours the parent window paints with.
            win::WindowDC parentDC(GetParent(hWnd()));
            if (parentDC) {
                const COLORREF back = GetBkColor(parentDC.Get());
                if (back != CLR_INVALID) faceColor = back;
                const COLORREF text = GetTextColor(parentDC.Get());
                if (text != CLR_INVALID) textColor = text;
            }
            textOverColor = textColor;
            shadowColor = ShiftColor(faceColor, -64);
            lightColor = ShiftColor(faceColor, 31);
            highlightColor = ShiftColor(faceColor, 47);
            darkShadowColor = ShiftColor(faceColor, -192);
            selectionColor = SysColour(COLOR_HIGHLIGHT);
            selectionLightColor = MixWithWhite(selectionColor, 176);
            break;
        }
        default:
            faceColor = SysColour(COLOR_BTNFACE);
            textColor = SysColour(COLOR_BTNTEXT);
            textOverColor = textColor;
            shadowColor = SysColour(COLOR_BTNSHADOW);
            lightColor = SysColour(COLOR_3DLIGHT);
            highlightColor = SysColour(COLOR_BTNHIGHLIGHT);
            darkShadowColor = SysColour(COLOR_3DDKSHADOW);
            selectionColor = SysColour(COLOR_HIGHLIGHT);
            selectionLightColor = MixWithWhite(selectionColor, 176);
            break;
    }
    maskKeyColor = win::TranslateColour(maskColor_);
    lightFaceColor = ShiftColor(faceColor, 48, buttonType_ == RoundedGradient);
}

// ---------------------------------------------------------------- primitives

void ctlAButton::DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour, bool frameOnly) {
    const RECT r{x, y, x + w, y + h};
    win::Brush brush(CreateSolidBrush(colour));
    if (!brush) return;
    if (frameOnly)
        FrameRect(Dc(), &r, brush.Get());
    else
        FillRect(Dc(), &r, brush.Get());
}

void ctlAButton::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour) {
    const HDC dc = Dc();
    win::Pen pen(CreatePen(PS_SOLID, 1, colour));
    if (!pen) return;
    win::Selection select(dc, pen.Get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void ctlAButton::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF penColour, COLORREF brushColour) {
    const HDC dc = Dc();
    win::Brush brush(CreateSolidBrush(brushColour));
    win::Pen pen(CreatePen(PS_SOLID, 2, penColour));
    win::Selection selectBrush(dc, brush.Get());
    win::Selection selectPen(dc, pen.Get());
    Ellipse(dc, x, y, x + w, y + h);
}

void ctlAButton::DrawBevel(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, int32_t inset, bool oneLine) {
    const HDC dc = Dc();
    const int32_t a = inset, xr = clientWidth - 1 - a, yb = clientHeight - 1 - a;
    // One pen per colour; the DC's own pen goes back before they are deleted.
    win::Pen p1(CreatePen(PS_SOLID, 1, c1)), p2(CreatePen(PS_SOLID, 1, c2)), p3, p4;
    if (!oneLine) {
        p3.Reset(CreatePen(PS_SOLID, 1, c3));
        p4.Reset(CreatePen(PS_SOLID, 1, c4));
    }
    win::Selection pens(dc);
    auto use = [&pens](const win::Pen& pen) { pens.Select(pen.Get()); };
    use(p1);  // outer top-left
    MoveToEx(dc, a, yb, nullptr);
    LineTo(dc, a, a);
    LineTo(dc, xr, a);
    use(p2);  // outer bottom-right
    LineTo(dc, xr, yb);
    LineTo(dc, a - 1, yb);
    if (!oneLine) {
        use(p3);  // inner top-left
        MoveToEx(dc, a + 1, yb - 1, nullptr);
        LineTo(dc, a + 1, a + 1);
        LineTo(dc, xr - 1, a + 1);
        use(p4);  // inner bottom-right
        LineTo(dc, xr - 1, yb - 1);
        LineTo(dc, a, yb - 1);
    }
}

void ctlAButton::DrawFocus() {
    if (!showFocusRect_ || !hasFocus) return;
    SetTextColor(Dc(), textColor);
    DrawFocusRect(Dc(), &focusRect);
}

// The oval's focus mark: a dotted ellipse 3 pixels inside its edge, in the
// text colour, every other pixel drawn like the dotted rectangle.
void ctlAButton::DrawFocusEllipse() {
    if (!showFocusRect_ || !hasFocus) return;
    const HDC dc = Dc();
    LOGBRUSH colour{BS_SOLID, textColor, 0};
    win::Pen pen(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &colour, 0, nullptr));
    if (!pen) return;
    win::Selection selectPen(dc, pen.Get());
    win::Selection selectBrush(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 3, 3, clientWidth - 3, clientHeight - 3);
}

// ---------------------------------------------------------------- caption

void ButtonPainter::DrawCaptionAt(ctlAButton& button, const RECT& r) {
    RECT box = r;
    DrawTextW(button.Dc(), button.caption_.c_str(), static_cast<int>(button.caption_.size()), &box,
              DT_WORDBREAK | DT_VCENTER | DT_CENTER);
}

void ctlAButton::DrawCaption(CaptionState captionState) {
    DrawCaption(captionState, captionRect, pressedCaptionRect, CaptionEffectBase());
}

void ctlAButton::DrawCaption(CaptionState captionState, const RECT& r0, const RECT& r1, COLORREF effectBase) {
    lastCaptionState = captionState;
    auto draw = [this](COLORREF colour, const RECT& r) {
        ButtonPainter::SetCaptionColour(*this, colour);
        ButtonPainter::DrawCaptionAt(*this, r);
    };
    switch (captionState) {
        case CaptionState::Normal:
            DrawCaptionEffect(r0, effectBase);
            draw(textColor, r0);
            break;
        case CaptionState::Over:
            DrawCaptionEffect(r0, effectBase);
            draw(textOverColor, r0);
            break;
        case CaptionState::Pressed:
            DrawCaptionEffect(r1, effectBase);
            draw(buttonType_ == RoundedRaised ? lightColor : textOverColor, r1);
            break;
        case CaptionState::DisabledEmbossed:
            draw(highlightColor, r1);
            draw(shadowColor, r0);
            break;
        case CaptionState::DisabledFlat: draw(shadowColor, r0); break;
        case CaptionState::DisabledTinted: draw(ShiftColor(lightFaceColor, -104, true), r0); break;
        case CaptionState::DisabledLight:
            draw(highlightColor, r1);
            draw(faceColor, r0);
            break;
        case CaptionState::PressedLight:
            draw(ShiftColor(shadowColor, -50), r1);
            draw(highlightColor, r0);
            break;
    }
}

COLORREF ctlAButton::CaptionEffectBase() const {
    if (buttonType_ == RoundedGradient || buttonType_ == RoundedRaised || buttonType_ == GradientFramed)
        return lightFaceColor;
    if (lastState == kStateUp && colorScheme_ != CustomColors && buttonType_ == FlatSelect && isOver)
        return selectionLightColor;  // the fill of look 9 under the pointer
    return faceColor;
}

void ctlAButton::DrawCaptionEffect(const RECT& r, COLORREF base) {
    if (specialEffect_ <= 0) return;
    const bool sunken = specialEffect_ == EffectSunken;
    RECT q = r;
    OffsetRect(&q, 1, 1);
    ButtonPainter::SetCaptionColour(*this, ShiftColor(base, sunken ? 40 : -40));
    ButtonPainter::DrawCaptionAt(*this, q);
    if (specialEffect_ == EffectRaised || sunken) {
        OffsetRect(&q, -2, -2);
        ButtonPainter::SetCaptionColour(*this, ShiftColor(base, sunken ? -40 : 40));
        ButtonPainter::DrawCaptionAt(*this, q);
    }
}

// ---------------------------------------------------------------- the paint

void ctlAButton::Redraw(uint8_t state, bool forced) {
    if (checkBoxBehaviour_ && value_) state = kStateDown;
    if (!forced && state == lastState && caption_ == lastCaption) return;
    if (!refreshAllowed || clientHeight == 0) return;
    lastState = state;
    lastCaption = caption_;
    Host().Surface().Clear();

    // Under the pointer the custom scheme derives every role from BackOver.
    const bool overColours = colorScheme_ == CustomColors && isOver;
    if (overColours) RecalcColorsFrom(backOver_);
    DrawBox(0, 0, clientWidth, clientHeight, faceColor, false);
    if (!enabled_) {
        ButtonPainter::PaintLook(*this, ButtonPainter::kLookDisabled);
        DrawPicture(kPictureDisabled);
    } else if (state == kStateDown) {
        ButtonPainter::PaintLook(*this, ButtonPainter::kLookDown);
        DrawPicture(kPictureDown);
    } else {
        ButtonPainter::PaintLook(*this, ButtonPainter::kLookUp);
        DrawPicture(kPictureUp);
    }
    if (overColours) RecalcColors();
    Host().Invalidate();
    AnnounceState();
}

}  // namespace controls
