// Lengths in pixels, twips (1/1440 inch) and HIMETRIC (1/100 millimetre),
// converted at the screen's resolution (96 dots per inch gives 15 twips a pixel).
#pragma once

namespace controls {

enum class Unit { Pixels, Twips, Himetric };

// Dots per inch of the screen, horizontally and vertically (read once).
int ScreenDpiX();
int ScreenDpiY();

// Horizontal and vertical conversions; the result is not rounded.
double ConvertX(double value, Unit from, Unit to);
double ConvertY(double value, Unit from, Unit to);

// Whole pixels from twips, nearest (halves to even).
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

}  // namespace controls
