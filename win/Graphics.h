// Colour values and fonts as the stored forms describe them, made into what
// GDI takes.
#pragma once

#include "Handles.h"

#include <cstdint>
#include <string>

namespace win {

// --- Colour values: 0x00BBGGRR, red in the low byte; with the high bit set
// the low bits name a system colour instead.

// The colour value of red, green and blue, each 0 to 255.
constexpr COLORREF Rgb(int red, int green, int blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
// The channels of a colour value, as they are: a system colour is not translated.
constexpr int32_t RedOf(uint32_t colourValue) { return static_cast<int32_t>(colourValue & 0xFF); }
constexpr int32_t GreenOf(uint32_t colourValue) { return static_cast<int32_t>((colourValue >> 8) & 0xFF); }
constexpr int32_t BlueOf(uint32_t colourValue) { return static_cast<int32_t>((colourValue >> 16) & 0xFF); }

// The RGB of a colour value as the system translates it (OleTranslateColor, no
// palette): 0x00BBGGRR as it is, the high bit with a COLOR_ index in the low
// bits a system colour. A value the system refuses (another top byte, an index
// it does not know) is black, so a damaged stored colour draws as something
// definite instead of as whatever its stray bits happen to mean.
COLORREF TranslateColour(uint32_t colourValue);

// The header of an uncompressed DIB: `height` positive for rows bottom-up,
// negative for top-down, as GDI reads it.
BITMAPINFOHEADER DibHeader(int32_t width, int32_t height, WORD bitsPerPixel);

// A font as the forms describe it: a face, a size in points and the styles.
struct FontDescription {
    std::wstring face;
    double points = 8.0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    uint8_t charset = DEFAULT_CHARSET;
};

// The character height in pixels of a size in points at `dpi` (nearest,
// halves to even): the negative height GDI takes to mean exactly that.
int PointsToPixels(double points, int dpi);

// The GDI font for the description at `dpi` dots per inch; a face longer
// than GDI holds is cut. Empty when GDI refuses.
Font MakeFont(const FontDescription& description, int dpi);

}  // namespace win
