/*
 * Converts lengths by multiplying by the target unit's count per inch and dividing by the
 * source's; pixels count at the layout DPI, one process-wide value that overrides the screen's on
 * both axes.
 */
#include "Units.h"

#include "LengthUnits.h"

#include <windows.h>

#include <cmath>

namespace controls {
namespace {

double PerInch(Unit unit, int dpi) {
    switch (unit) {
        case Unit::Pixels: return dpi;
        case Unit::Twips: return win::kTwipsPerInch;
        case Unit::Himetric: return win::kHimetricPerInch;
    }
    return dpi;
}

int layoutDpi = 0;  // 0: the screen's

}  // namespace

int ScreenDpiX() {
    // Read on the first call, even under an override, and kept for the life of the process.
    static const int dpi = win::ReadScreenDpi(LOGPIXELSX);
    return layoutDpi > 0 ? layoutDpi : dpi;
}

int ScreenDpiY() {
    static const int dpi = win::ReadScreenDpi(LOGPIXELSY);
    return layoutDpi > 0 ? layoutDpi : dpi;
}

void SetLayoutDpi(int dpi) { layoutDpi = dpi > 0 ? dpi : 0; }

int ScaleFixedPixels(int pixelsAt96) {
    // Zero and negative lengths pass through unscaled, so the minimum of 1 below applies to
    // positive ones only.
    if (pixelsAt96 <= 0) return pixelsAt96;
    const int scaled = static_cast<int>(std::nearbyint(pixelsAt96 * ScreenDpiY() / 96.0));
    return scaled > 0 ? scaled : 1;
}

double ConvertX(double value, Unit from, Unit to) {
    return value * PerInch(to, ScreenDpiX()) / PerInch(from, ScreenDpiX());
}

double ConvertY(double value, Unit from, Unit to) {
    return value * PerInch(to, ScreenDpiY()) / PerInch(from, ScreenDpiY());
}

// At 120 DPI a pixel is 12 twips: 18 twips give 1.5, rounded to 2, which converts back to 24.
int TwipsToPixelsX(int twips) { return static_cast<int>(std::nearbyint(ConvertX(twips, Unit::Twips, Unit::Pixels))); }
int TwipsToPixelsY(int twips) { return static_cast<int>(std::nearbyint(ConvertY(twips, Unit::Twips, Unit::Pixels))); }
int PixelsToTwipsX(int pixels) { return static_cast<int>(std::nearbyint(ConvertX(pixels, Unit::Pixels, Unit::Twips))); }
int PixelsToTwipsY(int pixels) { return static_cast<int>(std::nearbyint(ConvertY(pixels, Unit::Pixels, Unit::Twips))); }

}  // namespace controls
