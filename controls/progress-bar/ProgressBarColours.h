// Colour arithmetic of the progress bar. Colours are plain 0x00BBGGRR numbers
// (colour values, taken apart and made with win::RedOf ... win::Rgb); nothing
// here translates system colours.
#pragma once

#include "Graphics.h"

#include <array>
#include <cstdint>
#include <vector>

namespace controls::progress_bar {

// Three bytes in the order blue, green, red: a 24-bit DIB pixel.
struct ColourTriple {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    friend bool operator==(const ColourTriple&, const ColourTriple&) = default;
};

// The grey of the same brightness: red, green and blue all the rounded mean.
// g and b are rounded from fractions of the whole value, as the original
// arithmetic did (a red byte above 128 raises g by one). A colour whose mean
// comes out negative (a system-colour value) gives black.
int32_t GreyColour(int32_t colour);
// Each channel moved by k, taken absolute and capped at 255.
int32_t OffsetColour(int32_t colour, int32_t k);
// x / y in single precision; 0 when either is 0.
float SafeDivide(float x, float y);
// n + 1 triples from `from` to `to`, each channel stepped in single precision
// and rounded to the nearest (halves to even). n below 0 gives none.
std::vector<ColourTriple> ColourRamp(ColourTriple from, ColourTriple to, int32_t n);
// 16-bit field of a colour channel times 256: x - 65536 above 32767.
int32_t ToSignedWord(int32_t x);

// The nine colours of one paint.
enum PaletteSlot { kTrack1, kTrack2, kTrack3, kTrack4, kFill1, kFill2, kFill3, kFill4, kFrame, kPaletteSize };
using Palette = std::array<int32_t, kPaletteSize>;

// Fills the palette for a theme: 1 to 9 built in, 10 derived from the two
// custom colours (track from `customTrack`, fill and frame from `customFill`).
// Any other theme leaves the palette as it was.
void LoadThemeColours(int32_t theme, int32_t customFill, int32_t customTrack, Palette& palette);

}  // namespace controls::progress_bar
