// Inside the button's painting: the caption drawn at one rectangle and the
// fourteen looks, shared by ctlAButtonPaint.cpp and ctlAButtonLooks.cpp.
// Not for use outside the button.
#pragma once

#include "ctlAButton.h"

namespace controls {

class ButtonPainter {
public:
    // The look's part of a paint, by ButtonType.
    enum LookState { kLookUp, kLookDown, kLookDisabled };
    static void PaintLook(ctlAButton& button, LookState state);

    // The caption as one block centred in `r`, wrapped at word breaks, with
    // "&" marking the access key, in the DC's current text colour.
    static void DrawCaptionAt(ctlAButton& button, const RECT& r);
    static void SetCaptionColour(ctlAButton& button, COLORREF colour) { SetTextColor(button.Dc(), colour); }

private:
    explicit ButtonPainter(ctlAButton& button);

    // The looks by ButtonType.
    void PaintFramedBevel(LookState s);
    void PaintClassic(LookState s);
    void PaintRoundedGradient(LookState s);
    void PaintRoundedRaised(LookState s);
    void PaintThinFrame(LookState s);
    void PaintSoftRaised(LookState s);
    void PaintThinRaised(LookState s);
    void PaintHotTrack(LookState s);
    void PaintFlatSelect(LookState s);
    void PaintTransparent(LookState s);
    void PaintHotClassic(LookState s);
    void PaintOval(LookState s);
    void PaintGradientFramed(LookState s);

    // Pieces some looks share.
    struct Rim {
        COLORREF frame, bottom, top, second, sides;
    };
    void DrawRim(const Rim& rim);
    void CaptionFocusFrame();
    void GradientRows();
    void GradientFrames();

    // The primitives in the short forms the looks are written in.
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF c) { b.DrawBox(x, y, w, h, c, false); }
    void frame(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF c) { b.DrawBox(x, y, w, h, c, true); }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF c) { b.DrawLine(x1, y1, x2, y2, c); }
    void pixel(int32_t x, int32_t y, COLORREF c) { SetPixelV(b.Dc(), x, y, c); }
    void corners(COLORREF c);
    COLORREF shift(COLORREF c, int32_t amount, bool blue = false) const { return b.ShiftColor(c, amount, blue); }
    CaptionState UpCaption() const { return b.isOver ? CaptionState::Over : CaptionState::Normal; }
    // The caption of the looks that draw it the same way up and pressed, and
    // differ only in how they show it disabled.
    CaptionState CaptionFor(LookState s, CaptionState disabled) const {
        return s == kLookUp ? UpCaption() : s == kLookDown ? CaptionState::Pressed : disabled;
    }
    bool ShownAsDefault() const { return b.Host().Ambient().displayAsDefault; }
    int32_t RowStep(float span, int32_t i) const;

    ctlAButton& b;
    const int32_t W, H;
};

}  // namespace controls
