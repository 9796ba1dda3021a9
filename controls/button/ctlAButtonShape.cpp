// ctlAButton: size-dependent state, the window region of each look, the copy
// of the parent's pixels that look 11 shows, and the gradient face of look 9.
#include "ctlAButton.h"

#include "Graphics.h"
#include "Handles.h"
#include "Units.h"

#include <cmath>
#include <vector>

namespace controls::button {

namespace {

// Nearest whole number, halves to even.
int32_t Nearest(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// Removes the one-pixel squares at `points` from `region`.
void CutPixels(HRGN region, std::initializer_list<POINT> points) {
    win::Region scratch(CreateRectRgn(0, 0, 0, 0));
    for (const POINT& p : points) {
        win::Region pixel(CreateRectRgn(p.x, p.y, p.x + 1, p.y + 1));
        if (!pixel || !scratch) continue;
        if (CombineRgn(scratch.Get(), region, pixel.Get(), RGN_DIFF) != ERROR) {
            CombineRgn(region, scratch.Get(), nullptr, RGN_COPY);
        }
    }
}

// One channel of a colour value (red 0, green 1, blue 2).
int32_t Channel(COLORREF colour, int index) { return static_cast<int32_t>((colour >> (8 * index)) & 0xFF); }

}  // namespace

void ctlAButton::ResizeButton() {
    // A capture shrinks the window to let the parent repaint; that is no resize.
    if (capturing) return;
    RECT client{0, 0, 0, 0};
    if (hWnd() && GetClientRect(hWnd(), &client)) {
        focusRect = client;
        clientHeight = client.bottom;
        clientWidth = client.right;
    }
    // The insets are 96-DPI pixels, wider on a denser screen like the frames
    // they keep clear of.
    if (buttonType_ >= ThinRaised && buttonType_ <= Oval) {
        const int inset = ScaleFixedPixels(3);
        InflateRect(&focusRect, -inset, -inset);
    } else if (buttonType_ == GradientFramed) {
        const int inset = ScaleFixedPixels(5);
        InflateRect(&focusRect, -inset, -inset);
        OffsetRect(&focusRect, 1, 1);
    } else {
        const int inset = ScaleFixedPixels(4);
        InflateRect(&focusRect, -inset, -inset);
    }
    // A size change may come from a change of DPI, which the picture's size follows.
    GetPictureSize();
    CalcLayout();
    // The window owns the region it takes, and frees the one it replaces; a
    // region no window took goes with the owner here.
    win::Region region = MakeButtonRegion();
    if (region && hWnd() && SetWindowRgn(hWnd(), region.Get(), TRUE)) region.Release();
    if (clientHeight != 0) Redraw(kStateUp, true);
}

win::Region ctlAButton::MakeButtonRegion() const {
    const int32_t W = clientWidth;
    const int32_t H = clientHeight;
    HRGN region = nullptr;
    switch (buttonType_) {
        case Oval: region = CreateEllipticRgn(0, 0, W, H); break;
        case FramedBevel:
        case GradientFramed:
            region = CreateRectRgn(0, 0, W, H);
            if (region) CutPixels(region, {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}});
            break;
        case ThinFrame:
            region = CreateRectRgn(0, 0, W, H);
            if (region) CutPixels(region, {{0, H - 1}, {W - 1, 0}});
            break;
        case RoundedGradient:
        case RoundedRaised:
            region = CreateRectRgn(0, 0, W, H);
            if (region) {
                CutPixels(region, {{0, 0},
                                   {1, 0},
                                   {0, 1},
                                   {W - 2, 0},
                                   {W - 1, 0},
                                   {W - 1, 1},
                                   {0, H - 1},
                                   {1, H - 1},
                                   {0, H - 2},
                                   {W - 2, H - 1},
                                   {W - 1, H - 1},
                                   {W - 1, H - 2}});
            }
            break;
        default: region = CreateRectRgn(0, 0, W, H); break;
    }
    return win::Region(region);
}

ctlAButton::CapturedBackground::CapturedBackground(HDC compatibleWith, int32_t width, int32_t height)
    : dc(compatibleWith),
      bitmap(dc ? CreateBitmap(width, height, 1, GetDeviceCaps(compatibleWith ? compatibleWith : dc.Get(), BITSPIXEL),
                               nullptr)
                : nullptr),
      selection(dc.Get(), bitmap.Get()) {}

void ctlAButton::PrepareBackground() {
    if (buttonType_ != Transparent) return;
    if (!background) {
        background = std::make_unique<CapturedBackground>(Dc(), clientWidth, clientHeight);
        if (!background->dc || !background->bitmap) background.reset();
    }
    CaptureBackground();
}

void ctlAButton::CaptureBackground() {
    HWND parent = hWnd() ? GetParent(hWnd()) : nullptr;
    if (!parent) return;
    win::WindowDC parentDC(parent);
    capturing = true;

    // With the button out of the way the parent paints what lies behind it.
    Host().SetHeightTwips(0);
    ControlHost::PumpMessages();

    RECT b{}, r{}, a{};
    GetWindowRect(hWnd(), &b);
    GetWindowRect(parent, &r);
    GetClientRect(parent, &a);
    const LONG border = (r.right - r.left - a.right) / 2;
    if (background && parentDC) {
        BitBlt(background->dc.Get(), 0, 0, clientWidth, clientHeight, parentDC.Get(), b.left - r.left - border,
               b.top - r.bottom + a.bottom + border, SRCCOPY);
    }

    Host().SetHeightTwips(PixelsToTwipsY(clientHeight));
    capturing = false;
}

void ctlAButton::ReleaseBackground() { background.reset(); }

void ctlAButton::DrawGradient(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c1, uint32_t c2,
                              int32_t direction, bool swap) {
    if (direction == GradientNone) return;
    if (swap) std::swap(c1, c2);
    const COLORREF f = win::TranslateColour(c1);
    const COLORREF g = win::TranslateColour(c2);
    switch (direction) {
        case GradientHorizontalMirror:
            FillGradient(dc, x, y, Nearest(w / 2.0), h, f, g, GradientHorizontal);
            FillGradient(dc, Nearest(x + w / 2.0 - 1), y, Nearest(w / 2.0 + 1), h, g, f, GradientHorizontal);
            break;
        case GradientVerticalMirror:
            FillGradient(dc, x, y, w, Nearest(h / 2.0), f, g, GradientVertical);
            FillGradient(dc, x, Nearest(y + h / 2.0 - 1), w, Nearest(h / 2.0 + 1), g, f, GradientVertical);
            break;
        default: FillGradient(dc, x, y, w, h, f, g, direction); break;
    }
}

void ctlAButton::FillGradient(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF from, COLORREF to,
                              int32_t direction) {
    if (w <= 0 || h <= 0) return;
    // 64-bit sizes: a block of w x h pixels must be addressable before it is made.
    const int64_t pixelCount = static_cast<int64_t>(w) * h;
    if (pixelCount > (int64_t{1} << 28)) return;

    int64_t n = 0;
    if (direction == GradientHorizontal)
        n = int64_t{w} - 1;
    else if (direction == GradientVertical)
        n = int64_t{h} - 1;
    else
        n = int64_t{w} + h - 2;

    // The ramp in DIB order: blue low, then green, then red.
    std::vector<uint32_t> ramp(static_cast<size_t>(n + 1));
    for (int64_t i = 0; i <= n; ++i) {
        uint32_t pixel = 0;
        for (int c = 0; c < 3; ++c) {
            const int64_t a = Channel(from, c);
            const int64_t b = Channel(to, c);
            const int64_t v = n > 0 ? a + (b - a) * i / n : a / 2 + b / 2;
            // Red of the colour value goes to bits 16-23 of the pixel, blue to 0-7.
            pixel |= static_cast<uint32_t>(v & 0xFF) << (8 * (2 - c));
        }
        ramp[static_cast<size_t>(i)] = pixel;
    }

    std::vector<uint32_t> block(static_cast<size_t>(pixelCount), 0);
    for (int32_t py = 0; py < h; ++py) {
        // Bottom-up: the block's first row in memory is the bottom row.
        uint32_t* row = block.data() + static_cast<size_t>(h - 1 - py) * static_cast<size_t>(w);
        for (int32_t px = 0; px < w; ++px) {
            switch (direction) {
                case GradientHorizontal: row[px] = ramp[px]; break;
                case GradientVertical: row[px] = ramp[py]; break;
                case GradientDiagonalDown: row[px] = ramp[static_cast<size_t>(px) + py]; break;
                case GradientDiagonalUp: row[px] = ramp[static_cast<size_t>(px) + (h - 1 - py)]; break;
                default: row[px] = 0; break;
            }
        }
    }

    BITMAPINFO info{};
    info.bmiHeader = win::DibHeader(w, h, 32);
    StretchDIBits(dc, x, y, w, h, 0, 0, w, h, block.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

}  // namespace controls::button
