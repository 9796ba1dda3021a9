// The fourteen looks of ctlAButton, each in its up, down and disabled state:
// the edges, frames and fills drawn over the face, and where the caption and
// the focus mark go among them.
#include "ButtonPainter.h"
#include "DrawingSurface.h"
#include "Handles.h"

#include <cmath>

namespace controls::button {

// Turns one look and state into pixels on the button's device context. Paint is the way in: it
// floods the client area with the face colour, hands over to PaintLook, which picks the look's
// method by button type, and adds the picture last. Later strokes cover earlier ones, and several
// looks rely on that to trim a full frame down to two sides, so the order of calls matters. The
// colour roles come from the caller and need not be those stored in the button. A caption drawn
// through DrawCaption leaves its state in the caller's optional, which must outlive the painter.
ButtonPainter::ButtonPainter(const ctlAButton& button, const ColourRoles& colours,
                             std::optional<CaptionState>& drawnCaption)
    : b(button),
      c(colours),
      dc(button.Dc()),
      W(button.clientWidth),
      H(button.clientHeight),
      drawnCaption_(drawnCaption) {}

std::optional<CaptionState> ButtonPainter::Paint(const ctlAButton& button, const ColourRoles& colours,
                                                 LookState state) {
    // Stays empty when a look draws no caption through DrawCaption, as look 10 does, so the caller
    // can tell that there is no new caption state to store.
    std::optional<CaptionState> drawn;
    const ButtonPainter painter(button, colours, drawn);
    // The whole client area is covered first because several looks leave pixels untouched and
    // count on the face showing there, such as look 8 when up and not under the pointer.
    painter.fill(0, 0, painter.W, painter.H, colours.faceColor);
    painter.PaintLook(state);
    painter.DrawPicture(state == kLookDisabled ? kPictureDisabled : state == kLookDown ? kPictureDown : kPictureUp);
    return drawn;
}

// Marks the pixel diagonally inside each corner, not the corner itself: (1, 1), (1, 23), (58, 1)
// and (58, 23) on a 60 by 25 button. It has to follow any fill or frame that covers these pixels.
void ButtonPainter::corners(COLORREF colour) const {
    pixel(1, 1, colour);
    pixel(1, H - 2, colour);
    pixel(W - 2, 1, colour);
    pixel(W - 2, H - 2, colour);
}

// Step i of the row gradients of looks 3 and 14, which darken by about `span`
// over the height: the ratio in single precision, the step rounded to the
// nearest whole number (halves to even).
int32_t ButtonPainter::RowStep(float span, int32_t i) const {
    // With a span of 25 and a height of 40 the ratio is 0.625, so row 4 gives -2.5, rounded to -2,
    // and row 12 gives -7.5, rounded to -8. A height of 0 never gets here from Redraw, which
    // returns first.
    const float ratio = span / static_cast<float>(H);
    return static_cast<int32_t>(std::nearbyint(-(ratio * static_cast<float>(i))));
}

void ButtonPainter::PaintLook(LookState state) const {
    const ButtonPainter& painter = *this;
    switch (b.buttonType_) {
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
            if (state != kLookDisabled) DrawFocus();
            break;
    }
}

// The bevel is inset by 1 to leave the outermost ring for the dark frame. Its inner and outer
// lines share their colours, so each side is one edge two pixels thick.
void ButtonPainter::PaintFramedBevel(LookState s) const {
    DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    if (s == kLookDown)
        DrawBevel(c.shadowColor, c.highlightColor, c.shadowColor, c.highlightColor, 1, false);
    else
        DrawBevel(c.highlightColor, c.shadowColor, c.highlightColor, c.shadowColor, 1, false);
    frame(0, 0, W, H, c.darkShadowColor);
    if (s != kLookDisabled) DrawFocus();
}

void ButtonPainter::PaintClassic(LookState s) const {
    // Here the focus setting also governs the default frame, and the focus mark is drawn only
    // along with that frame: a focused button that is not shown as default gets no mark.
    const bool defaultFrame = ShownAsDefault() && b.showFocusRect_;
    if (s == kLookUp) {
        DrawCaption(UpCaption());
        if (defaultFrame) {
            // Moved in by 1 so that the dark frame drawn below does not cover the outer line of
            // the bevel.
            DrawBevel(c.highlightColor, c.darkShadowColor, c.lightColor, c.shadowColor, 1, false);
            DrawFocus();
            frame(0, 0, W, H, c.darkShadowColor);
        } else {
            DrawBevel(c.highlightColor, c.darkShadowColor, c.lightColor, c.shadowColor, 0, false);
        }
    } else if (s == kLookDown) {
        DrawCaption(CaptionState::Pressed);
        if (defaultFrame) {
            frame(0, 0, W, H, c.darkShadowColor);
            // The second ring is a single flat colour on all four sides, so a pressed default
            // button shows no bevel at all.
            frame(1, 1, W - 2, H - 2, c.shadowColor);
            DrawFocus();
        } else {
            DrawBevel(c.darkShadowColor, c.highlightColor, c.shadowColor, c.lightColor, 0, false);
        }
    } else {
        DrawCaption(CaptionState::DisabledEmbossed);
        DrawBevel(c.highlightColor, c.darkShadowColor, c.lightColor, c.shadowColor, 0, false);
    }
}

void ButtonPainter::DrawRim(const Rim& r) const {
    // Covers rows 2 to H - 3 only; the lines below add rows 1 and H - 2, two pixels shorter, which
    // keeps the four pixels set by corners visible.
    frame(1, 2, W - 2, H - 4, r.frame);
    line(2, H - 2, W - 2, H - 2, r.bottom);
    line(2, 1, W - 2, 1, r.top);
    // Replaces the top row of the frame just drawn, so it has to come after it.
    line(1, 2, W - 1, 2, r.second);
    line(2, 3, 2, H - 3, r.sides);
    line(W - 3, 3, W - 3, H - 3, r.sides);
}

void ButtonPainter::PaintRoundedGradient(LookState s) const {
    const COLORREF lf = c.lightFaceColor;
    if (s == kLookUp) {
        // Row 0 is left to the frame, and row H falls outside the surface. At a height of 25 the
        // step is one per row: a light face of (240, 240, 240) gives (230, 230, 228) on row 10,
        // the blue step being 10 * 240 / 192, cut to 12.
        for (int32_t i = 1; i <= H; ++i) line(0, i, W, i, shift(lf, RowStep(25.0f, i), true));
        DrawCaption(UpCaption());
        frame(0, 0, W, H, colours::kRoundedFrame);
        corners(colours::kRoundedCorner);
        // The pointer outranks focus and default, so a focused button under the pointer shows the
        // hot rim. Inside these blocks c followed by :: means the namespace alias, not the colour
        // roles.
        if (b.isOver) {
            namespace c = colours;
            DrawRim(Rim{c::kHotRimFrame, c::kHotRimBottom, c::kHotRimTop, c::kHotRimSecond, c::kHotRimSides});
        } else if ((b.hasFocus || ShownAsDefault()) && b.showFocusRect_) {
            namespace c = colours;
            DrawRim(Rim{c::kFocusRimFrame, c::kFocusRimBottom, c::kFocusRimTop, c::kFocusRimSecond, c::kFocusRimSides});
        } else {
            // Without a rim the edges are shades of the light face: darker at the bottom and
            // right, lighter at the top, slightly darker at the left. Line ends are not drawn, so
            // the corner pixels stay as they are.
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
        // Counts from the bottom row upwards, which puts the darkest row at the top, the reverse
        // of the up state. At a height of 25, row 5 is step 20 and takes 20 off the pressed face.
        for (int32_t i = 1; i <= H; ++i) line(0, H - i, W, H - i, shift(F, RowStep(25.0f, i), true));
        DrawCaption(CaptionState::Pressed);
        frame(0, 0, W, H, colours::kRoundedFrame);
        corners(colours::kRoundedCorner);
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
        DrawCaption(CaptionState::DisabledTinted);
        frame(0, 0, W, H, shift(lf, -84, true));
        corners(shift(lf, -72, true));
    }
}

void ButtonPainter::PaintRoundedRaised(LookState s) const {
    if (s == kLookDown) {
        const COLORREF sh = c.shadowColor;
        // In the classic palette the shadow of 128 gives a fill of 112.
        const COLORREF pressedFill = shift(sh, -16);
        fill(1, 1, W - 2, H - 2, pressedFill);
        // The pressed caption's effect takes the pressed fill as its base.
        DrawCaption(CaptionState::Pressed, b.captionRect, b.pressedCaptionRect, pressedFill);
        frame(0, 0, W, H, c.darkShadowColor);
        // These two rings go all the way round at first; the lines in the shadow shades below
        // cover their right and bottom sides, leaving the dark ones at the top and left only.
        frame(1, 1, W - 2, H - 2, shift(sh, -64));
        frame(2, 2, W - 4, H - 4, shift(sh, -32));
        pixel(2, 2, shift(sh, -64));
        pixel(3, 3, shift(sh, -32));
        corners(c.darkShadowColor);
        line(W - 3, 1, W - 3, H - 3, sh);
        line(1, H - 3, W - 2, H - 3, sh);
        pixel(W - 4, H - 4, sh);
        line(W - 2, 3, W - 2, H - 2, shift(sh, -16));
        line(3, H - 2, W - 2, H - 2, shift(sh, -16));
        line(W - 2, H - 3, W - 4, H - 1, shift(sh, -32));
        pixel(2, H - 2, shift(sh, -32));
        pixel(W - 2, 2, shift(sh, -32));
        DrawFocus();
        return;
    }
    // Up and disabled share everything from here on except the caption and the focus mark; the
    // pressed state has already returned.
    fill(1, 1, W - 2, H - 2, c.lightColor);
    DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    frame(0, 0, W, H, c.darkShadowColor);
    corners(c.darkShadowColor);
    line(1, 2, 2, 0, c.faceColor);
    // Highlight at the top and left, face colour and then shadow at the right and bottom make the
    // raised edge inside the dark frame.
    line(3, 2, W - 3, 2, c.highlightColor);
    line(2, 2, 2, H - 3, c.highlightColor);
    pixel(3, 3, c.highlightColor);
    line(W - 3, 1, W - 3, H - 3, c.faceColor);
    line(1, H - 3, W - 3, H - 3, c.faceColor);
    pixel(W - 4, H - 4, c.faceColor);
    line(W - 2, 2, W - 2, H - 2, c.shadowColor);
    line(2, H - 2, W - 2, H - 2, c.shadowColor);
    pixel(W - 3, H - 3, c.shadowColor);
    if (s == kLookUp) DrawFocus();
}

// Look 5 marks the focus with a frame round the caption.
void ButtonPainter::CaptionFocusFrame() const {
    if (!b.hasFocus || !b.showFocusRect_) return;
    // Leaves two pixels beside the caption and one above and below it, so the right side of the
    // frame lies at the caption's left plus its width plus 1.
    frame(b.captionRect.left - 2, b.captionRect.top - 1, b.captionWidth + 4, b.captionHeight + 2,
          colours::kCaptionFocusFrame);
}

void ButtonPainter::PaintThinFrame(LookState s) const {
    const COLORREF outer = shift(c.shadowColor, -26);
    if (s == kLookUp) {
        fill(1, 1, W - 1, H - 1, shift(c.faceColor, 12));
        DrawCaption(UpCaption());
        // Two frames of the same size, one pixel apart. The outer one is drawn second and wins
        // where they cross, so the highlight remains inside the left and top sides and outside the
        // right and bottom ones.
        frame(1, 1, W - 1, H - 1, c.highlightColor);
        frame(0, 0, W - 1, H - 1, outer);
        pixel(1, H - 2, shift(c.shadowColor, 26));
        pixel(W - 2, 1, shift(c.shadowColor, 26));
        CaptionFocusFrame();
    } else if (s == kLookDown) {
        // The caption of this state goes straight to DrawCaptionAt, so it gets no special effect
        // and reports no caption state; the button keeps the last one.
        fill(1, 1, W - 2, H - 2, shift(c.shadowColor, 16));
        frame(0, 0, W - 1, H - 1, outer);
        line(W - 1, 1, W - 1, H, c.highlightColor);
        line(1, H - 1, W - 1, H - 1, c.highlightColor);
        // Pressed, the caption stays in place, plain, in the over colour.
        DrawCaptionAt(c.textOverColor, b.captionRect);
        CaptionFocusFrame();
    } else {
        DrawCaption(CaptionState::DisabledFlat);
        frame(0, 0, W, H, c.shadowColor);
    }
}

void ButtonPainter::PaintSoftRaised(LookState s) const {
    // Both lines of the bevel use the same colour on each side, with the light role raised by 8,
    // so 223 becomes 231.
    const COLORREF L8 = shift(c.lightColor, 8), sh = c.shadowColor;
    DrawCaption(CaptionFor(s, CaptionState::DisabledFlat));
    if (s == kLookDown)
        DrawBevel(sh, L8, sh, L8, 0, false);
    else
        DrawBevel(L8, sh, L8, sh, 0, false);
    if (s != kLookDisabled) DrawFocus();
}

void ButtonPainter::PaintThinRaised(LookState s) const {
    DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    if (s == kLookDown)
        DrawBevel(c.shadowColor, c.highlightColor, 0, 0, 0, true);
    else
        DrawBevel(c.highlightColor, c.shadowColor, 0, 0, 0, true);
    if (s != kLookDisabled) DrawFocus();
}

void ButtonPainter::PaintHotTrack(LookState s) const {
    if (s == kLookUp) {
        DrawCaption(UpCaption());
        // With one line asked for, the third and fourth colours are not used, hence the zeros.
        if (b.isOver) DrawBevel(c.highlightColor, c.shadowColor, 0, 0, 0, true);
        DrawFocus();
    } else if (s == kLookDown) {
        DrawCaption(CaptionState::Pressed);
        DrawBevel(c.shadowColor, c.highlightColor, 0, 0, 0, true);
        DrawFocus();
    } else {
        DrawCaption(CaptionState::DisabledEmbossed);
    }
}

void ButtonPainter::PaintFlatSelect(LookState s) const {
    if (s == kLookUp && b.isOver) {
        // Runs past the right and bottom edges, where the surface clips it; the frame then covers
        // the outer ring.
        fill(1, 1, W, H, c.selectionLightColor);
        DrawCaption(UpCaption());
        frame(0, 0, W, H, c.selectionColor);
        DrawFocus();
    } else if (s == kLookUp) {
        const ControlHost& host = b.Host();
        // The size comes from the host's scale, rounded to whole pixels, and the second gradient
        // colour is passed before the first.
        ctlAButton::DrawGradient(dc, 0, 0, static_cast<int32_t>(std::nearbyint(host.ScaleWidth())),
                                 static_cast<int32_t>(std::nearbyint(host.ScaleHeight())), b.gradColor2_, b.gradColor1_,
                                 b.gradientDir_, false);
        DrawCaption(UpCaption());
        DrawFocus();
    } else if (s == kLookDown) {
        if (b.isOver) {
            // In the custom scheme the light selection colour is the face itself, so it is
            // darkened; other schemes mix the selection with white, (0, 0, 128) becoming (128,
            // 128, 191). Away from the pointer the face stays.
            const COLORREF pressedFill = b.colorScheme_ == CustomColors
                                             ? shift(c.selectionLightColor, -32)
                                             : ctlAButton::MixWithWhite(c.selectionColor, 128);
            fill(0, 0, W, H, pressedFill);
        }
        DrawCaption(CaptionState::Pressed);
        frame(0, 0, W, H, c.selectionColor);
        DrawFocus();
    } else {
        DrawCaption(CaptionState::DisabledFlat);
    }
}

void ButtonPainter::PaintTransparent(LookState s) const {
    // Without a captured background the face painted by Paint remains. The copy covers everything,
    // so it has to come before the caption.
    if (const HDC background = b.BackgroundDc()) BitBlt(dc, 0, 0, W, H, background, 0, 0, SRCCOPY);
    DrawCaption(CaptionFor(s, CaptionState::DisabledEmbossed));
    if (s != kLookDisabled) DrawFocus();
}

void ButtonPainter::PaintHotClassic(LookState s) const {
    if (s == kLookUp) {
        DrawCaption(UpCaption());
        if (b.isOver) DrawBevel(c.highlightColor, c.darkShadowColor, c.lightColor, c.shadowColor, 0, false);
        DrawFocus();
    } else if (s == kLookDown) {
        DrawCaption(CaptionState::Pressed);
        DrawBevel(c.darkShadowColor, c.highlightColor, c.shadowColor, c.lightColor, 0, false);
        DrawFocus();
    } else {
        DrawCaption(CaptionState::DisabledEmbossed);
    }
}

void ButtonPainter::PaintOval(LookState s) const {
    if (s == kLookUp) {
        // Away from the pointer the outline takes the face colour and so disappears into the fill.
        DrawEllipse(0, 0, W, H, b.isOver ? c.shadowColor : c.faceColor, c.faceColor);
        DrawCaption(UpCaption());
        DrawFocusEllipse();
    } else if (s == kLookDown) {
        DrawEllipse(0, 0, W, H, c.darkShadowColor, shift(c.faceColor, -32));
        DrawCaption(CaptionState::Pressed);
        DrawFocusEllipse();
    } else {
        DrawCaption(CaptionState::DisabledEmbossed);  // the face inside the elliptic window is all that shows
    }
}

void ButtonPainter::GradientRows() const {
    // At a height of 29 each row is two darker than the one above: a highlight of 255 gives 235 on
    // row 10.
    for (int32_t i = 1; i <= H; ++i) line(0, i, W, i, shift(c.highlightColor, RowStep(58.0f, i)));
}

void ButtonPainter::GradientFrames() const {
    frame(0, 0, W, H, shift(c.shadowColor, -50));
    frame(1, 1, W - 2, H - 2, shift(c.faceColor, -9));
    // Two bands, each two pixels thick, along the top and left only; the second starts at row 4,
    // below the first.
    fill(2, 2, W - 4, 2, c.highlightColor);
    fill(2, 4, 2, H - 6, c.highlightColor);
}

void ButtonPainter::PaintGradientFramed(LookState s) const {
    if (s == kLookUp) {
        if (b.isOver)
            fill(0, 0, W, H, c.lightColor);
        else
            GradientRows();
        // Shown as default, the caption is bold: laid out and drawn in the
        // bold face of the button's font, which the button keeps as it is.
        if (ShownAsDefault()) {
            FontSpec boldSpec = b.Font();
            boldSpec.bold = true;
            boldSpec.weight = 0;  // the flag decides, as FontBold does
            // Declared before the selection, so the font is taken out of the device context before
            // it is deleted.
            const win::Font bold = CreateFontFor(boldSpec);
            win::Selection selectBold(dc, bold.Get());
            // Measured while the bold font is selected and kept in a local, so the button's stored
            // caption rectangles still fit the normal weight.
            const ctlAButton::CaptionPlace place = b.LayOutCaption();
            DrawCaption(UpCaption(), place.rect, place.pressedRect, CaptionEffectBase());
        } else {
            DrawCaption(UpCaption());
        }
        GradientFrames();
        DrawFocus();
    } else if (s == kLookDown) {
        // The pressed state turns the light: the highlight runs along the bottom and right instead
        // of the top and left.
        fill(1, 1, W, H, shift(c.faceColor, -9));
        frame(0, 0, W, H, shift(c.shadowColor, -48));
        line(2, H - 2, W - 2, H - 2, c.highlightColor);
        line(W - 2, 2, W - 2, H - 1, c.highlightColor);
        DrawCaption(CaptionState::PressedLight);
        DrawFocus();
    } else {
        GradientRows();
        GradientFrames();
        DrawCaption(CaptionState::DisabledLight);
    }
}

}  // namespace controls::button
