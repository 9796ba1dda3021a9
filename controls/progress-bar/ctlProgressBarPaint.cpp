// Painting of ctlProgressBar: the window outline, track, fill, frame and
// caption, all drawn from scratch into the host's drawing surface.
#include "ctlProgressBar.h"
#include "Units.h"

#include "Handles.h"
#include "SystemDll.h"

#include <cmath>
#include <vector>

namespace controls::progress_bar {
namespace {

using win::BlueOf;
using win::GreenOf;
using win::RedOf;

int32_t Nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

COLOR16 Channel16(int32_t byteValue) {
    // The 16-bit field holds the byte times 256; written through the signed
    // form the original used, which has the same bits.
    return static_cast<COLOR16>(static_cast<uint16_t>(ToSignedWord(byteValue * 256)));
}

constexpr int32_t kEffectGrey = win::Rgb(128, 128, 128);

}  // namespace

void ctlProgressBar::GradientTwoColour(HDC hdc, int32_t Direction, int32_t StartColor, int32_t EndColor, int32_t Left,
                                       int32_t Top, int32_t Width, int32_t Height) {
    RECT rect;
    SetRect(&rect, Left, Top, Width, Height);
    TRIVERTEX vertices[2] = {};
    vertices[0].x = Left;
    vertices[0].y = Top;
    vertices[0].Red = Channel16(RedOf(StartColor));
    vertices[0].Green = Channel16(GreenOf(StartColor));
    vertices[0].Blue = Channel16(BlueOf(StartColor));
    vertices[0].Alpha = 0;
    vertices[1].x = Width;
    vertices[1].y = Height;
    vertices[1].Red = Channel16(RedOf(EndColor));
    vertices[1].Green = Channel16(GreenOf(EndColor));
    vertices[1].Blue = Channel16(BlueOf(EndColor));
    vertices[1].Alpha = 0;
    GRADIENT_RECT gradient{0, 1};
    win::sysdll::GradientFill(hdc, vertices, 2, &gradient, 1, static_cast<ULONG>(Direction));
}

void ctlProgressBar::DrawGradientFourColour(HDC ObjectHDC, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                                            int32_t TopLeftColour, int32_t TopRightColour, int32_t BottomLeftColour,
                                            int32_t BottomRightColour) {
    if (Width <= 0 || Height <= 0) return;  // nothing to draw, and no ramp can be made
    auto triple = [](int32_t c) {
        return ColourTriple{static_cast<uint8_t>(BlueOf(c)), static_cast<uint8_t>(GreenOf(c)),
                            static_cast<uint8_t>(RedOf(c))};
    };
    const std::vector<ColourTriple> leftEdge = ColourRamp(triple(TopLeftColour), triple(BottomLeftColour), Height);
    const std::vector<ColourTriple> rightEdge = ColourRamp(triple(TopRightColour), triple(BottomRightColour), Height);

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t rowBytes = (static_cast<size_t>(Width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t i = 0; i < Height; ++i) {
        const std::vector<ColourTriple> line = ColourRamp(leftEdge[i], rightEdge[i], Width);
        for (int32_t x = 0; x < Width; ++x) {
            row[x * 3 + 0] = line[x].blue;
            row[x * 3 + 1] = line[x].green;
            row[x * 3 + 2] = line[x].red;
        }
        SetDIBitsToDevice(ObjectHDC, Left, Top + i, static_cast<DWORD>(Width), 1, 0, 0, 0, 1, row.data(), &info,
                          DIB_RGB_COLORS);
    }
}

void ctlProgressBar::PaintBar() {
    controls::ControlHost& host = Host();
    controls::DrawingSurface& surface = host.Surface();
    const int32_t W = Nearest(host.ScaleWidth());
    const int32_t H = Nearest(host.ScaleHeight());
    // The corners are as round on a denser screen: RoundedValue is in 96-DPI pixels.
    const int32_t R = controls::ScaleFixedPixels(roundedValue_);

    // 1. The window's outline; the window owns the region once it is handed over.
    if (HWND hwnd = host.Hwnd()) {
        win::Region region(CreateRoundRectRgn(0, 0, W, H, R, R));
        if (region && SetWindowRgn(hwnd, region.Get(), TRUE)) region.Release();
    }

    // 2, 3. Percentage and fill length; Min takes no part. Before the first
    // write Max is 0: the division is skipped and the bar is drawn empty.
    const double P = max_ != 0 ? 100.0 * value_ / max_ : 0.0;
    const int32_t L = Nearest((orientations_ == kVertical ? H : W) * P / 100.0);

    // 4, 5. Palette, grey when disabled.
    LoadThemeColours(theme_, customColor1_, customColor2_, palette_);
    Palette colours = palette_;
    if (!enabled_) {
        for (int32_t& c : colours) c = GreyColour(c);
    }

    // 6. Clear to the host's back colour.
    surface.Clear();
    HDC dc = host.Hdc();

    // 7. Track and fill, each two gradient halves.
    const int32_t H2 = Nearest(H / 2.0);
    const int32_t W2 = Nearest(W / 2.0);
    if (orientations_ == kHorizontal) {
        GradientTwoColour(dc, GRADIENT_FILL_RECT_V, colours[kTrack1], colours[kTrack2], 0, 0, W, H2);
        GradientTwoColour(dc, GRADIENT_FILL_RECT_V, colours[kTrack3], colours[kTrack4], 0, H2, W, H);
        if (value_ > 0) {
            GradientTwoColour(dc, GRADIENT_FILL_RECT_V, colours[kFill1], colours[kFill2], 0, 0, L, H2);
            GradientTwoColour(dc, GRADIENT_FILL_RECT_V, colours[kFill3], colours[kFill4], 0, H2, L, H);
        }
    } else if (orientations_ == kVertical) {
        GradientTwoColour(dc, GRADIENT_FILL_RECT_H, colours[kTrack1], colours[kTrack2], 0, 0, W2, H);
        GradientTwoColour(dc, GRADIENT_FILL_RECT_H, colours[kTrack3], colours[kTrack4], W2, 0, W, H);
        if (value_ > 0) {
            GradientTwoColour(dc, GRADIENT_FILL_RECT_H, colours[kFill1], colours[kFill2], 0, 0, W2, L);
            GradientTwoColour(dc, GRADIENT_FILL_RECT_H, colours[kFill3], colours[kFill4], W2, 0, W, L);
        }
    }

    // 8. The frame: a one-pixel outline, inside left unfilled (the surface
    // keeps a hollow brush selected).
    surface.SetForeColor(static_cast<uint32_t>(colours[kFrame]));
    RoundRect(dc, 0, 0, W - 1, H - 1, R, R);

    // 9. The caption.
    switch (textStyle_) {
        case kTextValue: PaintCaption(std::to_wstring(value_), textAlignment_); break;
        case kTextPercentage: PaintCaption(PercentageCaption(P, SystemDecimalSeparator()), textAlignment_); break;
        case kTextOwn: PaintCaption(text_, textAlignment_); break;
        default: break;
    }
    host.Invalidate();
}

void ctlProgressBar::PaintCaption(const std::wstring& text, int32_t alignment) {
    controls::ControlHost& host = Host();
    controls::DrawingSurface& surface = host.Surface();
    // The host's font is always the one held in TextFont, also when the shared
    // font object was changed behind the bar's back.
    if (textFont_ && !(*textFont_ == host.Font())) host.SetFont(*textFont_);

    // 1. Colours.
    const int32_t main = enabled_ ? textForeColor_ : GreyColour(textForeColor_);
    const int32_t effect = enabled_ ? textEffectColor_ : GreyColour(textEffectColor_);
    surface.SetForeColor(static_cast<uint32_t>(main));

    // 2. Position on the 3 x 3 grid.
    const double SW = host.ScaleWidth(), SH = host.ScaleHeight();
    const double TW = surface.TextWidth(text), TH = surface.TextHeight(text);
    const int32_t left = 1, centre = Nearest(SW / 2 - TW / 2 - 1), right = Nearest(SW - TW - 3);
    const int32_t top = 0, middle = Nearest(SH / 2 - TH / 2 - 1), bottom = Nearest(SH - TH - 1);
    int32_t x = 0, y = 0;
    if (alignment >= 1 && alignment <= 9) {
        const int32_t column = (alignment - 1) / 3, row = (alignment - 1) % 3;
        x = column == 0 ? left : column == 1 ? centre : right;
        y = row == 0 ? top : row == 1 ? middle : bottom;
    }

    // 3. The copies of the effect, then the text itself.
    auto print = [&](int32_t colour, int32_t px, int32_t py) {
        surface.SetForeColor(static_cast<uint32_t>(colour));
        surface.SetCurrentX(px);
        surface.SetCurrentY(py);
        surface.Print(text);
    };
    switch (textEffect_) {
        case kEffectPlain: print(main, x, y); break;
        case kEffectRaised:
            print(effect, x - 1, y - 1);
            print(kEffectGrey, x + 1, y + 1);
            print(main, x, y);
            break;
        case kEffectSunken:
            print(effect, x + 1, y + 1);
            print(kEffectGrey, x - 1, y);  // one pixel left on the same row
            print(main, x, y);
            break;
        case kEffectOutline:
            print(effect, x + 1, y);
            print(effect, x - 1, y);
            print(effect, x, y - 1);
            print(effect, x, y + 1);
            print(main, x, y);
            break;
        case kEffectShadow:
            print(effect, x + 1, y + 1);
            print(main, x, y);
            break;
        default: break;  // no caption
    }
}

}  // namespace controls::progress_bar
