// Inside the button's painting: one paint of a push button from a read-only
// view of it and the colour roles of that paint, shared by
// ctlAButtonPaint.cpp (primitives and caption), ctlAButtonLooks.cpp (the
// fourteen looks) and ctlAButtonLayout.cpp (the picture). The painter draws
// into the host's surface and changes nothing of the button: what the paint
// leaves behind (the caption state it drew last) it reports to its caller.
// Not for use outside the button.
#pragma once

#include "ctlAButton.h"

#include <optional>

namespace controls::button {

class ButtonPainter {
public:
    // The look's part of a paint, by ButtonType.
    enum LookState { kLookUp, kLookDown, kLookDisabled };

    // The whole paint after the face: the look and the picture of `state`.
    // Returns the caption state drawn last, if a caption was drawn.
    static std::optional<CaptionState> Paint(const ctlAButton& button, const ColourRoles& colours, LookState state);
    // The caption alone in `captionState` at its laid-out place, in the
    // button's own colour roles (for looking at one caption state).
    static void PaintCaption(const ctlAButton& button, CaptionState captionState);

private:
    ButtonPainter(const ctlAButton& button, const ColourRoles& colours, std::optional<CaptionState>& drawnCaption);

    // The looks by ButtonType.
    void PaintLook(LookState s) const;
    void PaintFramedBevel(LookState s) const;
    void PaintClassic(LookState s) const;
    void PaintRoundedGradient(LookState s) const;
    void PaintRoundedRaised(LookState s) const;
    void PaintThinFrame(LookState s) const;
    void PaintSoftRaised(LookState s) const;
    void PaintThinRaised(LookState s) const;
    void PaintHotTrack(LookState s) const;
    void PaintFlatSelect(LookState s) const;
    void PaintTransparent(LookState s) const;
    void PaintHotClassic(LookState s) const;
    void PaintOval(LookState s) const;
    void PaintGradientFramed(LookState s) const;

    // Pieces some looks share.
    struct Rim {
        COLORREF frame, bottom, top, second, sides;
    };
    void DrawRim(const Rim& rim) const;
    void CaptionFocusFrame() const;
    void GradientRows() const;
    void GradientFrames() const;

    // Drawing primitives (ctlAButtonPaint.cpp).
    void DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour, bool frameOnly) const;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour) const;
    void DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF penColour, COLORREF brushColour) const;
    void DrawBevel(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, int32_t inset, bool oneLine) const;
    void DrawFocus() const;
    void DrawFocusEllipse() const;

    // The caption at its laid-out place, its effect shaded from the look's base.
    void DrawCaption(CaptionState captionState) const;
    // The caption at `rect` (`pressedRect` for the moved states), its effect
    // shaded from `effectBase`: a look that draws it in another font or on
    // another fill says so here instead of changing the button.
    void DrawCaption(CaptionState captionState, const RECT& rect, const RECT& pressedRect, COLORREF effectBase) const;
    // The colour a caption effect is shaded from, by look and state.
    COLORREF CaptionEffectBase() const;
    void DrawCaptionEffect(const RECT& r, COLORREF base) const;
    // The caption as one block centred in `r`, wrapped at word breaks, with
    // "&" marking the access key, in `colour`.
    void DrawCaptionAt(COLORREF colour, const RECT& r) const;

    // The picture (ctlAButtonLayout.cpp).
    void DrawPicture(int32_t state) const;
    void DrawMaskedPicture(int32_t x, int32_t y, int32_t w, int32_t h, const ButtonPicture* picture,
                           COLORREF key) const;

    // The primitives in the short forms the looks are written in.
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) const { DrawBox(x, y, w, h, colour, false); }
    void frame(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) const { DrawBox(x, y, w, h, colour, true); }
    void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour) const {
        DrawLine(x1, y1, x2, y2, colour);
    }
    void pixel(int32_t x, int32_t y, COLORREF colour) const { SetPixelV(dc, x, y, colour); }
    void corners(COLORREF colour) const;
    COLORREF shift(COLORREF colour, int32_t amount, bool blue = false) const {
        return b.ShiftColor(colour, amount, blue);
    }
    CaptionState UpCaption() const { return b.isOver ? CaptionState::Over : CaptionState::Normal; }
    // The caption of the looks that draw it the same way up and pressed, and
    // differ only in how they show it disabled.
    CaptionState CaptionFor(LookState s, CaptionState disabled) const {
        return s == kLookUp ? UpCaption() : s == kLookDown ? CaptionState::Pressed : disabled;
    }
    bool ShownAsDefault() const { return b.Host().Ambient().displayAsDefault; }
    int32_t RowStep(float span, int32_t i) const;

    const ctlAButton& b;
    const ColourRoles& c;
    const HDC dc;
    const int32_t W, H;
    std::optional<CaptionState>& drawnCaption_;  // the paint's record, not the button's
};

}  // namespace controls::button
