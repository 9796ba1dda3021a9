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

namespace controls::button {
namespace {

using win::BlueOf;
using win::GreenOf;
using win::RedOf;
using win::Rgb;

// Decides whether a button needs painting, works out its colours and supplies the drawing steps
// that the looks are built from. Redraw records the new state, clears the surface, chooses a set
// of colour roles and runs ButtonPainter::Paint, then stores the caption state that came back and
// invalidates the host. ColoursFrom builds a set of roles without storing it, which lets a paint
// under the pointer use other colours while the stored roles stay put; RecalcColors is what stores
// them. The primitives create their pens and brushes per call and undo their selections before
// those objects are deleted.
COLORREF SysColour(int index) { return GetSysColor(index) & 0x00FFFFFFu; }

}  // namespace

// ---------------------------------------------------------------- colours

COLORREF ctlAButton::ShiftColor(COLORREF colour, int32_t amount, bool blue) const {
    // A soft bevel halves every shade the looks derive.
    if (softBevel_) amount /= 2;
    // Each channel is taken out on its own, so the top byte of the value drops out of the result.
    int32_t r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
    r += amount;
    g += amount;
    // The blue step scaled by the channel itself keeps bluish faces from
    // washing out to grey on the rounded look.
    b += blue ? amount * b / 192 : amount;
    // Checking one side is enough, because a channel starts within 0 to 255 and moves only in the
    // direction of the amount.
    auto clamp = [amount](int32_t& c) {
        if (amount > 0 && c > 255) c = 255;
        if (amount < 0 && c < 0) c = 0;
    };
    clamp(r);
    clamp(g);
    clamp(b);
    return Rgb(r, g, b);  // each channel kept within 0 to 255 above
}

// An amount of 0 keeps the colour and 255 gives white. For a channel of 128 and an amount of 176
// the result is 176 + 128 * 79 / 255, cut to 215. The cap matters only for amounts above 255.
COLORREF ctlAButton::MixWithWhite(COLORREF colour, int32_t amount) {
    auto mix = [amount](int32_t c) { return std::min(255, amount + c * (255 - amount) / 255); };
    return Rgb(mix(RedOf(colour)), mix(GreenOf(colour)), mix(BlueOf(colour)));
}

void ctlAButton::RecalcColors() { colours = ColoursFrom(backColor_); }

ColourRoles ctlAButton::ColoursFrom(uint32_t back) const {
    // Starts from the stored roles so that the container scheme keeps the current face or text
    // colour when the parent's cannot be read.
    ColourRoles r = colours;
    // Rows in order: the derived ones use the face just set.
    switch (colorScheme_) {
        case CustomColors:
            r.faceColor = win::TranslateColour(back);
            r.textColor = win::TranslateColour(foreColor_);
            r.textOverColor = win::TranslateColour(foreOver_);
            // A face of (100, 150, 200) gives a shadow of (36, 86, 136) and a dark shadow of (0,
            // 0, 8), two channels stopping at 0.
            r.shadowColor = ShiftColor(r.faceColor, -64);
            r.lightColor = ShiftColor(r.faceColor, 31);
            r.highlightColor = ShiftColor(r.faceColor, 47);
            r.darkShadowColor = ShiftColor(r.faceColor, -192);
            r.selectionColor = ShiftColor(r.faceColor, -128);
            r.selectionLightColor = r.faceColor;
            break;
        case ClassicPalette:
            r.faceColor = colours::kClassicFace;
            r.textColor = colours::kClassicText;
            r.textOverColor = colours::kClassicText;
            r.shadowColor = colours::kClassicShadow;
            r.lightColor = colours::kClassicLight;
            r.highlightColor = colours::kClassicHighlight;
            r.darkShadowColor = colours::kClassicDarkShadow;
            r.selectionColor = colours::kClassicSelection;
            r.selectionLightColor = colours::kClassicSelectionLight;
            break;
        case ContainerColors: {
            // The colours the parent window paints with.
            win::WindowDC parentDC(GetParent(hWnd()));
            if (parentDC) {
                // This local hides the parameter of the same name: in the container scheme the
                // face comes from the parent, not from the back colour passed in.
                const COLORREF back = GetBkColor(parentDC.Get());
                if (back != CLR_INVALID) r.faceColor = back;
                const COLORREF text = GetTextColor(parentDC.Get());
                if (text != CLR_INVALID) r.textColor = text;
            }
            r.textOverColor = r.textColor;
            r.shadowColor = ShiftColor(r.faceColor, -64);
            r.lightColor = ShiftColor(r.faceColor, 31);
            r.highlightColor = ShiftColor(r.faceColor, 47);
            r.darkShadowColor = ShiftColor(r.faceColor, -192);
            r.selectionColor = SysColour(COLOR_HIGHLIGHT);
            r.selectionLightColor = MixWithWhite(r.selectionColor, 176);
            break;
        }
        default:
            // Scheme numbers that match no case above end up here as well and count as the system
            // scheme.
            r.faceColor = SysColour(COLOR_BTNFACE);
            r.textColor = SysColour(COLOR_BTNTEXT);
            r.textOverColor = r.textColor;
            r.shadowColor = SysColour(COLOR_BTNSHADOW);
            r.lightColor = SysColour(COLOR_3DLIGHT);
            r.highlightColor = SysColour(COLOR_BTNHIGHLIGHT);
            r.darkShadowColor = SysColour(COLOR_3DDKSHADOW);
            r.selectionColor = SysColour(COLOR_HIGHLIGHT);
            r.selectionLightColor = MixWithWhite(r.selectionColor, 176);
            break;
    }
    r.maskKeyColor = win::TranslateColour(maskColor_);
    // Follows the switch because it needs the final face: 192 becomes 240. Only the rounded
    // gradient look scales the blue step.
    r.lightFaceColor = ShiftColor(r.faceColor, 48, buttonType_ == RoundedGradient);
    return r;
}

// ---------------------------------------------------------------- primitives

void ButtonPainter::DrawBox(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour, bool frameOnly) const {
    // The right and bottom of the rectangle lie just outside the box, so a box at 0 with width 60
    // covers columns 0 to 59.
    const RECT r{x, y, x + w, y + h};
    win::Brush brush(CreateSolidBrush(colour));
    if (!brush) return;
    if (frameOnly)
        FrameRect(dc, &r, brush.Get());
    else
        FillRect(dc, &r, brush.Get());
}

// LineTo leaves out the end point: a line from x = 2 to x = 58 colours columns 2 to 57. The looks
// count on this when they stop short of a corner.
void ButtonPainter::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, COLORREF colour) const {
    win::Pen pen(CreatePen(PS_SOLID, 1, colour));
    if (!pen) return;
    win::Selection select(dc, pen.Get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void ButtonPainter::DrawEllipse(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF penColour,
                                COLORREF brushColour) const {
    win::Brush brush(CreateSolidBrush(brushColour));
    win::Pen pen(CreatePen(PS_SOLID, 2, penColour));
    win::Selection selectBrush(dc, brush.Get());
    win::Selection selectPen(dc, pen.Get());
    Ellipse(dc, x, y, x + w, y + h);
}

void ButtonPainter::DrawBevel(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, int32_t inset, bool oneLine) const {
    // For a 60 by 25 button and an inset of 0 the last column is 59 and the last row 24; each step
    // of inset moves all four sides in by one.
    const int32_t a = inset, xr = W - 1 - a, yb = H - 1 - a;
    // One pen per colour; the DC's own pen goes back before they are deleted.
    win::Pen p1(CreatePen(PS_SOLID, 1, c1)), p2(CreatePen(PS_SOLID, 1, c2)), p3, p4;
    if (!oneLine) {
        p3.Reset(CreatePen(PS_SOLID, 1, c3));
        p4.Reset(CreatePen(PS_SOLID, 1, c4));
    }
    // Declared after the pens, so it is destroyed first and no pen is deleted while still
    // selected.
    win::Selection pens(dc);
    auto use = [&pens](const win::Pen& pen) { pens.Select(pen.Get()); };
    use(p1);  // outer top-left
    MoveToEx(dc, a, yb, nullptr);
    LineTo(dc, a, a);
    LineTo(dc, xr, a);
    use(p2);  // outer bottom-right
    // Carries on from where the first pen stopped. The last line aims at a - 1 because its end
    // point is not drawn, which gives the bottom left pixel to the second colour.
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

void ButtonPainter::DrawFocus() const {
    if (!b.showFocusRect_ || !b.hasFocus) return;
    SetTextColor(dc, c.textColor);
    // DrawFocusRect inverts pixels, so a second call in the same place would erase the mark; each
    // paint starts from a cleared surface and draws it once.
    DrawFocusRect(dc, &b.focusRect);
}

// The oval's focus mark: a dotted ellipse 3 pixels inside its edge, in the
// text colour, every other pixel drawn like the dotted rectangle.
void ButtonPainter::DrawFocusEllipse() const {
    if (!b.showFocusRect_ || !b.hasFocus) return;
    LOGBRUSH colour{BS_SOLID, c.textColor, 0};
    win::Pen pen(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &colour, 0, nullptr));
    if (!pen) return;
    win::Selection selectPen(dc, pen.Get());
    // The empty brush keeps the inside of the ellipse, caption included, as it is.
    win::Selection selectBrush(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 3, 3, W - 3, H - 3);
}

// ---------------------------------------------------------------- caption

void ButtonPainter::DrawCaptionAt(COLORREF colour, const RECT& r) const {
    SetTextColor(dc, colour);
    // DrawTextW takes a rectangle it may write to, so it gets a copy. An ampersand in the caption
    // underlines the next letter, as DT_NOPREFIX is not given.
    RECT box = r;
    DrawTextW(dc, b.caption_.c_str(), static_cast<int>(b.caption_.size()), &box, DT_WORDBREAK | DT_VCENTER | DT_CENTER);
}

void ButtonPainter::DrawCaption(CaptionState captionState) const {
    DrawCaption(captionState, b.captionRect, b.pressedCaptionRect, CaptionEffectBase());
}

void ButtonPainter::DrawCaption(CaptionState captionState, const RECT& r0, const RECT& r1, COLORREF effectBase) const {
    // Reported through the reference given to the constructor, which is how a const painter hands
    // the state back to Redraw.
    drawnCaption_ = captionState;
    switch (captionState) {
        case CaptionState::Normal:
            DrawCaptionEffect(r0, effectBase);
            DrawCaptionAt(c.textColor, r0);
            break;
        case CaptionState::Over:
            DrawCaptionEffect(r0, effectBase);
            DrawCaptionAt(c.textOverColor, r0);
            break;
        case CaptionState::Pressed:
            DrawCaptionEffect(r1, effectBase);
            // The pressed fill of look 4 is dark, so its caption takes the light colour instead of
            // the over colour.
            DrawCaptionAt(b.buttonType_ == RoundedRaised ? c.lightColor : c.textOverColor, r1);
            break;
        case CaptionState::DisabledEmbossed:
            // The light copy goes first, at the pressed place, and the dark one over it, which
            // makes the text look engraved. Disabled captions get no special effect.
            DrawCaptionAt(c.highlightColor, r1);
            DrawCaptionAt(c.shadowColor, r0);
            break;
        case CaptionState::DisabledFlat: DrawCaptionAt(c.shadowColor, r0); break;
        case CaptionState::DisabledTinted: DrawCaptionAt(shift(c.lightFaceColor, -104, true), r0); break;
        case CaptionState::DisabledLight:
            DrawCaptionAt(c.highlightColor, r1);
            DrawCaptionAt(c.faceColor, r0);
            break;
        case CaptionState::PressedLight:
            DrawCaptionAt(shift(c.shadowColor, -50), r1);
            DrawCaptionAt(c.highlightColor, r0);
            break;
    }
}

COLORREF ButtonPainter::CaptionEffectBase() const {
    const int32_t look = b.buttonType_;
    if (look == RoundedGradient || look == RoundedRaised || look == GradientFramed) return c.lightFaceColor;
    // Reads the state that Redraw has stored just before painting, so the order of those steps
    // matters here.
    if (b.lastState == kStateUp && b.colorScheme_ != CustomColors && look == FlatSelect && b.isOver)
        return c.selectionLightColor;  // the fill of look 9 under the pointer
    return c.faceColor;
}

void ButtonPainter::DrawCaptionEffect(const RECT& r, COLORREF base) const {
    const int32_t effect = b.specialEffect_;
    if (effect <= 0) return;
    const bool sunken = effect == EffectSunken;
    RECT q = r;
    // The first copy lies one pixel down and right, the second, after moving back by two, one
    // pixel up and left. With a base of 100, raised gives 60 and 140 and sunken the reverse. Other
    // positive effects draw the first copy only.
    OffsetRect(&q, 1, 1);
    DrawCaptionAt(shift(base, sunken ? 40 : -40), q);
    if (effect == EffectRaised || sunken) {
        OffsetRect(&q, -2, -2);
        DrawCaptionAt(shift(base, sunken ? -40 : 40), q);
    }
}

void ButtonPainter::PaintCaption(const ctlAButton& button, CaptionState captionState) {
    // The reported state is dropped here, so the button's last caption state does not change.
    // Nothing is cleared: the caption goes over what is already drawn.
    std::optional<CaptionState> drawn;
    ButtonPainter(button, button.colours, drawn).DrawCaption(captionState);
}

// ---------------------------------------------------------------- the paint

void ctlAButton::Redraw(uint8_t state, bool forced) {
    // Comes before the comparison below, so a two-state button that is on counts as down whatever
    // state the caller asked for.
    if (checkBoxBehaviour_ && value_) state = kStateDown;
    if (!forced && state == lastState && caption_ == lastCaption) return;
    if (!refreshAllowed || clientHeight == 0) return;
    // Set only once the paint is certain, so a skipped paint keeps the old values and a later call
    // still sees the change; and set before painting, because CaptionEffectBase reads the state.
    lastState = state;
    lastCaption = caption_;
    Host().Surface().Clear();

    // Under the pointer the custom scheme derives every role from BackOver.
    const ColourRoles paintColours = colorScheme_ == CustomColors && isOver ? ColoursFrom(backOver_) : colours;
    // Disabled outranks down: a disabled two-state button that is on shows the disabled look,
    // though its last state is down.
    const ButtonPainter::LookState look = !enabled_             ? ButtonPainter::kLookDisabled
                                          : state == kStateDown ? ButtonPainter::kLookDown
                                                                : ButtonPainter::kLookUp;
    // Empty for look 10 and for the pressed look 5, which then keep the caption state of an
    // earlier paint.
    if (const std::optional<CaptionState> drawn = ButtonPainter::Paint(*this, paintColours, look))
        lastCaptionState = *drawn;
    Host().Invalidate();
    AnnounceState();
}

}  // namespace controls::button
