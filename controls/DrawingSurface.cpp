#include "DrawingSurface.h"

#include "Units.h"

#include <cmath>
#include <cstring>

namespace controls {

COLORREF TranslateColour(uint32_t colourValue) {
    if (colourValue & 0x80000000u) return GetSysColor(static_cast<int>(colourValue & 0xFF));
    return colourValue & 0x00FFFFFFu;
}

HFONT CreateFontFor(const FontSpec& spec) {
    LOGFONTW lf{};
    lf.lfHeight = -static_cast<LONG>(std::nearbyint(spec.size * ScreenDpiY() / 72.0));
    lf.lfWeight = spec.EffectiveWeight();
    lf.lfItalic = spec.italic;
    lf.lfUnderline = spec.underline;
    lf.lfStrikeOut = spec.strikethrough;
    lf.lfCharSet = static_cast<BYTE>(spec.charset);
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    const size_t n = std::min(spec.name.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::memcpy(lf.lfFaceName, spec.name.data(), n * sizeof(wchar_t));
    return CreateFontIndirectW(&lf);
}

DrawingSurface::DrawingSurface() : backColor_(0x80000000u | COLOR_BTNFACE) {
    font_ = FontSpec{L"MS Sans Serif", 8};
    if (!dc_) return;
    SetBkMode(dc_.Get(), TRANSPARENT);
    SetTextAlign(dc_.Get(), TA_LEFT | TA_TOP | TA_NOUPDATECP);
    originalBrush_ = SelectObject(dc_.Get(), GetStockObject(NULL_BRUSH));
    ApplyPen();
    ApplyFont();
}

DrawingSurface::~DrawingSurface() {
    if (!dc_) return;
    // Put the DC's own objects back so ours can be deleted.
    if (originalBitmap_) SelectObject(dc_.Get(), originalBitmap_);
    if (originalPen_) SelectObject(dc_.Get(), originalPen_);
    if (originalBrush_) SelectObject(dc_.Get(), originalBrush_);
    if (originalFont_) SelectObject(dc_.Get(), originalFont_);
}

bool DrawingSurface::Resize(int width, int height) {
    if (!dc_) return false;
    if (width == width_ && height == height_ && (bits_ || width == 0 || height == 0)) return true;
    Bitmap next;
    uint32_t* nextBits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down: row 0 first in memory
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        next.Reset(CreateDIBSection(dc_.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!next) {
            width = height = 0;
        } else {
            nextBits = static_cast<uint32_t*>(bits);
            // Fill with the back colour, then keep what was drawn.
            const COLORREF back = TranslateColour(backColor_);
            const uint32_t pixel = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
            std::fill(nextBits, nextBits + static_cast<size_t>(width) * height, pixel);
            const int keepW = std::min(width, width_), keepH = std::min(height, height_);
            for (int y = 0; bits_ && y < keepH; ++y)
                std::memcpy(nextBits + static_cast<size_t>(y) * width, bits_ + static_cast<size_t>(y) * width_,
                            static_cast<size_t>(keepW) * 4);
        }
    } else {
        width = height = 0;
    }
    GdiFlush();
    if (next) {
        HGDIOBJ displaced = SelectObject(dc_.Get(), next.Get());
        if (!originalBitmap_) originalBitmap_ = displaced;
    } else if (originalBitmap_) {
        SelectObject(dc_.Get(), originalBitmap_);
        originalBitmap_ = nullptr;
    }
    image_ = std::move(next);
    bits_ = nextBits;
    width_ = width;
    height_ = height;
    return bits_ != nullptr || (width == 0 && height == 0);
}

COLORREF DrawingSurface::Pixel(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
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
    Pen next(CreatePen(PS_SOLID, 1, colour));
    if (!next) return;
    HGDIOBJ displaced = SelectObject(dc_.Get(), next.Get());
    if (!originalPen_) originalPen_ = displaced;
    pen_ = std::move(next);  // the old pen is deselected now, so deleting it is safe
}

void DrawingSurface::SetFont(const FontSpec& font) {
    font_ = font;
    ApplyFont();
}

void DrawingSurface::ApplyFont() {
    if (!dc_) return;
    controls::Font next(CreateFontFor(font_));
    if (!next) return;
    HGDIOBJ displaced = SelectObject(dc_.Get(), next.Get());
    if (!originalFont_) originalFont_ = displaced;
    fontHandle_ = std::move(next);
}

void DrawingSurface::Clear() {
    currentX_ = currentY_ = 0;
    if (!bits_) return;
    Brush back(CreateSolidBrush(TranslateColour(backColor_)));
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
    if (text.empty()) {
        TEXTMETRICW metrics{};
        if (GetTextMetricsW(dc_.Get(), &metrics)) return metrics.tmHeight;
    }
    return size.cy;
}

void DrawingSurface::Print(std::wstring_view text) {
    if (dc_) {
        TextOutW(dc_.Get(), static_cast<int>(std::nearbyint(currentX_)), static_cast<int>(std::nearbyint(currentY_)),
                 text.data(), static_cast<int>(text.size()));
    }
    currentX_ = 0;
    currentY_ += TextHeight(text);
}

}  // namespace controls
