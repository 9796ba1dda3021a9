/*
 * Turns stored colours, point sizes and font descriptions into GDI values, keeping no state
 * between calls. MakeFont takes its height from PointsToPixels, and the Font it returns owns the
 * new handle.
 */
#include "Graphics.h"

#include "LengthUnits.h"

#include <olectl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace win {

COLORREF TranslateColour(uint32_t colourValue) {
    COLORREF rgb = 0;
    if (FAILED(OleTranslateColor(static_cast<OLE_COLOR>(colourValue), nullptr, &rgb))) return 0;
    return rgb;
}

BITMAPINFOHEADER DibHeader(int32_t width, int32_t height, WORD bitsPerPixel) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bitsPerPixel;
    header.biCompression = BI_RGB;
    return header;
}

// nearbyint follows the current rounding mode, by default halves to even: 9 points at 100 dpi is
// 12.5 and gives 12.
int PointsToPixels(double points, int dpi) { return static_cast<int>(std::nearbyint(points * dpi / kPointsPerInch)); }

Font MakeFont(const FontDescription& description, int dpi) {
    LOGFONTW lf{};
    lf.lfHeight = -PointsToPixels(description.points, dpi);
    lf.lfWeight = description.weight;
    lf.lfItalic = description.italic;
    lf.lfUnderline = description.underline;
    lf.lfStrikeOut = description.strikethrough;
    lf.lfCharSet = description.charset;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    // At most LF_FACESIZE - 1 characters are copied, so the last element of the zeroed lfFaceName
    // stays as the terminator.
    const size_t n = std::min(description.face.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, description.face.data(), n * sizeof(wchar_t));
    return Font(CreateFontIndirectW(&lf));
}

}  // namespace win
