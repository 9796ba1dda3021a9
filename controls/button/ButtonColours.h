// The fixed colours of the push button's looks, as colour values
// (0x00BBGGRR). Everything else the button paints with is derived from its
// colour scheme (RecalcColors).
#pragma once

#include "Graphics.h"

namespace controls::button::colours {

using win::Rgb;

// ColorScheme ClassicPalette: the grey faces of the old desktop.
inline constexpr COLORREF kClassicFace = Rgb(192, 192, 192);
inline constexpr COLORREF kClassicText = Rgb(0, 0, 0);
inline constexpr COLORREF kClassicShadow = Rgb(128, 128, 128);
inline constexpr COLORREF kClassicLight = Rgb(223, 223, 223);
inline constexpr COLORREF kClassicHighlight = Rgb(255, 255, 255);
inline constexpr COLORREF kClassicDarkShadow = Rgb(0, 0, 0);
inline constexpr COLORREF kClassicSelection = Rgb(0, 0, 128);
inline constexpr COLORREF kClassicSelectionLight = Rgb(173, 173, 209);

// Look 3 (RoundedGradient): the navy outline and its corner pixels.
inline constexpr COLORREF kRoundedFrame = Rgb(0, 60, 115);
inline constexpr COLORREF kRoundedCorner = Rgb(16, 77, 123);

// Look 3's rim under the pointer (orange) and when focused or shown as the
// default (blue): frame, bottom line, top line, second line, sides.
inline constexpr COLORREF kHotRimFrame = Rgb(255, 178, 49);
inline constexpr COLORREF kHotRimBottom = Rgb(231, 150, 0);
inline constexpr COLORREF kHotRimTop = Rgb(255, 243, 206);
inline constexpr COLORREF kHotRimSecond = Rgb(255, 219, 140);
inline constexpr COLORREF kHotRimSides = Rgb(255, 203, 107);
inline constexpr COLORREF kFocusRimFrame = Rgb(140, 174, 231);
inline constexpr COLORREF kFocusRimBottom = Rgb(107, 130, 239);
inline constexpr COLORREF kFocusRimTop = Rgb(206, 231, 255);
inline constexpr COLORREF kFocusRimSecond = Rgb(189, 215, 247);
inline constexpr COLORREF kFocusRimSides = Rgb(181, 209, 240);

// Look 5 (ThinFrame): the frame round the caption that marks the focus.
inline constexpr COLORREF kCaptionFocusFrame = Rgb(153, 153, 204);

}  // namespace controls::button::colours
