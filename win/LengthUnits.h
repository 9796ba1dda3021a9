// Lengths the forms store and the screen measures: twips (1/1440 inch),
// HIMETRIC (1/100 millimetre), points (1/72 inch) and pixels.
#pragma once

namespace win {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kHimetricPerInch = 2540.0;
inline constexpr double kPointsPerInch = 72.0;
// What a screen that does not say has: 96 dots per inch, 15 twips a pixel.
inline constexpr int kDefaultDpi = 96;

// The screen's dots per inch along LOGPIXELSX or LOGPIXELSY, read now;
// kDefaultDpi when the screen cannot be asked.
int ReadScreenDpi(int axis);

// Twips in one pixel at `dpi`.
inline double TwipsPerPixel(int dpi) { return kTwipsPerInch / dpi; }

}  // namespace win
