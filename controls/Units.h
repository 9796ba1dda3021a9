// Lengths in pixels, twips (1/1440 inch) and HIMETRIC (1/100 millimetre),
// converted at the screen's resolution (96 dots per inch gives 15 twips a pixel).
#pragma once

namespace controls {

enum class Unit { Pixels, Twips, Himetric };

// Dots per inch the windows are laid out at, horizontally and vertically:
// the screen's (read once) until SetLayoutDpi gives the DPI of the monitor
// the program's window is on. Each program has one window, so one value
// serves the whole process.
int ScreenDpiX();
int ScreenDpiY();
// 0 goes back to the screen's DPI.
void SetLayoutDpi(int dpi);

// A length the controls draw as a fixed number of pixels at 96 DPI (gaps,
// insets, corner sizes), in pixels at the layout DPI: nearest, at least 1
// when the length is positive.
int ScaleFixedPixels(int pixelsAt96);

// Horizontal and vertical conversions; the result is not rounded.
double ConvertX(double value, Unit from, Unit to);
double ConvertY(double value, Unit from, Unit to);

// Whole pixels from twips, nearest (halves to even).
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

}  // namespace controls
