// DrawingSurface: the persistent off-screen image a hosted control draws on.
//
// A 32-bit top-down DIB section selected into a memory DC. It keeps what is
// drawn until it is drawn over or cleared; the control host copies it to the
// window on every repaint. Besides the DC for direct GDI calls it offers the
// small drawing vocabulary the controls use: clear to the back colour, a fore
// colour (text colour and the colour of the outline pen), a drawing font,
// text measures, a current position and Print.
//
// The DC always has a one-pixel solid pen in the fore colour, a hollow brush
// (shapes are outlined, not filled) and transparent text background selected.
#pragma once

#include "Graphics.h"
#include "Handles.h"
#include "PropertyBag.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

namespace controls {

using win::TranslateColour;

// A GDI font for a font description at the layout DPI.
win::Font CreateFontFor(const FontSpec& spec);

class DrawingSurface {
public:
    DrawingSurface();
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    // New size in pixels. What was drawn stays at the top-left; new area is
    // filled with the back colour. False when the image cannot be made (the
    // surface then has size 0 x 0 and drawing on it changes nothing).
    bool Resize(int width, int height);

    HDC Hdc() const { return dc_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Scale size: the drawing area in pixels, the units every drawing uses.
    double ScaleWidth() const { return width_; }
    double ScaleHeight() const { return height_; }

    // Pixel memory: Height() rows of Width() pixels, top row first, each pixel
    // 4 bytes blue, green, red, unused. Null when the size is 0.
    const uint32_t* Bits() const { return bits_; }
    // 0x00BBGGRR of one pixel, or CLR_INVALID outside the image.
    COLORREF Pixel(int x, int y) const;

    // Colours are colour values (system colours allowed).
    uint32_t BackColor() const { return backColor_; }
    void SetBackColor(uint32_t colourValue) { backColor_ = colourValue; }
    uint32_t ForeColor() const { return foreColor_; }
    void SetForeColor(uint32_t colourValue);

    // Fills the image with the back colour and moves the current position to (0, 0).
    void Clear();

    const FontSpec& Font() const { return font_; }
    void SetFont(const FontSpec& font);

    // Size of a text in the drawing font, in pixels.
    int TextWidth(std::wstring_view text) const;
    int TextHeight(std::wstring_view text) const;

    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void SetCurrentX(double x) { currentX_ = x; }
    void SetCurrentY(double y) { currentY_ = y; }

    // Draws the text at the current position (rounded to whole pixels) in the
    // fore colour, leaving the background behind the letters untouched. Like a
    // line printer it then moves to the start of the next line: x to 0, y down
    // by the text's height.
    void Print(std::wstring_view text);

private:
    void ApplyPen();
    void ApplyFont();

    win::MemoryDC dc_;
    win::Bitmap image_;
    win::Pen pen_;
    win::Font fontHandle_;
    // Declared after the objects: the DC's own objects go back in before ours are deleted.
    win::Selection bitmapSelection_{dc_.Get()};
    win::Selection penSelection_{dc_.Get()};
    win::Selection brushSelection_{dc_.Get()};
    win::Selection fontSelection_{dc_.Get()};
    FontSpec font_;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    uint32_t backColor_;
    uint32_t foreColor_ = 0;
    double currentX_ = 0;
    double currentY_ = 0;
};

}  // namespace controls
