// The fourteen looks of ctlAButton, each in its up, down and disabled state:
// the edges, frames and fills drawn over the face, and where the caption and
// the focus mark go among them.
#include "ButtonPainter.h"
#include "DrawingSurface.h"
#include "Handles.h"

#include <cmath>

namespace controls {

ButtonPainter::ButtonPainter(ctlAButton& button) : b(button), W(button.clientWidth), H(button.clientHeight) {}

void ButtonPainter::corners(COLORREF c) {
    pixel(1, 1, c);
    pixel(1, H - 2, c);
    pixel(W - 2, 1, c);
    pixel(W - 2, H - 2, c);
}

// Step i of the row gradients of looks 3 and 14, which darken by about `span`
// over the height: the ratio in single precision, the step rounded to the
// nearest whole number (halves to even).
int32_t ButtonPainter::RowStep(float span, int32_t i) const {
    const float ratio = span / static_cast<float>(H);
    return static_cast<int32_t>(std::nearbyint(-(ratio * static_cast<float>(i))));
}

void ButtonPainter::PaintLook(ctlAButton& button, LookState state) {
    ButtonPainter painter(button);
    switch (button.buttonType_) {
        case FramedBevel: painter.PaintFramedBevel(state); break;
        case Classic: painter.PaintClassic(state); break;
        case RoundedGradient: painter.PaintRoundedGradient(state); break;
        case RoundedRaised: painter.PaintRoundedRaised(state); break;
        case ThinFrame: painter.PaintThinFrame(state); break;
        case SoftRaised: painter.PaintSoftRaised(state); break;
        case ThinRaised: painter.PaintThinRaised(state); break;
        case HotTrack: painter.PaintHotTrack(state); break;
        case FlatSelect: painter.PaintFlatSelect(state); break;
        case Transparent: painter.PaintTransparent(state); break;
        case HotClassic: painter.PaintHotClassic(state); break;
        case Oval: painter.PaintOval(state); break;
        case GradientFramed: painter.PaintGradientFramed(state); break;
        default:
            // Look 10 and unknown looks: face and picture only, and the focus mark.
            if (state != kLookDisabled) button.DrawFocus();
            break;
    }
}

void ButtonPainter::PaintFramedBevel(LookState s) {
    b.DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    if (s == kLookDown)
        b.DrawBevel(b.shadowColor, b.highlightColor, b.shadowColor, b.highlightColor, 1, false);
    else
        b.DrawBevel(b.highlightColor, b.shadowColor, b.highlightColor, b.shadowColor, 1, false);
    frame(0, 0, W, H, b.darkShadowColor);
    if (s != kLookDisabled) b.DrawFocus();
}

void ButtonPainter::PaintClassic(LookState s) {
    const bool defaultFrame = ShownAsDefault() && b.showFocusRect_;
    if (s == kLookUp) {
        b.DrawCaption(UpCaption());
        if (defaultFrame) {
            b.DrawBevel(b.highlightColor, b.darkShadowColor, b.lightColor, b.shadowColor, 1, false);
            b.DrawFocus();
            frame(0, 0, W, H, b.darkShadowColor);
        } else {
            b.DrawBevel(b.highlightColor, b.darkShadowColor, b.lightColor, b.shadowColor, 0, false);
        }
    } else if (s == kLookDown) {
        b.DrawCaption(CaptionState::Pressed);
        if (defaultFrame) {
            frame(0, 0, W, H, b.darkShadowColor);
            frame(1, 1, W - 2, H - 2, b.shadowColor);
            b.DrawFocus();
        } else {
            b.DrawBevel(b.darkShadowColor, b.highlightColor, b.shadowColor, b.lightColor, 0, false);
        }
    } else {
        b.DrawCaption(CaptionState::DisabledEmbossed);
        b.DrawBevel(b.highlightColor, b.darkShadowColor, b.lightColor, b.shadowColor, 0, false);
    }
}

void ButtonPainter::DrawRim(const Rim& r) {
    frame(1, 2, W - 2, H - 4, r.frame);
    line(2, H - 2, W - 2, H - 2, r.bottom);
    line(2, 1, W - 2, 1, r.top);
    line(1, 2, W - 1, 2, r.second);
    line(2, 3, 2, H - 3, r.sides);
    line(W - 3, 3, W - 3, H - 3, r.sides);
}

void ButtonPainter::PaintRoundedGradient(LookState s) {
    const COLORREF lf = b.lightFaceColor;
    if (s == kLookUp) {
        for (int32_t i = 1; i <= H; ++i) line(0, i, W, i, shift(lf, RowStep(25.0f, i), true));
        b.DrawCaption(UpCaption());
        frame(0, 0, W, H, button_colours::kRoundedFrame);
        corners(button_colours::kRoundedCorner);
        if (b.isOver) {
            namespace c = button_colours;
            DrawRim(Rim{c::kHotRimFrame, c::kHotRimBottom, c::kHotRimTop, c::kHotRimSecond, c::kHotRimSides});
        } else if ((b.hasFocus || ShownAsDefault()) && b.showFocusRect_) {
            namespace c = button_colours;
            DrawRim(Rim{c::kFocusRimFrame, c::kFocusRimBottom, c::kFocusRimTop, c::kFocusRimSecond, c::kFocusRimSides});
        } else {
            line(2, H - 2, W - 2, H - 2, shift(lf, -48, true));
            line(1, H - 3, W - 2, H - 3, shift(lf, -32, true));
            line(W - 2, 2, W - 2, H - 2, shift(lf, -36, true));
            line(W - 3, 3, W - 3, H - 3, shift(lf, -24, true));
            line(2, 1, W - 2, 1, shift(lf, 16, true));
            line(1, 2, W - 2, 2, shift(lf, 10, true));
            line(1, 2, 1, H - 2, shift(lf, -5, true));
            line(2, 3, 2, H - 3, shift(lf, -10, true));
        }
    } else if (s == kLookDown) {
        const COLORREF F = shift(lf, -32, true);
        for (int32_t i = 1; i <= H; ++i) line(0, H - i, W, H - i, shift(F, RowStep(25.0f, i), true));
        b.DrawCaption(CaptionState::Pressed);
        frame(0, 0, W, H, button_colours::kRoundedFrame);
        corners(button_colours::kRoundedCorner);
        line(2, H - 2, W - 2, H - 2, shift(F, 16, true));
        line(1, H - 3, W - 2, H - 3, shift(F, 10, true));
        line(W - 2, 2, W - 2, H - 2, shift(F, 5, true));
        line(W - 3, 3, W - 3, H - 3, lf);
        line(2, 1, W - 2, 1, shift(F, -32, true));
        line(1, 2, W - 2, 2, shift(F, -24, true));
        line(1, 2, 1, H - 2, shift(F, -32, true));
        line(2, 2, 2, H - 2, shift(F, -22, true));
    } else {
        fill(0, 0, W, H, shift(lf, -24, true));
        b.DrawCaption(CaptionState::DisabledTinted);
        frame(0, 0, W, H, shift(lf, -84, true));
        corners(shift(lf, -72, true));
    }
}

void ButtonPainter::PaintRoundedRaised(LookState s) {
    if (s == kLookDown) {
        const COLORREF sh = b.shadowColor;
        const COLORREF pressedFill = shift(sh, -16);
        fill(1, 1, W - 2, H - 2, pressedFill);
        // The pressed caption's effect takes the pressed fill as its base.
        b.DrawCaption(CaptionState::Pressed, b.captionRect, b.pressedCaptionRect, pressedFill);
        frame(0, 0, W, H, b.darkShadowColor);
        frame(1, 1, W - 2, H - 2, shift(sh, -64));
        frame(2, 2, W - 4, H - 4, shift(sh, -32));
        pixel(2, 2, shift(sh, -64));
        pixel(3, 3, shift(sh, -32));
        corners(b.darkShadowColor);
        line(W - 3, 1, W - 3, H - 3, sh);
        line(1, H - 3, W - 2, H - 3, sh);
        pixel(W - 4, H - 4, sh);
        line(W - 2, 3, W - 2, H - 2, shift(sh, -16));
        line(3, H - 2, W - 2, H - 2, shift(sh, -16));
        line(W - 2, H - 3, W - 4, H - 1, shift(sh, -32));
        pixel(2, H - 2, shift(sh, -32));
        pixel(W - 2, 2, shift(sh, -32));
        b.DrawFocus();
        return;
    }
    fill(1, 1, W - 2, H - 2, b.lightColor);
    b.DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    frame(0, 0, W, H, b.darkShadowColor);
    corners(b.darkShadowColor);
    line(1, 2, 2, 0, b.faceColor);
    line(3, 2, W - 3, 2, b.highlightColor);
    line(2, 2, 2, H - 3, b.highlightColor);
    pixel(3, 3, b.highlightColor);
    line(W - 3, 1, W - 3, H - 3, b.faceColor);
    line(1, H - 3, W - 3, H - 3, b.faceColor);
    pixel(W - 4, H - 4, b.faceColor);
    line(W - 2, 2, W - 2, H - 2, b.shadowColor);
    line(2, H - 2, W - 2, H - 2, b.shadowColor);
    pixel(W - 3, H - 3, b.shadowColor);
    if (s == kLookUp) b.DrawFocus();
}

// Look 5 marks the focus with a frame round the caption.
void ButtonPainter::CaptionFocusFrame() {
    if (!b.hasFocus || !b.showFocusRect_) return;
    frame(b.captionRect.left - 2, b.captionRect.top - 1, b.captionWidth + 4, b.captionHeight + 2,
          button_colours::kCaptionFocusFrame);
}

void ButtonPainter::PaintThinFrame(LookState s) {
    const COLORREF outer = shift(b.shadowColor, -26);
    if (s == kLookUp) {
        fill(1, 1, W - 1, H - 1, shift(b.faceColor, 12));
        b.DrawCaption(UpCaption());
        frame(1, 1, W - 1, H - 1, b.highlightColor);
        frame(0, 0, W - 1, H - 1, outer);
        pixel(1, H - 2, shift(b.shadowColor, 26));
        pixel(W - 2, 1, shift(b.shadowColor, 26));
        CaptionFocusFrame();
    } else if (s == kLookDown) {
        fill(1, 1, W - 2, H - 2, shift(b.shadowColor, 16));
        frame(0, 0, W - 1, H - 1, outer);
        line(W - 1, 1, W - 1, H, b.highlightColor);
        line(1, H - 1, W - 1, H - 1, b.highlightColor);
        // Pressed, the caption stays in place, plain, in the over colour.
        SetCaptionColour(b, b.textOverColor);
        DrawCaptionAt(b, b.captionRect);
        CaptionFocusFrame();
    } else {
        b.DrawCaption(CaptionState::DisabledFlat);
        frame(0, 0, W, H, b.shadowColor);
    }
}

void ButtonPainter::PaintSoftRaised(LookState s) {
    const COLORREF L8 = shift(b.lightColor, 8), sh = b.shadowColor;
    b.DrawCaption(CaptionFor(s, CaptionState::DisabledFlat));
    if (s == kLookDown)
        b.DrawBevel(sh, L8, sh, L8, 0, false);
    else
        b.DrawBevel(L8, sh, L8, sh, 0, false);
    if (s != kLookDisabled) b.DrawFocus();
}

void ButtonPainter::PaintThinRaised(LookState s) {
    b.DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    if (s == kLookDown)
        b.DrawBevel(b.shadowColor, b.highlightColor, 0, 0, 0, true);
    else
        b.DrawBevel(b.highlightColor, b.shadowColor, 0, 0, 0, true);
    if (s != kLookDisabled) b.DrawFocus();
}

void ButtonPainter::PaintHotTrack(LookState s) {
    if (s == kLookUp) {
        b.DrawCaption(UpCaption());
        if (b.isOver) b.DrawBevel(b.highlightColor, b.shadowColor, 0, 0, 0, true);
        b.DrawFocus();
    } else if (s == kLookDown) {
        b.DrawCaption(CaptionState::Pressed);
        b.DrawBevel(b.shadowColor, b.highlightColor, 0, 0, 0, true);
        b.DrawFocus();
    } else {
        b.DrawCaption(CaptionState::DisabledEmbossed);
    }
}

void ButtonPainter::PaintFlatSelect(LookState s) {
    if (s == kLookUp && b.isOver) {
        fill(1, 1, W, H, b.selectionLightColor);
        b.DrawCaption(UpCaption());
        frame(0, 0, W, H, b.selectionColor);
        b.DrawFocus();
    } else if (s == kLookUp) {
        ControlHost& host = b.Host();
        b.DrawGradient(host.Hdc(), 0, 0, static_cast<int32_t>(std::nearbyint(host.ScaleWidth())),
                       static_cast<int32_t>(std::nearbyint(host.ScaleHeight())), b.gradColor2_, b.gradColor1_,
                       b.gradientDir_, false);
        b.DrawCaption(UpCaption());
        b.DrawFocus();
    } else if (s == kLookDown) {
        if (b.isOver) {
            const COLORREF c = b.colorScheme_ == CustomColors ? shift(b.selectionLightColor, -32)
                                                              : ctlAButton::MixWithWhite(b.selectionColor, 128);
            fill(0, 0, W, H, c);
        }
        b.DrawCaption(CaptionState::Pressed);
        frame(0, 0, W, H, b.selectionColor);
        b.DrawFocus();
    } else {
        b.DrawCaption(CaptionState::DisabledFlat);
    }
}

void ButtonPainter::PaintTransparent(LookState s) {
    if (const HDC background = b.BackgroundDc()) BitBlt(b.Dc(), 0, 0, W, H, background, 0, 0, SRCCOPY);
    b.DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    if (s != kLookDisabled) b.DrawFocus();
}

void ButtonPainter::PaintHotClassic(LookState s) {
    if (s == kLookUp) {
        b.DrawCaption(UpCaption());
        if (b.isOver) b.DrawBevel(b.highlightColor, b.darkShadowColor, b.lightColor, b.shadowColor, 0, false);
        b.DrawFocus();
    } else if (s == kLookDown) {
        b.DrawCaption(CaptionState::Pressed);
        b.DrawBevel(b.darkShadowColor, b.highlightColor, b.shadowColor, b.lightColor, 0, false);
        b.DrawFocus();
    } else {
        b.DrawCaption(CaptionState::DisabledEmbossed);
    }
}

void ButtonPainter::PaintOval(LookState s) {
    if (s == kLookUp) {
        b.DrawEllipse(0, 0, W, H, b.isOver ? b.shadowColor : b.faceColor, b.faceColor);
        b.DrawCaption(UpCaption());
        b.DrawFocusEllipse();
    } else if (s == kLookDown) {
        b.DrawEllipse(0, 0, W, H, b.darkShadowColor, shift(b.faceColor, -32));
        b.DrawCaption(CaptionState::Pressed);
        b.DrawFocusEllipse();
    } else {
        b.DrawCaption(CaptionState::DisabledEmbossed);  // the face inside the elliptic window is all that shows
    }
}

void ButtonPainter::GradientRows() {
    for (int32_t i = 1; i <= H; ++i) line(0, i, W, i, shift(b.highlightColor, RowStep(58.0f, i)));
}

void ButtonPainter::GradientFrames() {
    frame(0, 0, W, H, shift(b.shadowColor, -50));
    frame(1, 1, W - 2, H - 2, shift(b.faceColor, -9));
    fill(2, 2, W - 4, 2, b.highlightColor);
    fill(2, 4, 2, H - 6, b.highlightColor);
}

void ButtonPainter::PaintGradientFramed(LookState s) {
    if (s == kLookUp) {
        if (b.isOver)
            fill(0, 0, W, H, b.lightColor);
        else
            GradientRows();
        // Shown as default, the caption is bold: laid out and drawn in the
        // bold face of the button's font, which the button keeps as it is.
        if (ShownAsDefault()) {
            FontSpec boldSpec = b.Font();
            boldSpec.bold = true;
            boldSpec.weight = 0;  // the flag decides, as FontBold does
            const win::Font bold = CreateFontFor(boldSpec);
            win::Selection selectBold(b.Dc(), bold.Get());
            const ctlAButton::CaptionPlace place = b.LayOutCaption();
            b.DrawCaption(UpCaption(), place.rect, place.pressedRect, b.CaptionEffectBase());
        } else {
            b.DrawCaption(UpCaption());
        }
        GradientFrames();
        b.DrawFocus();
    } else if (s == kLookDown) {
        fill(1, 1, W, H, shift(b.faceColor, -9));
        frame(0, 0, W, H, shift(b.shadowColor, -48));
        line(2, H - 2, W - 2, H - 2, b.highlightColor);
        line(W - 2, 2, W - 2, H - 1, b.highlightColor);
        b.DrawCaption(CaptionState::PressedLight);
        b.DrawFocus();
    } else {
        GradientRows();
        GradientFrames();
        b.DrawCaption(CaptionState::DisabledLight);
    }
}

}  // namespace controls
