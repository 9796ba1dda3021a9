/*
 * Draws through GDI on a memory image and keeps the selected bitmap, pen and font in step with the
 * stored size, colour and font description. Changing the fore colour or the font replaces the GDI
 * object at once, while the back colour is only read when Resize or Clear fills pixels.
 * Replacement keeps one order: make the new object, select it, then release the old one, since a
 * selected object must not be deleted.
 */
#include "DrawingSurface.h"

#include "Units.h"

#include <cmath>
#include <cstring>

namespace controls {

// The DPI is read at the moment of the call, so a font made earlier keeps its pixel size after a
// change of layout DPI until it is set again.
win::Font CreateFontFor(const FontSpec& spec) {
    win::FontDescription description;
    description.face = spec.name;
    description.points = spec.size;
    description.weight = spec.EffectiveWeight();
    description.italic = spec.italic;
    description.underline = spec.underline;
    description.strikethrough = spec.strikethrough;
    description.charset = static_cast<uint8_t>(spec.charset);
    return win::MakeFont(description, ScreenDpiY());
}

// The high bit marks a system colour index, which is looked up at each fill and so follows the
// current colour scheme.
DrawingSurface::DrawingSurface() : backColor_(0x80000000u | COLOR_BTNFACE) {
    font_ = FontSpec{L"MS Sans Serif", 8};
    if (!dc_) return;
    SetBkMode(dc_.Get(), TRANSPARENT);
    SetTextAlign(dc_.Get(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
    brushSelection_.Select(GetStockObject(NULL_BRUSH));
    ApplyPen();
    ApplyFont();
}

bool DrawingSurface::Resize(int width, int height) {
    if (!dc_) return false;
    if (width == width_ && height == height_ && (bits_ || width == 0 || height == 0)) return true;
    win::Bitmap next;
    uint32_t* nextBits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader = win::DibHeader(width, -height, 32);  // top-down: row 0 first in memory
        void* bits = nullptr;
        next.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!next) {
            width = height = 0;
        } else {
            nextBits = static_cast<uint32_t*>(bits);
            // Fill with the back colour, then keep what was drawn.
            const COLORREF back = TranslateColour(backColor_);
            // COLORREF keeps red in the low byte and the image keeps blue there, so the two swap:
            // RGB(10, 20, 250) becomes 0x000A14FA.
            const uint32_t pixel = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
            std::fill(nextBits, nextBits + static_cast<size_t>(width) * height, pixel);
            // Copied row by row because the row length changes. From 20 x 10 to 30 x 12, each of
            // 10 rows copies 80 bytes, and the next row starts 120 bytes further on.
            const int keepW = std::min(width, width_), keepH = std::min(height, height_);
            for (int y = 0; bits_ && y < keepH; ++y)
                std::memcpy(nextBits + static_cast<size_t>(y) * width, bits_ + static_cast<size_t>(y) * width_,
                            static_cast<size_t>(keepW) * 4);
        }
    } else {
        width = height = 0;
    }
    GdiFlush();
    if (next)
        bitmapSelection_.Select(next.Get());
    else
        bitmapSelection_.Restore();
    // Releases the previous bitmap, which is no longer selected by now. bits_ points into the
    // image's memory, so the two must change together.
    image_ = std::move(next);
    bits_ = nextBits;
    width_ = width;
    height_ = height;
    return bits_ != nullptr || (width == 0 && height == 0);
}

COLORREF DrawingSurface::Pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    // GDI may hold drawing calls back in a batch; without the flush, the direct read below could
    // miss the latest ones.
    GdiFlush();
    const uint32_t p = bits_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void DrawingSurface::SetForeColor(uint32_t colourValue) {
    foreColor_ = colourValue;
    ApplyPen();
}

void DrawingSurface::ApplyPen() {
    if (!dc_) return;
    const COLORREF colour = TranslateColour(foreColor_);
    SetTextColor(dc_.Get(), colour);
    win::Pen next(CreatePen(PS_SOLID, 1, colour));
    // Keeps the previous pen selected if a new one cannot be made.
    if (!next) return;
    penSelection_.Select(next.Get());
    pen_ = std::move(next);  // the old pen is deselected now, so deleting it is safe
}

void DrawingSurface::SetFont(const FontSpec& font) {
    font_ = font;
    ApplyFont();
}

void DrawingSurface::ApplyFont() {
    if (!dc_) return;
    win::Font next = CreateFontFor(font_);
    if (!next) return;
    fontSelection_.Select(next.Get());
    fontHandle_ = std::move(next);
}

void DrawingSurface::Clear() {
    currentX_ = currentY_ = 0;
    if (!bits_) return;
    win::Brush back(CreateSolidBrush(TranslateColour(backColor_)));
    const RECT all{0, 0, width_, height_};
    if (back) FillRect(dc_.Get(), &all, back.Get());
}

int DrawingSurface::TextWidth(std::wstring_view text) const {
    SIZE size{};
    if (!dc_ || !GetTextExtentPoint32W(dc_.Get(), text.data(), static_cast<int>(text.size()), &size)) return 0;
    return size.cx;
}

int DrawingSurface::TextHeight(std::wstring_view text) const {
    SIZE size{};
    if (!dc_ || !GetTextExtentPoint32W(dc_.Get(), text.data(), static_cast<int>(text.size()), &size)) return 0;
    // An empty text still counts as a line: Print(L"") moves down by the font's height.
    if (text.empty()) {
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc_.Get(), &metrics)) return metrics.tmHeight;
    }
    return size.cy;
}

void DrawingSurface::Print(std::wstring_view text) {
    if (dc_) {
        // Rounds halves to even in the default mode: 10.4 and 10.5 both draw at column 10. The
        // stored position itself keeps its fraction.
        TextOutW(dc_.Get(), static_cast<int>(std::nearbyint(currentX_)), static_cast<int>(std::nearbyint(currentY_)),
                 text.data(), static_cast<int>(text.size()));
    }
    currentX_ = 0;
    currentY_ += TextHeight(text);
}

}  // namespace controls
