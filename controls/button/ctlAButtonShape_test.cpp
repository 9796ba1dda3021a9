// The button's size-dependent state, window regions, look-11 background and gradients.
#include "ButtonTestSupport.h"

#include "AppHost.h"

#include <gtest/gtest.h>

#include <string>

namespace controls::button::testing {
namespace {

// Whether a client point of the button's window lies inside its window region.
bool InRegion(HWND hwnd, int x, int y) {
    // GetWindowRgn copies into a region that must already exist, so an empty one is made for it to
    // fill.
    win::Region region(CreateRectRgn(0, 0, 0, 0));
    const int kind = GetWindowRgn(hwnd, region.Get());
    if (kind == ERROR) return true;  // no region: the whole window
    // A window region counts from the window's corner, not the client area's. Client points can be
    // passed on as they are only while the button's window has no border of its own.
    return PtInRegion(region.Get(), x, y) != FALSE;
}

std::wstring Keys(int buttonType) { return L"BTYPE=" + std::to_wstring(buttonType); }

// Right and bottom edges of a GDI region are exclusive, so column 99 and row 29 are the last ones
// inside 100 x 30. Cut pixels are listed with direct neighbours, such as (1, 0) outside and (2, 0)
// inside, so a cut that is too large fails as well as one that is missing. For the oval, with
// centre (50, 15) and half axes 50 and 15, point (5, 2) gives 0.81 + 0.75, which is above 1 and so
// outside, while (2, 15) gives 0.92 and lies inside.
TEST(ButtonShape, RegionPerLook) {
    struct Point {
        int x, y;
        bool inside;
    };
    const struct {
        int type;
        std::vector<Point> points;
    } cases[] = {
        {Classic, {{0, 0, true}, {99, 0, true}, {0, 29, true}, {99, 29, true}}},
        {Transparent, {{0, 0, true}, {99, 29, true}}},
        {FramedBevel, {{0, 0, false}, {99, 0, false}, {0, 29, false}, {99, 29, false}, {1, 0, true}, {0, 1, true}}},
        {GradientFramed, {{0, 0, false}, {99, 0, false}, {0, 29, false}, {99, 29, false}, {98, 29, true}}},
        {ThinFrame, {{0, 29, false}, {99, 0, false}, {0, 0, true}, {99, 29, true}}},
        {RoundedGradient,
         {{0, 0, false},
          {1, 0, false},
          {0, 1, false},
          {1, 1, true},
          {2, 0, true},
          {98, 0, false},
          {99, 0, false},
          {99, 1, false},
          {97, 0, true},
          {99, 2, true},
          {0, 29, false},
          {1, 29, false},
          {0, 28, false},
          {0, 27, true},
          {98, 29, false},
          {99, 29, false},
          {99, 28, false},
          {98, 28, true}}},
        {RoundedRaised, {{0, 0, false}, {1, 0, false}, {0, 1, false}, {1, 1, true}, {99, 28, false}, {98, 28, true}}},
        // The ellipse of 100 x 30: corners fall outside, the middle and the
        // ends of its axes inside.
        {Oval,
         {{0, 0, false},
          {99, 0, false},
          {0, 29, false},
          {99, 29, false},
          {5, 2, false},
          {50, 15, true},
          {50, 1, true},
          {2, 15, true},
          {97, 15, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "look " << c.type);
        // The button's window is given the address of this bag, so the bag is a named local
        // declared first and destroyed last.
        const PropertyBag stored = Bag(Keys(c.type).c_str());
        ButtonOnWindow b(100, 30, &stored);
        ASSERT_TRUE(b.created);
        // The points in the table are only right for a client area of exactly 100 x 30.
        EXPECT_EQ(b.button.Internals().clientWidth(), 100);
        EXPECT_EQ(b.button.Internals().clientHeight(), 30);
        for (const Point& p : c.points) {
            EXPECT_EQ(InRegion(b.button.hWnd(), p.x, p.y), p.inside) << "(" << p.x << ", " << p.y << ")";
        }
    }
}

// The region follows the look when ButtonType changes.
TEST(ButtonShape, LookChangeMakesANewRegion) {
    // Each step moves to a look that treats a corner differently from the look before it: (0, 0)
    // is inside at first, outside for the oval and inside again for ThinFrame. A region left over
    // from the previous look therefore fails a check.
    ButtonOnWindow b(100, 30);
    ASSERT_TRUE(b.created);
    EXPECT_TRUE(InRegion(b.button.hWnd(), 0, 0));
    b.button.SetButtonType(Oval);
    EXPECT_FALSE(InRegion(b.button.hWnd(), 0, 0));
    EXPECT_TRUE(InRegion(b.button.hWnd(), 50, 15));
    b.button.SetButtonType(ThinFrame);
    EXPECT_TRUE(InRegion(b.button.hWnd(), 0, 0));
    EXPECT_FALSE(InRegion(b.button.hWnd(), 99, 0));
}

// The expected values are for 96 DPI, where the scaled insets stay 3, 4 and 5 pixels.
// GradientFramed shrinks {0, 0, 100, 30} by 5 to {5, 5, 95, 25} and then shifts it by one to {6,
// 6, 96, 26}. Type 99 is no known look and takes the fallback inset of 4.
TEST(ButtonShape, FocusRectangleInsetPerLook) {
    const struct {
        int type;
        RECT expected;
    } cases[] = {
        {FramedBevel, {4, 4, 96, 26}},    {Classic, {4, 4, 96, 26}},     {SoftRaised, {4, 4, 96, 26}},
        {ThinRaised, {3, 3, 97, 27}},     {Transparent, {3, 3, 97, 27}}, {Oval, {3, 3, 97, 27}},
        {GradientFramed, {6, 6, 96, 26}}, {99, {4, 4, 96, 26}},
    };
    for (const auto& c : cases) {
        const PropertyBag stored = Bag(Keys(c.type).c_str());
        ButtonOnWindow b(100, 30, &stored);
        ASSERT_TRUE(b.created);
        const RECT& r = b.button.Internals().focusRect();
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << "look " << c.type << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(ButtonShape, ResizeFollowsTheWindowButNotDuringACapture) {
    ButtonOnWindow b(100, 30);
    ASSERT_TRUE(b.created);
    // With this flag set ResizeButton returns at once, so the sizes below keep their values for
    // 100 x 30 although the window really becomes 60 x 20.
    ButtonStaging::SetCapturing(b.button, true);
    SetWindowPos(b.button.hWnd(), nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(b.button.Internals().clientWidth(), 100);
    EXPECT_EQ(b.button.Internals().clientHeight(), 30);
    EXPECT_EQ(b.button.Internals().focusRect().right, 96);
    ButtonStaging::SetCapturing(b.button, false);
    SetWindowPos(b.button.hWnd(), nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The window already has this size, so the second SetWindowPos causes no size message. The
    // direct call is what makes the button read its client area again.
    b.button.ResizeButton();
    EXPECT_EQ(b.button.Internals().clientWidth(), 60);
    EXPECT_EQ(b.button.Internals().clientHeight(), 20);
    // The new width less the default inset: 60 - 4 = 56, as 100 - 4 gave 96 before.
    EXPECT_EQ(b.button.Internals().focusRect().right, 56);
}

// --- Look 11: the parent's pixels behind the button -----------------------------------

constexpr COLORREF kParentColour = RGB(10, 200, 30);

// A visible top-level window painted in one colour.
class ColouredParent : public ContainerWindow {
public:
    // The base class is built from this style before the object itself exists, which works because
    // Brush() is static and uses no member.
    ColouredParent()
        : ContainerWindow(
              ContainerStyle{.left = 40, .top = 40, .visible = true, .topmost = true, .background = Brush()}) {}

private:
    // Kept for as long as the window class that paints with it.
    static HBRUSH Brush() {
        // Made at the first call and shared by later parents, so the handle stays valid from one
        // test to the next.
        static const win::Brush brush(CreateSolidBrush(kParentColour));
        return brush.Get();
    }
};

TEST(ButtonShape, TransparentLookCopiesTheParentsPixels) {
    ColouredParent parent;
    TestButton button;
    const PropertyBag stored = Bag(L"BTYPE=11");
    HostCreateArgs args;
    args.parent = parent.hwnd;
    args.name = L"cmdGlass";
    args.bounds = {20, 30, 120, 60};
    args.stored = &stored;
    ASSERT_TRUE(button.Host().Create(args));
    // The first repaint while visible is the show notice.
    UpdateWindow(button.hWnd());
    common::PumpMessages();
    // GetPixel on a null DC returns CLR_INVALID, so without a copy the colour checks below would
    // say nothing useful.
    ASSERT_NE(button.Internals().backgroundDC(), nullptr);
    // First pixel, middle and last pixel of the 100 x 30 button. With a parent of one colour this
    // shows that the copy fills the whole area; the exact place it comes from is checked with the
    // pattern further down.
    for (POINT p : {POINT{0, 0}, POINT{50, 15}, POINT{99, 29}}) {
        EXPECT_EQ(GetPixel(button.Internals().backgroundDC(), p.x, p.y), kParentColour) << p.x << "," << p.y;
    }
    // The capture put the button's height back.
    RECT r{};
    // The capture sets the height to 0 and restores it through twips, so getting 30 back also
    // shows that the conversion loses no pixel.
    GetClientRect(button.hWnd(), &r);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_FALSE(button.Internals().capturing());
}

// A parent painted in three areas: a blue band over the top 50 rows, red
// left of column 100 below it, green right of it. Reading back the pixels
// round a corner of these areas shows that the copy is taken from exactly
// the place behind the button, also when the parent has a frame and a caption.
COLORREF PatternAt(int x, int y) { return y < 50 ? RGB(0, 0, 255) : (x < 100 ? RGB(255, 0, 0) : RGB(0, 255, 0)); }

// Paints while erasing, because that is what the parent is asked to do for the area uncovered when
// the capture takes the button's height to 0.
LRESULT CALLBACK PatternProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT client{};
        GetClientRect(hwnd, &client);
        const RECT areas[] = {
            {0, 0, client.right, 50}, {0, 50, 100, client.bottom}, {100, 50, client.right, client.bottom}};
        for (const RECT& area : areas) {
            // The colour is taken from the area's own top-left pixel: (0, 0) is blue, (0, 50) red
            // and (100, 50) green. The painting and the expected values thus share PatternAt as
            // their one source.
            win::Brush brush(CreateSolidBrush(PatternAt(area.left, area.top)));
            FillRect(dc, &area, brush.Get());
        }
        // Nonzero tells the system that the background is done.
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// CaptureBackground works out the source position from the window and client rectangles. Without a
// frame the border comes out as 0; with one, the side border and the caption have to be taken off.
// Both styles must arrive at the same client point, (80, 40).
TEST(ButtonShape, CaptureTakesThePixelsBehindTheButton) {
    for (DWORD style : {DWORD{WS_POPUP}, DWORD{WS_OVERLAPPEDWINDOW}}) {
        SCOPED_TRACE(style == WS_POPUP ? "no frame" : "frame and caption");
        const ContainerWindow window(ContainerStyle{.left = 30,
                                                    .top = 30,
                                                    .width = 320,
                                                    .height = 240,
                                                    .visible = true,
                                                    .topmost = true,
                                                    .frame = style,
                                                    .procedure = PatternProc,
                                                    .title = L"Pattern"});
        const HWND parent = window.hwnd;
        ASSERT_NE(parent, nullptr);
        {
            TestButton button;
            const PropertyBag stored = Bag(L"BTYPE=11");
            HostCreateArgs args;
            args.parent = parent;
            args.bounds = {80, 40, 120, 60};  // parent client (80, 40) is button (0, 0)
            args.stored = &stored;
            ASSERT_TRUE(button.Host().Create(args));
            UpdateWindow(button.hWnd());
            common::PumpMessages();
            ASSERT_NE(button.Internals().backgroundDC(), nullptr);
            // The three areas meet at parent (100, 50), which is button (20, 10). The first four
            // points surround that corner: two blue pixels above, red at (19, 10) and green at
            // (20, 10). A copy shifted by a single pixel in any direction changes at least one of
            // them. The last two points are the ends of the 40 x 20 button.
            for (POINT p : {POINT{19, 9}, POINT{20, 9}, POINT{19, 10}, POINT{20, 10}, POINT{0, 0}, POINT{39, 19}}) {
                EXPECT_EQ(GetPixel(button.Internals().backgroundDC(), p.x, p.y), PatternAt(80 + p.x, 40 + p.y))
                    << p.x << "," << p.y;
            }
        }
    }
}

// Other looks make no background copy.
TEST(ButtonShape, NoBackgroundForOtherLooks) {
    ColouredParent parent;
    TestButton button;
    HostCreateArgs args;
    args.parent = parent.hwnd;
    args.bounds = {20, 30, 120, 60};
    ASSERT_TRUE(button.Host().Create(args));
    UpdateWindow(button.hWnd());
    common::PumpMessages();
    // PrepareBackground returns at once unless the look is Transparent, so the same showing and
    // pumping as above leaves no copy.
    EXPECT_EQ(button.Internals().backgroundDC(), nullptr);
}

// --- Gradients --------------------------------------------------------------------------

// A 32-bit top-down DIB section in a memory DC, pre-filled with white.
class PixelCanvas {
public:
    PixelCanvas(int width, int height) : width_(width) {
        BITMAPINFO info{};
        // The negative height puts the top row first in memory, and 32-bit rows have no padding,
        // so pixel (x, y) is at y * width + x.
        info.bmiHeader = win::DibHeader(width, -height, 32);
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<uint32_t*>(bits);
        if (bits_) std::fill(bits_, bits_ + width * height, 0x00FFFFFFu);
        select_ = SelectObject(dc_.Get(), bitmap_.Get());
    }
    // The old bitmap must go back before the members are destroyed: bitmap_ is declared after dc_
    // and so goes first, and GDI does not delete a bitmap that is still selected into a DC.
    ~PixelCanvas() { SelectObject(dc_.Get(), select_); }
    HDC Dc() const { return dc_.Get(); }
    // As a colour value (red low).
    COLORREF At(int x, int y) const {
        // GDI may hold drawing calls back in a batch; they must be finished before the memory is
        // read directly.
        GdiFlush();
        const uint32_t p = bits_[y * width_ + x];
        // The DIB pixel has red in bits 16-23, a colour value has it in bits 0-7, so red and blue
        // change places.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    win::MemoryDC dc_;
    win::Bitmap bitmap_;
    HGDIOBJ select_ = nullptr;
    // Points into memory that belongs to bitmap_ and is valid only as long as it; null if the
    // section could not be made.
    uint32_t* bits_ = nullptr;
    int width_;
};

// The channel value at step i of n from a to b, truncating towards zero.
int Step(int a, int b, int i, int n) { return a + (b - a) * i / n; }
// The expected colour, computed apart from the tested code. Step 1 of 6 from (200, 10, 0) to (0,
// 250, 99) is (167, 50, 16). n must not be 0, since Step divides by it.
COLORREF Ramp(COLORREF from, COLORREF to, int i, int n) {
    return RGB(Step(GetRValue(from), GetRValue(to), i, n), Step(GetGValue(from), GetGValue(to), i, n),
               Step(GetBValue(from), GetBValue(to), i, n));
}

TEST(ButtonGradient, FillGradientRamps) {
    const COLORREF from = RGB(200, 10, 0);
    const COLORREF to = RGB(0, 250, 99);
    // Which ramp entry (and of how many steps) each pixel of a w x h block shows.
    const struct {
        int direction, w, h;
        // For the upward diagonal with h = 3, x + (h - 1 - y) becomes x + 2 - y: entry 0 is at the
        // bottom left (0, 2) and entry 5 at the top right (3, 0).
        std::function<int(int, int)> entry;
        // The last ramp index: 7 - 1 = 6 for the straight directions, 4 + 3 - 2 = 5 for the
        // diagonals.
        int n;
    } cases[] = {
        {GradientHorizontal, 7, 3, [](int x, int) { return x; }, 6},
        {GradientVertical, 3, 7, [](int, int y) { return y; }, 6},
        {GradientDiagonalDown, 4, 3, [](int x, int y) { return x + y; }, 5},
        {GradientDiagonalUp, 4, 3, [](int x, int y) { return x + 2 - y; }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "direction " << c.direction);
        // One spare pixel on each side, with the block drawn at (1, 1), shows both that the offset
        // is followed and that the surroundings stay white.
        PixelCanvas canvas(c.w + 2, c.h + 2);
        TestButton::FillGradient(canvas.Dc(), 1, 1, c.w, c.h, from, to, c.direction);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                ASSERT_EQ(canvas.At(1 + x, 1 + y), Ramp(from, to, c.entry(x, y), c.n)) << x << "," << y;
            }
        }
        // Nothing outside the block.
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(c.w + 1, c.h + 1), RGB(255, 255, 255));
    }
}

// A falling channel truncates towards zero: 200 to 0 in 3 steps gives 134, not 133.
TEST(ButtonGradient, FallingChannelTruncatesTowardsZero) {
    PixelCanvas canvas(4, 1);
    TestButton::FillGradient(canvas.Dc(), 0, 0, 4, 1, RGB(200, 0, 0), RGB(0, 0, 0), GradientHorizontal);
    EXPECT_EQ(canvas.At(1, 0), RGB(134, 0, 0));
    // Step 2 of 3: -200 * 2 / 3 is -133 after truncation, and 200 - 133 = 67.
    EXPECT_EQ(canvas.At(2, 0), RGB(67, 0, 0));
    EXPECT_EQ(canvas.At(3, 0), RGB(0, 0, 0));
}

TEST(ButtonGradient, SingleStepIsTheAverage) {
    // Each channel halved (truncating) before adding: 255/2 + 1/2 = 127.
    const COLORREF from = RGB(255, 101, 3);
    const COLORREF to = RGB(1, 50, 200);
    // One column in the horizontal direction, like one row in the vertical, leaves a ramp with a
    // single entry, and dividing by n = 0 is avoided by averaging. Green is 50 + 25 = 75 and blue
    // 1 + 100 = 101. Red is the channel that tells the two ways of rounding apart, as halving the
    // sum 256 would give 128.
    PixelCanvas wide(1, 3);
    TestButton::FillGradient(wide.Dc(), 0, 0, 1, 3, from, to, GradientHorizontal);
    for (int y = 0; y < 3; ++y) EXPECT_EQ(wide.At(0, y), RGB(127, 75, 101));
    PixelCanvas flat(3, 1);
    TestButton::FillGradient(flat.Dc(), 0, 0, 3, 1, from, to, GradientVertical);
    EXPECT_EQ(flat.At(2, 0), RGB(127, 75, 101));
}

TEST(ButtonGradient, UnknownDirectionIsBlackAndEmptyBlocksDrawNothing) {
    PixelCanvas canvas(6, 4);
    // A direction that matches no case still draws its block, with every pixel set to 0, so rows 0
    // and 1 turn black and row 2 stays white.
    TestButton::FillGradient(canvas.Dc(), 0, 0, 6, 2, RGB(9, 9, 9), RGB(250, 250, 250), 7);
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(5, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(0, 2), RGB(255, 255, 255));
    // Zero width and, in the next call, negative height return before any size is computed. Both
    // colours are black, so a pixel drawn by mistake would show on the white row.
    TestButton::FillGradient(canvas.Dc(), 0, 2, 0, 2, 0, 0, GradientHorizontal);
    TestButton::FillGradient(canvas.Dc(), 0, 2, 6, -1, 0, 0, GradientHorizontal);
    EXPECT_EQ(canvas.At(0, 2), RGB(255, 255, 255));
}

// The two colours of the drawn gradients below.
constexpr COLORREF kFirst = RGB(10, 20, 30);
constexpr COLORREF kSecond = RGB(210, 120, 0);

// The mirrored directions: two ramps meeting in the middle, with the
// halves' sizes rounded to the nearest whole number, halves to even.
TEST(ButtonGradient, MirroredHalves) {
    const COLORREF f = kFirst, g = kSecond;
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    // For width 100 the first half is 50 wide (last step 49), and the second starts at 50 - 1 = 49
    // and is 51 wide (last step 50). For height 31 the values 15.5, 14.5 and 16.5 round to 16, 14
    // and 16, giving rows 0-15 and 14-29. The second half is drawn later and wins where they
    // overlap, so row 14 shows the pure second colour.
    const struct {
        const char* what;
        int w, h, direction;
        std::vector<Probe> probes;
    } cases[] = {
        {"width 100: columns 0-49 from the first colour to the second, columns 49-99 back again",
         100,
         2,
         GradientHorizontalMirror,
         {{0, 0, f}, {25, 1, Ramp(f, g, 25, 49)}, {49, 0, g}, {50, 0, Ramp(g, f, 1, 50)}, {99, 1, f}}},
        {"height 31: rows 0-15, then rows 14-29; row 30 is left as it was",
         3,
         31,
         GradientVerticalMirror,
         {{0, 0, f},
          {1, 13, Ramp(f, g, 13, 15)},
          {1, 14, g},
          {1, 15, Ramp(g, f, 1, 15)},
          {2, 29, f},
          {2, 30, RGB(255, 255, 255)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PixelCanvas canvas(c.w, c.h);
        TestButton::DrawGradient(canvas.Dc(), 0, 0, c.w, c.h, f, g, c.direction, false);
        for (const Probe& p : c.probes) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST(ButtonGradient, DrawGradientSwapsTranslatesAndSkipsDirectionZero) {
    PixelCanvas canvas(5, 1);
    // GradientNone returns before anything is drawn, which is why the canvas is still white.
    TestButton::DrawGradient(canvas.Dc(), 0, 0, 5, 1, kFirst, kSecond, GradientNone, false);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
    TestButton::DrawGradient(canvas.Dc(), 0, 0, 5, 1, kFirst, kSecond, GradientHorizontal, true);
    // The swap exchanges the colours before the ramp is made, so the second one now stands at the
    // left end.
    EXPECT_EQ(canvas.At(0, 0), kSecond);
    EXPECT_EQ(canvas.At(4, 0), kFirst);
    // A system colour is translated before the ramp is made.
    TestButton::DrawGradient(canvas.Dc(), 0, 0, 5, 1, 0x80000000u | COLOR_WINDOW, kSecond, GradientHorizontal, false);
    // Left untranslated, the low byte of the value, which is the system colour's index, would be
    // read as its red channel.
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(COLOR_WINDOW));
}

}  // namespace
}  // namespace controls::button::testing
