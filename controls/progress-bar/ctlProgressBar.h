// ctlProgressBar: the owner-drawn progress bar of Strendal
// (type name "Strendal.ctlProgressBar").
//
// A two-tone gradient track, a gradient fill whose length follows value / Max,
// a rounded frame, a rounded window outline and an optional caption with a
// text effect. Every property write stores the value (correcting it by the
// range rules), sends the host's change notice under the stored key and
// repaints the whole control into the host's drawing surface; resizing
// repaints too. The control raises no events and takes no input.
//
// Range rules, after every write: Max >= 1 and Max > Min; Min >= 0;
// Min <= value <= Max. Theme, TextStyle, Orientations, TextAlignment,
// TextEffect and RoundedValue take any integer unchecked.
//
// Use (see ControlHost.h for HostCreateArgs):
//
//     ctlProgressBar bar;
//     bar.Host().Create(args);       // args.stored: the bar's stored keys, or nullptr
//     bar.SetMax(items); bar.SetValue(done); bar.SetText(L"Installing...");
#pragma once

#include "ControlHost.h"
#include "ProgressBarColours.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace controls::progress_bar {

// Values of Theme, TextStyle, Orientations, TextAlignment and TextEffect.
enum Theme : int32_t {
    kThemeGold = 1,
    kThemeOlive,
    kThemeGreen,
    kThemeTeal,
    kThemeBlueViolet,
    kThemeMagenta,
    kThemeRed,
    kThemeSkyBlue,
    kThemeGreenOnGrey,
    kThemeCustom,
};
enum TextStyle : int32_t { kTextValue = 1, kTextPercentage = 2, kTextOwn = 3 };
enum Orientation : int32_t { kHorizontal = 1, kVertical = 2 };
// The caption's place: columns left, centre, right, each top, middle, bottom.
enum TextAlignment : int32_t {
    kAlignLeftTop = 1,
    kAlignLeftMiddle,
    kAlignLeftBottom,
    kAlignCentreTop,
    kAlignCentreMiddle,
    kAlignCentreBottom,
    kAlignRightTop,
    kAlignRightMiddle,
    kAlignRightBottom,
};
enum TextEffect : int32_t { kEffectPlain = 1, kEffectRaised, kEffectSunken, kEffectOutline, kEffectShadow };

// The caption of a new instance.
inline constexpr wchar_t kNewInstanceText[] = L"R7QX ProgressBar";

// Stored keys.
namespace keys {
inline constexpr wchar_t kOrientations[] = L"Orientations";
inline constexpr wchar_t kMax[] = L"Max";
inline constexpr wchar_t kMin[] = L"Min";
inline constexpr wchar_t kValue[] = L"Value";
inline constexpr wchar_t kRoundedValue[] = L"RoundedValue";
inline constexpr wchar_t kEnabled[] = L"Enabled";
inline constexpr wchar_t kTheme[] = L"Theme";
inline constexpr wchar_t kTextStyle[] = L"TextStyle";
inline constexpr wchar_t kTextFont[] = L"TextFont";
inline constexpr wchar_t kTextForeColor[] = L"TextForeColor";
inline constexpr wchar_t kTextAlignment[] = L"TextAlignment";
inline constexpr wchar_t kText[] = L"Text";
inline constexpr wchar_t kTextEffectColor[] = L"TextEffectColor";
inline constexpr wchar_t kTextEffect[] = L"TextEffect";
inline constexpr wchar_t kCustomColor2[] = L"PBSCustomeColor2";
inline constexpr wchar_t kCustomColor1[] = L"PBSCustomeColor1";
}  // namespace keys

// The percentage caption: up to 15 significant digits, trailing zeros
// dropped, `decimalSeparator` in place of '.', then "%" (1 of 3 gives
// "33.3333333333333%"). Very small values use an exponent ("1E-05%").
std::wstring PercentageCaption(double percentage, std::wstring_view decimalSeparator);
// The system's decimal separator (the user's locale), "." when unknown.
std::wstring SystemDecimalSeparator();

class ctlProgressBar : public controls::HostedControl {
public:
    ctlProgressBar();
    ~ctlProgressBar() override;

    // --- Properties, in the order of the public interface. Colours are colour
    // values (0x00BBGGRR); the bar does not translate system colours.
    int32_t value() const { return value_; }  // "Progressbar Value."
    void SetValue(int32_t value);
    int32_t Max() const { return max_; }  // "Progressbar Max Value."
    void SetMax(int32_t max);
    int32_t Min() const { return min_; }  // "Progressbar Min Value."
    void SetMin(int32_t min);
    int32_t RoundedValue() const { return roundedValue_; }  // "Progressbar Rounded Corner Value."
    void SetRoundedValue(int32_t pixels);
    bool Enabled() const { return enabled_; }  // "Progressbar Enabled/Disabled."
    void SetEnabled(bool enabled);
    int32_t Theme() const { return theme_; }  // "Progressbar Styles."
    void SetTheme(int32_t theme);
    int32_t TextStyle() const { return textStyle_; }  // "Progressbar Text Style."
    void SetTextStyle(int32_t style);
    int32_t Orientations() const { return orientations_; }
    void SetOrientations(int32_t orientation);
    int32_t TextAlignment() const { return textAlignment_; }  // "Progressbar Text Alignment."
    void SetTextAlignment(int32_t alignment);
    const std::wstring& Text() const { return text_; }  // "Progressbar Text."
    void SetText(std::wstring_view text);
    int32_t TextEffectColor() const { return textEffectColor_; }  // "Progressbar Text Effect Color."
    void SetTextEffectColor(int32_t colour);
    int32_t TextEffect() const { return textEffect_; }  // "Progressbar Text Effect."
    void SetTextEffect(int32_t effect);
    int32_t TextForeColor() const { return textForeColor_; }  // "Progressbar Text Color."
    void SetTextForeColor(int32_t colour);
    // "Progressbar Text Font." A shared font: the bar keeps the reference.
    std::shared_ptr<controls::FontSpec> TextFont() const { return textFont_; }
    void SetTextFont(std::shared_ptr<controls::FontSpec> font);
    int32_t PBSCustomeColor1() const { return customColor1_; }  // "Progressbar Style Custome Color 1."
    void SetPBSCustomeColor1(int32_t colour);
    int32_t PBSCustomeColor2() const { return customColor2_; }  // "Progressbar Style Custome Color 2."
    void SetPBSCustomeColor2(int32_t colour);

    // --- Public drawing methods.
    // A four-corner gradient over Left, Top, Width x Height (true extents),
    // drawn one 24-bit scan line at a time with SetDIBitsToDevice.
    void DrawGradientFourColour(HDC ObjectHDC, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                int32_t TopLeftColour, int32_t TopRightColour, int32_t BottomLeftColour,
                                int32_t BottomRightColour);
    // A two-colour GradientFill. Direction 0: left to right; 1: top to bottom.
    // Width and Height are the right and bottom edges, not extents.
    void GradientTwoColour(HDC hdc, int32_t Direction, int32_t StartColor, int32_t EndColor, int32_t Left, int32_t Top,
                           int32_t Width, int32_t Height);

    // The palette of the last paint (for looking at, e.g. in tests and tools).
    const Palette& CurrentPalette() const { return palette_; }

    // To assistive technology: a progress bar whose value is the percentage
    // it shows filled, named by its own text (TextStyle 3).
    bool DescribeAccessible(controls::AccessibleDescription& out) const override;

protected:
    void OnInitProperties() override;
    void OnReadProperties(const controls::PropertyBag& bag) override;
    void OnWriteProperties(controls::PropertyBag& bag) override;
    void OnResize() override;

private:
    void Changed(const wchar_t* key);  // change notice, then a full repaint
    void Announce();                   // WinEvents for a changed name, value or state
    void PaintBar();
    void PaintCaption(const std::wstring& text, int32_t alignment);

    controls::AccessibleDescription announced_;  // as last announced

    int32_t value_ = 0;
    int32_t max_ = 0;
    int32_t min_ = 0;
    int32_t roundedValue_ = 0;
    bool enabled_ = false;
    int32_t theme_ = 0;
    int32_t textStyle_ = 0;
    int32_t orientations_ = 0;
    int32_t textAlignment_ = 0;
    std::wstring text_;
    int32_t textEffectColor_ = 0;
    int32_t textEffect_ = 0;
    int32_t textForeColor_ = 0;
    std::shared_ptr<controls::FontSpec> textFont_;
    int32_t customColor1_ = 0;
    int32_t customColor2_ = 0;
    Palette palette_{};  // black until a theme loads one
};

}  // namespace controls::progress_bar
