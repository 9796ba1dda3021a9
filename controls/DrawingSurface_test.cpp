// The drawing surface: clearing, keeping the drawing across a resize, printing
// text in the fore colour over an untouched background, measures, the outline
// pen, and the copy the host shows on a repaint.
#include "ControlHost.h"
#include "DrawingSurface.h"

#include <gtest/gtest.h>

using namespace controls;

namespace {

constexpr COLORREF kGreen = RGB(0, 200, 0);
// Red and blue differ, so swapping the two channels anywhere between drawing and reading would
// fail the comparisons.
constexpr COLORREF kBlue = RGB(10, 20, 250);

// Bounding box of the pixels of one colour; empty when there is none.
RECT BoxOf(const DrawingSurface& s, COLORREF colour) {
    // Starts inside out, so a colour that is not found leaves right and bottom at -1. Otherwise
    // both are exclusive: a single pixel at (3, 4) gives {3, 4, 4, 5}.
    RECT box{s.Width(), s.Height(), -1, -1};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.Pixel(x, y) == colour) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

}  // namespace

TEST(DrawingSurface, ClearFillsWithTheBackColourAndResizeKeepsTheDrawing) {
    DrawingSurface s;
    ASSERT_TRUE(s.Resize(20, 10));
    s.SetBackColor(kGreen);
    s.SetCurrentX(5);
    s.Clear();
    EXPECT_EQ(s.CurrentX(), 0);
    EXPECT_EQ(s.Pixel(0, 0), kGreen);
    EXPECT_EQ(s.Pixel(19, 9), kGreen);
    // Columns run from 0 to 19, so 20 is the first one outside.
    EXPECT_EQ(s.Pixel(20, 0), CLR_INVALID);
    SetPixel(s.Hdc(), 3, 4, kBlue);
    // Changing the back colour repaints nothing. The old area must therefore stay green after the
    // resize, and only the added columns and rows turn white.
    s.SetBackColor(RGB(255, 255, 255));
    ASSERT_TRUE(s.Resize(30, 12));
    EXPECT_EQ(s.Pixel(3, 4), kBlue) << "kept";
    EXPECT_EQ(s.Pixel(0, 0), kGreen) << "kept";
    EXPECT_EQ(s.Pixel(25, 11), RGB(255, 255, 255)) << "new area in the back colour";
    ASSERT_TRUE(s.Resize(0, 0));
    EXPECT_EQ(s.Bits(), nullptr);
    s.Clear();  // harmless at size 0
}

TEST(DrawingSurface, SystemColoursAreTranslated) {
    DrawingSurface s;
    ASSERT_TRUE(s.Resize(2, 2));
    // A system colour index with the high bit set, compared below with what Windows reports for
    // that index.
    s.SetBackColor(0x80000000u | COLOR_WINDOW);
    s.Clear();
    EXPECT_EQ(s.Pixel(1, 1), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(TranslateColour(0x00C8C8C8), RGB(200, 200, 200));
    EXPECT_EQ(TranslateColour(0x12C8C8C8), RGB(0, 0, 0)) << "not a colour value: black";
}

TEST(DrawingSurface, PrintDrawsInTheForeColourAndLeavesTheBackgroundAlone) {
    DrawingSurface s;
    ASSERT_TRUE(s.Resize(120, 60));
    s.SetBackColor(kGreen);
    s.Clear();
    s.SetFont(FontSpec{L"MS Sans Serif", 8, true});
    s.SetForeColor(kBlue);
    // Measured after SetFont, because the measures depend on the font selected at the time.
    const int w = s.TextWidth(L"HHHH");
    const int h = s.TextHeight(L"HHHH");
    EXPECT_GT(w, 8);
    EXPECT_GT(h, 6);
    EXPECT_EQ(s.TextWidth(L"HHHHHHHH"), 2 * w);
    // 10.4 is drawn at column 10, which is why the text's cell below starts at x = 10.
    s.SetCurrentX(10.4);
    s.SetCurrentY(20);
    s.Print(L"HHHH");
    EXPECT_EQ(s.CurrentX(), 0);
    EXPECT_EQ(s.CurrentY(), 20 + h);
    // Letters (blue, or blended with green where the font is smoothed) lie in
    // the text's cell; the rest of the cell stays green: no box behind the text.
    RECT ink{s.Width(), s.Height(), -1, -1};
    // greenInCell counts the untouched pixels between and around the letters. A filled box behind
    // the text would bring it close to 0.
    int letters = 0, greenInCell = 0;
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            const bool inCell = x >= 10 && x < 10 + w && y >= 20 && y < 20 + h;
            if (s.Pixel(x, y) == kGreen) {
                greenInCell += inCell;
                continue;
            }
            ++letters;
            ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                   std::max<LONG>(ink.bottom, y + 1)};
        }
    EXPECT_GT(letters, 20);
    EXPECT_FALSE(BoxOf(s, kBlue).right < 0) << "some pixels in the pure fore colour";
    // The ink box uses exclusive right and bottom edges, so it may reach 10 + w and 20 + h but not
    // pass them.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + w);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 20 + h);
    // Guards against a text cut short: four letters must span more than half of the measured
    // width.
    EXPECT_GT(ink.right - ink.left, w / 2);
    EXPECT_GT(greenInCell, w * h / 3);
}

TEST(DrawingSurface, ShapesAreOutlinedInTheForeColour) {
    DrawingSurface s;
    ASSERT_TRUE(s.Resize(20, 20));
    s.SetBackColor(kGreen);
    s.Clear();
    s.SetForeColor(kBlue);
    // GDI leaves out the right and bottom edge, so the outline runs from 2 to 11 and (11, 11) is
    // its last corner.
    Rectangle(s.Hdc(), 2, 2, 12, 12);
    EXPECT_EQ(s.Pixel(2, 2), kBlue);
    EXPECT_EQ(s.Pixel(11, 11), kBlue);
    EXPECT_EQ(s.Pixel(6, 6), kGreen) << "inside left unfilled";
    s.SetForeColor(RGB(255, 0, 0));
    MoveToEx(s.Hdc(), 0, 15, nullptr);
    // LineTo does not draw its end point: row 15 is coloured from x = 0 to 4. The row lies below
    // the rectangle, so the red can only come from the replaced pen.
    LineTo(s.Hdc(), 5, 15);
    EXPECT_EQ(s.Pixel(3, 15), RGB(255, 0, 0));
}

namespace {
class Painter : public HostedControl {
public:
    // Ends the window while the overrides of this class can still be called.
    ~Painter() override { Host().Destroy(); }
    // Paints only when the size is set and has no paint notice. What the window shows later must
    // therefore come from the kept surface.
    void OnResize() override {
        Host().Surface().SetBackColor(kBlue);
        Host().Surface().Clear();
        SetPixel(Host().Hdc(), 1, 1, kGreen);
    }
};
}  // namespace

TEST(DrawingSurface, TheHostShowsTheSurfaceWhenTheWindowRepaints) {
    Painter painter;
    HostCreateArgs args;
    // The same 8 x 6 size as the target bitmap below, so (7, 5) is the last pixel of both.
    args.bounds = {0, 0, 8, 6};
    args.parent = nullptr;
    // A child needs a parent: use a hidden top-level window of a system class.
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    args.parent = parent;
    ASSERT_TRUE(painter.Host().Create(args));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height makes row 0 the top row in memory.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, -6, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, target);
    // Asks the window to draw its client area into the given DC. This works at once and for a
    // hidden window, so the test needs no screen contents.
    SendMessageW(painter.Host().Hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    EXPECT_EQ(GetPixel(memory, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(memory, 1, 1), kGreen);
    EXPECT_EQ(GetPixel(memory, 7, 5), kBlue);
    // The old bitmap goes back in first, because a bitmap cannot be deleted while it is selected
    // into a DC.
    SelectObject(memory, old);
    DeleteObject(target);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The control goes before its parent, since destroying the parent would take the child window
    // with it. The destructor then calls Destroy once more.
    painter.Host().Destroy();
    DestroyWindow(parent);
}
