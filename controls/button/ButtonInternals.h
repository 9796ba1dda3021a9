// What tests and the gallery see of a push button beyond its properties.
//
// ButtonInternals reads the state the button keeps for painting and input:
// its colour roles, the layout, the record of the last paint and the pointer
// and focus it believes in. It changes nothing.
//
// ButtonStaging puts a button into the few states a test or the gallery
// cannot reach through its properties without a real pointer, a real focus
// or a screen to capture: the pointer over it, the focus on it, a capture
// running, a background copy or a picture drawn by hand. Nothing in the
// programs uses it.
#pragma once

#include "ctlAButton.h"

namespace controls::button {

class ButtonInternals {
public:
    explicit ButtonInternals(const ctlAButton& button) : b_(button) {}

    // Colour roles (RGB), as RecalcColors last made them.
    COLORREF faceColor() const { return b_.colours.faceColor; }
    COLORREF textColor() const { return b_.colours.textColor; }
    COLORREF textOverColor() const { return b_.colours.textOverColor; }
    COLORREF shadowColor() const { return b_.colours.shadowColor; }
    COLORREF lightColor() const { return b_.colours.lightColor; }
    COLORREF highlightColor() const { return b_.colours.highlightColor; }
    COLORREF darkShadowColor() const { return b_.colours.darkShadowColor; }
    COLORREF selectionColor() const { return b_.colours.selectionColor; }
    COLORREF selectionLightColor() const { return b_.colours.selectionLightColor; }
    COLORREF maskKeyColor() const { return b_.colours.maskKeyColor; }
    COLORREF lightFaceColor() const { return b_.colours.lightFaceColor; }

    // Geometry in client pixels.
    int32_t clientWidth() const { return b_.clientWidth; }
    int32_t clientHeight() const { return b_.clientHeight; }
    const RECT& focusRect() const { return b_.focusRect; }
    const RECT& captionRect() const { return b_.captionRect; }
    const RECT& pressedCaptionRect() const { return b_.pressedCaptionRect; }
    int32_t captionWidth() const { return b_.captionWidth; }
    int32_t captionHeight() const { return b_.captionHeight; }
    int32_t pictureX() const { return b_.pictureX; }
    int32_t pictureY() const { return b_.pictureY; }
    int32_t pictureWidth() const { return b_.pictureWidth; }
    int32_t pictureHeight() const { return b_.pictureHeight; }

    // The last paint, input and focus.
    uint8_t lastState() const { return b_.lastState; }
    const std::wstring& lastCaption() const { return b_.lastCaption; }
    CaptionState lastCaptionState() const { return b_.lastCaptionState; }
    bool refreshAllowed() const { return b_.refreshAllowed; }
    bool isOver() const { return b_.isOver; }
    bool watchingPointer() const { return b_.watchingPointer; }
    bool hasFocus() const { return b_.hasFocus; }
    bool capturing() const { return b_.capturing; }
    uint8_t lastButton() const { return b_.lastButton; }
    uint8_t lastKeyCode() const { return b_.lastKeyCode; }

    // What the button holds.
    const imaging::cls32bppDIB* image() const { return b_.image.get(); }
    const std::wstring& pathIcon() const { return b_.pathIcon; }
    HDC backgroundDC() const { return b_.BackgroundDc(); }

private:
    const ctlAButton& b_;
};

class ButtonStaging {
public:
    // As if the pointer were over the button (or had left it); no repaint.
    static void SetPointerOver(ctlAButton& button, bool over) { button.isOver = over; }
    // As if the button had (or had lost) the focus; no repaint.
    static void SetFocused(ctlAButton& button, bool focused) { button.hasFocus = focused; }
    // As if a background capture were running (or had ended).
    static void SetCapturing(ctlAButton& button, bool capturing) { button.capturing = capturing; }
    // As if the last press had been made with `mouseButton`.
    static void SetLastButton(ctlAButton& button, uint8_t mouseButton) { button.lastButton = mouseButton; }
    // PATHICON's text, which only the stored form sets.
    static void SetPathIcon(ctlAButton& button, std::wstring path) { button.pathIcon = std::move(path); }
    // The picture the button draws, to draw into by hand.
    static imaging::cls32bppDIB& Image(ctlAButton& button) { return *button.image; }
    // Makes look 11's background copy at the client size without capturing
    // anything, and gives its DC to be drawn into as a capture would have.
    static HDC MakeBackground(ctlAButton& button) {
        button.background =
            std::make_unique<ctlAButton::CapturedBackground>(button.Dc(), button.clientWidth, button.clientHeight);
        return button.BackgroundDc();
    }
};

}  // namespace controls::button
