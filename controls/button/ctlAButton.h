// ctlAButton: the owner-drawn push button of Strendal
// (type name "Strendal.ctlAButton").
//
// Thirteen looks (ButtonType), four colour sources (ColorScheme), a picture
// beside, above, below or behind the caption, caption effects, and an
// optional two-state behaviour (CheckBoxBehaviour: the button stays down
// while `value` is true). Every paint is a full repaint into the host's
// persistent drawing surface through Redraw, which skips a paint when neither
// the state nor the caption changed unless it is forced.
//
// The code is split by concern, all in this one class:
//   ctlAButton.cpp        properties, methods, stored form, lifecycle
//   ctlAButtonInput.cpp   mouse, keyboard, focus, access key, pointer tracking
//   ctlAButtonShape.cpp   resize, window region, look-11 background, gradients
//   ctlAButtonPaint.cpp   colour roles, drawing primitives, the looks
//   ctlAButtonLayout.cpp  caption and picture layout, picture drawing
//   ButtonPicture.cpp     picture properties and the bytes they are stored as
//
// Use (see ControlHost.h for HostCreateArgs):
//
//     controls::button::ctlAButton button;
//     button.Host().SetEventHandler(handler);   // Click arrives as events::Click
//     button.Host().Create(args);               // args.stored: stored keys, or nullptr
//     button.SetCaption(L"&Cancel");
//     button.Refresh();
//
// Tests and tools read the internal state through ButtonInternals
// (ButtonInternals.h); the procedures they call are protected members a
// subclass lifts.
#pragma once

#include "ButtonColours.h"
#include "ButtonPicture.h"
#include "ControlHost.h"
#include "Handles.h"
#include "cls32bppDIB.h"

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace controls::button {

// --- Enumerations: the values the properties hold and store. -------------

// ButtonType: the look. 10 has no name: background and picture only.
enum ButtonTypes : int32_t {
    FramedBevel = 1,
    Classic = 2,
    RoundedGradient = 3,
    RoundedRaised = 4,
    ThinFrame = 5,
    SoftRaised = 6,
    ThinRaised = 7,
    HotTrack = 8,
    FlatSelect = 9,
    Transparent = 11,
    HotClassic = 12,
    Oval = 13,
    GradientFramed = 14,
};

// ColorScheme: where the colour roles come from. Any value other than 2, 3
// and 4 counts as SystemColors.
enum ColorSchemes : int32_t {
    SystemColors = 1,
    CustomColors = 2,
    ClassicPalette = 3,
    ContainerColors = 4,
};

// PicturePosition: where the picture sits relative to the caption.
enum PicturePositions : int32_t {
    PictureLeft = 0,
    PictureRight = 1,
    PictureTop = 2,
    PictureBottom = 3,
    PictureBehind = 4,
};

// SpecialEffect: 0 or less is none, 3 or more is a shadow.
enum SpecialEffects : int32_t {
    EffectNone = 0,
    EffectRaised = 1,
    EffectSunken = 2,
    EffectShadow = 3,
};

// GradientDir: the gradient face of look 9.
enum GradientDirections : int32_t {
    GradientNone = 0,
    GradientHorizontal = 1,
    GradientHorizontalMirror = 2,
    GradientVertical = 3,
    GradientVerticalMirror = 4,
    GradientDiagonalDown = 5,
    GradientDiagonalUp = 6,
};

// Redraw states.
inline constexpr uint8_t kStateUp = 0;
inline constexpr uint8_t kStateDown = 2;

// How the caption is drawn: its colours and whether it sits one pixel right
// and down, as when pressed.
enum class CaptionState : uint8_t {
    Normal = 0,            // the text colour
    Over = 1,              // the over colour, the pointer on the button
    Pressed = 2,           // the over colour (look 4: the light colour), moved
    DisabledEmbossed = 3,  // shadow over a highlight copy moved
    DisabledFlat = 4,      // shadow only
    DisabledTinted = 5,    // look 3: a blue-tinted shade of the light face
    DisabledLight = 6,     // look 14: the face colour over a highlight copy moved
    PressedLight = 7,      // look 14: highlight over a dark copy moved
};

// The eleven colour roles of a paint (RGB values), made from the colour
// scheme by RecalcColors; under the pointer the custom scheme paints with a
// second set made from BackOver, without the button's own changing.
struct ColourRoles {
    COLORREF faceColor = 0;
    COLORREF textColor = 0;
    COLORREF textOverColor = 0;
    COLORREF shadowColor = 0;
    COLORREF lightColor = 0;
    COLORREF highlightColor = 0;
    COLORREF darkShadowColor = 0;
    COLORREF selectionColor = 0;
    COLORREF selectionLightColor = 0;
    COLORREF maskKeyColor = 0;
    COLORREF lightFaceColor = 0;
};

// DrawPicture states.
inline constexpr int32_t kPictureUp = 0;
inline constexpr int32_t kPictureDown = 1;
inline constexpr int32_t kPictureDisabled = 2;

// --- Events the button raises to its container (ControlHost::RaiseEvent).
// Arguments travel by reference: MouseDown/MouseMove/MouseUp carry Button
// (int16_t), Shift (int16_t), x (float), y (float); KeyDown/KeyUp carry
// KeyCode (int16_t), Shift (int16_t); KeyPress carries KeyAscii (int16_t);
// Click, MouseOver and MouseOut carry none.
namespace events {
inline constexpr int32_t Click = kEventClick;  // -600
inline constexpr int32_t MouseDown = 1;
inline constexpr int32_t MouseMove = 2;
inline constexpr int32_t MouseUp = 3;
inline constexpr int32_t KeyPress = 4;
inline constexpr int32_t KeyDown = 5;
inline constexpr int32_t KeyUp = 6;
inline constexpr int32_t MouseOver = 7;
inline constexpr int32_t MouseOut = 8;
}  // namespace events

// Standard identities by which a container addresses some members.
namespace dispids {
inline constexpr int32_t Caption = -518;
inline constexpr int32_t Enabled = -514;
inline constexpr int32_t BackColor = -501;
inline constexpr int32_t ForeColor = -513;
inline constexpr int32_t Font = -512;
inline constexpr int32_t hWnd = -515;
inline constexpr int32_t Click = -600;
}  // namespace dispids

// --- Stored keys, in the order they are written. Keys compare without
// regard to case. The change notices use the same texts, except that
// PictureOver's notice is "PICO" while its key is "PICH".
namespace keys {
inline constexpr wchar_t BTYPE[] = L"BTYPE";
inline constexpr wchar_t TX[] = L"TX";
inline constexpr wchar_t ENAB[] = L"ENAB";
inline constexpr wchar_t FONT[] = L"FONT";
inline constexpr wchar_t COLTYPE[] = L"COLTYPE";
inline constexpr wchar_t FOCUSR[] = L"FOCUSR";
inline constexpr wchar_t BCOL[] = L"BCOL";
inline constexpr wchar_t BCOLO[] = L"BCOLO";
inline constexpr wchar_t FCOL[] = L"FCOL";
inline constexpr wchar_t FCOLO[] = L"FCOLO";
inline constexpr wchar_t MCOL[] = L"MCOL";
inline constexpr wchar_t MPTR[] = L"MPTR";
inline constexpr wchar_t MICON[] = L"MICON";
inline constexpr wchar_t PICN[] = L"PICN";
inline constexpr wchar_t PICH[] = L"PICH";
inline constexpr wchar_t UMCOL[] = L"UMCOL";
inline constexpr wchar_t SOFT[] = L"SOFT";
inline constexpr wchar_t PICPOS[] = L"PICPOS";
inline constexpr wchar_t NGREY[] = L"NGREY";
inline constexpr wchar_t FX[] = L"FX";
inline constexpr wchar_t HAND[] = L"HAND";
inline constexpr wchar_t CHECK[] = L"CHECK";
inline constexpr wchar_t VALUE[] = L"VALUE";
inline constexpr wchar_t PATHICON[] = L"PATHICON";
inline constexpr wchar_t PICPNG[] = L"PICPNG";
inline constexpr wchar_t GCOLOR1[] = L"GCOLOR1";
inline constexpr wchar_t GCOLOR2[] = L"GCOLOR2";
inline constexpr wchar_t GRADDIR[] = L"GRADDIR";
// Notice only.
inline constexpr wchar_t PICO[] = L"PICO";
}  // namespace keys

// The mask colour of a new instance.
inline constexpr uint32_t kDefaultMaskColor = win::Rgb(192, 192, 192);
// The cursor resource HandPointer asks the program for (the programs ship a
// hand there: controls/button/HandPointer.rc); without it the system's hand.
inline constexpr int kHandCursorResource = 101;

// The caption as it reads: "&" prefixes removed, "&&" one ampersand.
std::wstring CaptionWithoutPrefixes(std::wstring_view caption);

class ctlAButton : public HostedControl {
public:
    ctlAButton();
    ~ctlAButton() override;

    // --- Properties (ctlAButton.cpp). Colours are colour values: RGB, or a
    // system colour when the high bit is set.
    int32_t ButtonType() const { return buttonType_; }
    void SetButtonType(int32_t newType);
    const std::wstring& Caption() const { return caption_; }
    void SetCaption(std::wstring_view newCaption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool newEnabled);
    FontSpec Font() const;
    void SetFont(const FontSpec& newFont);
    bool FontBold() const;
    void SetFontBold(bool bold);
    bool FontItalic() const;
    void SetFontItalic(bool italic);
    bool FontUnderline() const;
    void SetFontUnderline(bool underline);
    int16_t FontSize() const;  // whole points, halves to even
    void SetFontSize(int16_t size);
    std::wstring FontName() const;
    void SetFontName(std::wstring_view name);
    int32_t ColorScheme() const { return colorScheme_; }
    void SetColorScheme(int32_t scheme);
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool show);
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t theCol);
    uint32_t BackOver() const { return backOver_; }
    void SetBackOver(uint32_t theCol);
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t theCol);
    uint32_t ForeOver() const { return foreOver_; }
    void SetForeOver(uint32_t theCol);
    uint32_t MaskColor() const { return maskColor_; }
    void SetMaskColor(uint32_t theCol);
    int32_t MousePointer() const;              // the host's pointer kind
    void SetMousePointer(int32_t newPointer);  // outside 16 bits: refused
    PictureRef MouseIcon() const { return mouseIcon_; }
    void SetMouseIcon(PictureRef newIcon);
    bool HandPointer() const { return handPointer_; }
    void SetHandPointer(bool newVal);
    HWND hWnd() const { return Host().Hwnd(); }
    bool SoftBevel() const { return softBevel_; }
    void SetSoftBevel(bool soft);
    PictureRef PictureNormal() const { return pictureNormal_; }
    void SetPictureNormal(PictureRef newPic);
    PictureRef PictureOver() const { return pictureOver_; }
    void SetPictureOver(PictureRef newPic);
    int32_t PicturePosition() const { return picturePosition_; }
    void SetPicturePosition(int32_t newPicPos);
    bool UseMaskColor() const { return useMaskColor_; }
    void SetUseMaskColor(bool use);
    bool UseGreyscale() const { return useGreyscale_; }
    void SetUseGreyscale(bool use);
    int32_t SpecialEffect() const { return specialEffect_; }
    void SetSpecialEffect(int32_t effect);
    bool CheckBoxBehaviour() const { return checkBoxBehaviour_; }
    void SetCheckBoxBehaviour(bool behaviour);
    bool value() const { return value_; }
    void Setvalue(bool newValue);
    uint32_t GradColor1() const { return gradColor1_; }
    void SetGradColor1(uint32_t mGRadColor);
    uint32_t GradColor2() const { return gradColor2_; }
    void SetGradColor2(uint32_t mGRadColor);
    int32_t GradientDir() const { return gradientDir_; }
    void SetGradientDir(int32_t xGradDir);
    // The picture as 32-bit bitmap file bytes (empty without a picture).
    std::vector<uint8_t> Imagen() const;
    void SetImagen(const std::vector<uint8_t>& mB);
    std::wstring Version() const { return L"2.1.0"; }

    // --- Methods.
    void Refresh();
    void DisableRefresh();

protected:
    // --- Lifecycle notices (ctlAButton.cpp).
    void OnCreated() override;
    void OnInitProperties() override;
    void OnReadProperties(const PropertyBag& bag) override;
    void OnWriteProperties(PropertyBag& bag) override;
    void OnShow() override;
    void OnHide() override;
    void OnResize() override;
    void OnAmbientChanged(std::wstring_view name) override;
    void OnDestroy() override;

    // --- Input notices (ctlAButtonInput.cpp).
    void OnMouseDown(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseUp(int16_t button, int16_t shift, float x, float y) override;
    void OnMouseMove(int16_t button, int16_t shift, float x, float y) override;
    void OnClick() override;
    void OnDblClick() override;
    void OnKeyDown(int16_t keyCode, int16_t shift) override;
    void OnKeyUp(int16_t keyCode, int16_t shift) override;
    void OnKeyPress(int16_t keyAscii) override;
    void OnAccessKeyPress(int16_t keyAscii) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void OnMouseLeave() override;

    // --- To other software (ctlAButtonInput.cpp): a push button to the
    // dialog manager, pressed by BM_CLICK, Enter or Esc, and described to
    // assistive technology.
    bool IsPushButton() const override { return true; }
    void OnDefaultAction() override;
    bool DescribeAccessible(AccessibleDescription& out) const override;

    // --- Interaction (ctlAButtonInput.cpp).
    bool IsMouseOver() const;
    void SetAccessKeys();
    // The pointer has left as far as the system can tell: unless it is over
    // the button after all (then the system is asked again), the over look
    // ends and MouseOut is raised.
    void PointerLeft();
    // Moves the focus to the previous (back) or next tab stop of the window.
    void MoveFocus(bool back);
    // The state flags the button itself knows (pressed, checked, default, hot).
    long AccessibleState() const;
    // Raises the state-change WinEvent when those flags changed.
    void AnnounceState();
    // The host window's text is the caption, for software that reads window texts.
    void ShowCaptionAsWindowText();

    // --- Painting (ctlAButtonPaint.cpp; the drawing itself is ButtonPainter's,
    // which sees the button read-only).
    void Redraw(uint8_t state, bool forced);
    void RecalcColors();  // the colour roles from BackColor and the scheme
    // The roles as if `back` were BackColor: the custom scheme under the
    // pointer paints from BackOver without BackColor changing. A role the
    // system will not tell keeps its value from `colours`.
    ColourRoles ColoursFrom(uint32_t back) const;
    COLORREF ShiftColor(COLORREF colour, int32_t amount, bool blue = false) const;
    static COLORREF MixWithWhite(COLORREF colour, int32_t amount);

    // --- Pictures and caption layout (ctlAButtonLayout.cpp).
    // Where the caption goes: its rectangle, the same one pixel right and
    // down for the pressed states, and the size of its text.
    struct CaptionPlace {
        RECT rect{0, 0, 0, 0};
        RECT pressedRect{0, 0, 0, 0};
        int32_t width = 0;
        int32_t height = 0;
    };
    void GetPictureSize();
    // The caption laid out in the font the DC holds now; changes nothing.
    CaptionPlace LayOutCaption() const;
    void CalcLayout();  // LayOutCaption kept as the caption's place, then CalcPicturePos
    void CalcPicturePos();

    // --- Shape, background and gradient (ctlAButtonShape.cpp).
    void ResizeButton();
    // The window region of the look at the client size.
    win::Region MakeButtonRegion() const;
    void PrepareBackground();  // look 11 on show: make the background copy, then capture
    void CaptureBackground();
    void ReleaseBackground();  // the background copy goes
    // The DC holding look 11's background copy; null without one.
    HDC BackgroundDc() const { return background ? background->dc.Get() : nullptr; }
    static void DrawGradient(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c1, uint32_t c2,
                             int32_t direction, bool swap);
    static void FillGradient(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF from, COLORREF to,
                             int32_t direction);

    // The host's drawing-surface DC.
    HDC Dc() const { return Host().Hdc(); }
    // Sends the change notice.
    void Notice(const wchar_t* key) { Host().PropertyChanged(key); }
    // Whether the host is in user mode (run time).
    bool UserMode() const { return Host().Ambient().userMode; }

private:
    // Tests and the gallery read the state below through ButtonInternals and
    // put the button into states that need a real pointer, focus or screen
    // through ButtonStaging (ButtonInternals.h).
    friend class ButtonInternals;
    friend class ButtonStaging;
    friend struct ButtonStoredForm;  // the stored keys (ctlAButton.cpp)

    // --- 2. Colour roles (RGB values), filled by RecalcColors.
    ColourRoles colours;

    // --- 3. Geometry, client pixels.
    int32_t clientWidth = 0;   // W
    int32_t clientHeight = 0;  // H
    RECT focusRect{0, 0, 0, 0};
    RECT captionRect{0, 0, 0, 0};
    RECT pressedCaptionRect{0, 0, 0, 0};
    int32_t captionWidth = 0;
    int32_t captionHeight = 0;
    int32_t pictureX = 0;
    int32_t pictureY = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;

    // --- 4. Interaction and paint state.
    uint8_t lastState = kStateUp;                          // state of the last full paint
    std::wstring lastCaption;                              // caption at the last full paint
    CaptionState lastCaptionState = CaptionState::Normal;  // caption state last drawn
    bool refreshAllowed = false;                           // painting allowed
    bool isOver = false;                                   // the pointer is over the button
    bool watchingPointer = false;                          // the system reports the pointer's leave
    bool hasFocus = false;
    bool capturing = false;   // a background capture runs; resizes are ignored
    uint8_t lastButton = 0;   // mouse button of the last press, 1 = left
    uint8_t lastKeyCode = 0;  // key code of the last key down
    long announcedState = 0;  // AccessibleState() at the last state-change WinEvent

    // --- 5. Owned resources.
    std::unique_ptr<imaging::cls32bppDIB> image;  // the picture the button draws
    std::wstring pathIcon;                        // stored under "PATHICON" only
    // Look 11's copy of what lies behind the button: a bitmap of the client
    // size selected into a memory DC for as long as the button keeps it.
    struct CapturedBackground {
        CapturedBackground(HDC compatibleWith, int32_t width, int32_t height);
        win::MemoryDC dc;
        win::Bitmap bitmap;
        win::Selection selection;  // puts the DC's own bitmap back before the bitmap goes
    };
    std::unique_ptr<CapturedBackground> background;

    // --- 1. Property values held in the control.
    int32_t buttonType_ = 0;
    std::wstring caption_;
    bool enabled_ = false;
    int32_t colorScheme_ = 0;
    bool showFocusRect_ = false;
    uint32_t backColor_ = 0;
    uint32_t backOver_ = 0;
    uint32_t foreColor_ = 0;
    uint32_t foreOver_ = 0;
    uint32_t maskColor_ = 0;
    PictureRef mouseIcon_;
    bool handPointer_ = false;
    bool softBevel_ = false;
    PictureRef pictureNormal_;
    PictureRef pictureOver_;
    int32_t picturePosition_ = 0;
    bool useMaskColor_ = false;
    bool useGreyscale_ = false;
    int32_t specialEffect_ = 0;
    bool checkBoxBehaviour_ = false;
    bool value_ = false;
    uint32_t gradColor1_ = 0;
    uint32_t gradColor2_ = 0;
    int32_t gradientDir_ = 0;

    // Mouse-down handling shared by the notice and the double click.
    void HandleMouseDown(int16_t button, int16_t shift, float x, float y);
    // Click handling shared by the notice and the access key.
    void HandleClick();
    // The 8 mouse/key events with their by-reference arguments.
    void RaiseMouseEvent(int32_t id, int16_t& button, int16_t& shift, float& x, float& y);
    void RaiseKeyEvent(int32_t id, int16_t& keyCode, int16_t& shift);
    void SetHostFont(const FontSpec& font);
    void ApplyFontChange();  // CalcLayout; Redraw (up, forced)

    // File-local helpers of the painting and layout files may be gathered in
    // these (defined there), with the same access as the members.
    friend class ButtonPainter;
    friend class ButtonLayout;
};

}  // namespace controls::button
