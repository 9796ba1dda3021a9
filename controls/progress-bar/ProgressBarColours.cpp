/*
 * Greys a colour, shifts its channels, steps a ramp between two colours and fills the nine-colour
 * palette for a theme number. Built-in themes are copied from a constant table, while the custom
 * theme is derived through OffsetColour and so is capped there. The functions share no mutable
 * state and can be called in any order. Fractions are rounded with nearbyint, so results follow
 * the current rounding mode, which by default sends halves to the even neighbour.
 */
#include "ProgressBarColours.h"

#include <cmath>
#include <cstdlib>

namespace controls::progress_bar {
namespace {

using win::BlueOf;
using win::GreenOf;
using win::RedOf;
using win::Rgb;

int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Limits only the top; callers must deal with negative values themselves.
int32_t Cap255(int32_t v) { return v > 255 ? 255 : v; }

// Palettes of the built-in themes 1 to 9, in the order track 1 to 4, fill 1 to
// 4, frame.
constexpr Palette kThemes[9] = {
    // 1 gold
    {Rgb(248, 246, 242), Rgb(233, 227, 211), Rgb(226, 215, 182), Rgb(239, 233, 215), Rgb(251, 244, 223),
     Rgb(239, 213, 133), Rgb(203, 166, 57), Rgb(237, 224, 187), Rgb(204, 168, 62)},
    // 2 olive
    {Rgb(247, 248, 242), Rgb(231, 233, 211), Rgb(222, 226, 182), Rgb(237, 239, 215), Rgb(249, 251, 223),
     Rgb(230, 239, 133), Rgb(190, 203, 57), Rgb(233, 237, 187), Rgb(192, 204, 62)},
    // 3 green
    {Rgb(242, 248, 243), Rgb(211, 233, 213), Rgb(182, 226, 186), Rgb(215, 239, 217), Rgb(223, 251, 225),
     Rgb(133, 239, 142), Rgb(57, 203, 70), Rgb(187, 237, 191), Rgb(62, 204, 74)},
    // 4 teal
    {Rgb(242, 248, 247), Rgb(211, 233, 231), Rgb(182, 226, 222), Rgb(215, 239, 237), Rgb(223, 251, 249),
     Rgb(133, 239, 230), Rgb(57, 203, 190), Rgb(187, 237, 233), Rgb(62, 204, 192)},
    // 5 blue-violet
    {Rgb(243, 242, 248), Rgb(213, 211, 233), Rgb(186, 182, 226), Rgb(217, 215, 239), Rgb(225, 223, 251),
     Rgb(142, 133, 239), Rgb(70, 57, 203), Rgb(191, 187, 237), Rgb(74, 62, 204)},
    // 6 magenta
    {Rgb(248, 242, 247), Rgb(233, 211, 231), Rgb(226, 182, 222), Rgb(239, 215, 237), Rgb(251, 223, 249),
     Rgb(239, 133, 230), Rgb(203, 57, 190), Rgb(237, 187, 233), Rgb(204, 62, 192)},
    // 7 red
    {Rgb(248, 242, 242), Rgb(233, 211, 211), Rgb(226, 182, 182), Rgb(239, 215, 215), Rgb(251, 223, 223),
     Rgb(239, 133, 133), Rgb(203, 57, 57), Rgb(237, 187, 187), Rgb(204, 62, 62)},
    // 8 sky blue
    {Rgb(250, 253, 254), Rgb(228, 243, 252), Rgb(199, 230, 249), Rgb(237, 247, 253), Rgb(225, 247, 255),
     Rgb(67, 208, 255), Rgb(63, 112, 233), Rgb(63, 226, 246), Rgb(23, 139, 211)},
    // 9 green on grey
    {Rgb(231, 243, 232), Rgb(225, 219, 225), Rgb(179, 189, 179), Rgb(226, 238, 226), Rgb(223, 251, 223),
     Rgb(108, 255, 108), Rgb(26, 228, 26), Rgb(217, 244, 217), Rgb(188, 184, 188)},
};

}  // namespace

int32_t GreyColour(int32_t colour) {
    const int32_t r = colour % 256;
    // The remainder still holds the red byte, which becomes a fraction of green: Rgb(199, 0, 0)
    // gives 199 / 256 = 0.78, rounded to 1.
    const int32_t g = Nearest((colour % 65536) / 256.0);
    const int32_t b = Nearest(colour / 65536.0);
    const int32_t d = Cap255(Nearest((static_cast<double>(r) + g + b) / 3.0));
    // A negative colour leaves negative remainders, and Cap255 lets a negative mean through, so it
    // must be caught before Rgb.
    if (d < 0) return 0;
    return Rgb(d, d, d);
}

int32_t OffsetColour(int32_t colour, int32_t k) {
    // A sum below zero is mirrored, not clamped: 10 with k = -20 gives 10. Taking the absolute
    // value first also means Cap255 sees no negative sum.
    const int32_t r = Cap255(std::abs(RedOf(colour) + k));
    const int32_t g = Cap255(std::abs(GreenOf(colour) + k));
    const int32_t b = Cap255(std::abs(BlueOf(colour) + k));
    return Rgb(r, g, b);
}

float SafeDivide(float x, float y) {
    // The test on y keeps a zero divisor from giving infinity or NaN; ColourRamp relies on it when
    // n is 0.
    if (x == 0 || y == 0) return 0;
    return x / y;
}

std::vector<ColourTriple> ColourRamp(ColourTriple from, ColourTriple to, int32_t n) {
    // Must come before the vector is sized: cast to size_t, n = -2 would become an enormous
    // length.
    if (n < 0) return {};
    // The byte difference is taken as int, so a falling channel gets a negative step.
    const float stepBlue = SafeDivide(static_cast<float>(to.blue - from.blue), static_cast<float>(n));
    const float stepGreen = SafeDivide(static_cast<float>(to.green - from.green), static_cast<float>(n));
    const float stepRed = SafeDivide(static_cast<float>(to.red - from.red), static_cast<float>(n));
    std::vector<ColourTriple> ramp(static_cast<size_t>(n) + 1);
    for (int32_t i = 0; i <= n; ++i) {
        const float fi = static_cast<float>(i);
        // The sum is single precision too: a byte plus a single gives a single.
        const float blue = static_cast<float>(from.blue) + stepBlue * fi;
        const float green = static_cast<float>(from.green) + stepGreen * fi;
        const float red = static_cast<float>(from.red) + stepRed * fi;
        // The sum stays between the two end bytes apart from a tiny float error, which rounding
        // removes, so the cast cannot wrap and the last entry lands on `to`.
        ramp[i].blue = static_cast<uint8_t>(std::nearbyint(blue));
        ramp[i].green = static_cast<uint8_t>(std::nearbyint(green));
        ramp[i].red = static_cast<uint8_t>(std::nearbyint(red));
    }
    return ramp;
}

// Keeps the low 16 bits the same: 65280 (0xFF00) becomes -256.
int32_t ToSignedWord(int32_t x) { return x > 32767 ? x - 65536 : x; }

void LoadThemeColours(int32_t theme, int32_t customFill, int32_t customTrack, Palette& palette) {
    if (theme >= 1 && theme <= 9) {
        palette = kThemes[theme - 1];
        return;
    }
    // SetTheme stores any integer, so unknown numbers do arrive here.
    if (theme != 10) return;
    const int32_t t = customTrack, f = customFill;
    // The order must match PaletteSlot. The third track and fill entries are the custom colours
    // unshifted, and the frame repeats the fill colour.
    palette = {OffsetColour(t, 180),
               OffsetColour(t, 50),
               t,
               OffsetColour(t, 80),
               OffsetColour(f, 180),
               OffsetColour(f, 50),
               f,
               OffsetColour(f, 80),
               f};
}

}  // namespace controls::progress_bar
