// Pixels of painted bars: palettes at known points of track and fill, the row
// where the halves split, fill lengths, grey when disabled, the custom theme,
// square corners, the vertical bar; and the caption's place and effects.
#include "ProgressBarTestSupport.h"
#include "TextCodec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include "TestEnvironment.h"

using namespace controls::progress_bar;
using win::BlueOf;
using win::GreenOf;
using win::RedOf;
using win::Rgb;
using namespace controls::progress_bar::testing;
using controls::PropertyBag;

namespace {

// Palette entries and COLORREF share one layout, red in the low byte, so the cast changes only the
// type. It lets EXPECT_EQ compare a painted pixel with a palette colour without mixing signed and
// unsigned.
COLORREF Ref(int32_t colourValue) { return static_cast<COLORREF>(colourValue); }

std::string Describe(COLORREF c) {
    return "(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
           std::to_string(GetBValue(c)) + ")";
}

// Within `tolerance` on every channel.
::testing::AssertionResult Near(COLORREF got, int32_t expected, int tolerance) {
    const COLORREF e = Ref(expected);
    // The channel macros yield bytes, which are promoted to int before the subtraction, so a
    // difference can go negative and abs sees its true size.
    if (std::abs(GetRValue(got) - GetRValue(e)) <= tolerance && std::abs(GetGValue(got) - GetGValue(e)) <= tolerance &&
        std::abs(GetBValue(got) - GetBValue(e)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(got) << ", expected about " << Describe(e);
}

// The colour a vertical two-colour gradient has `row` rows into `rows` rows.
int32_t Between(int32_t from, int32_t to, int row, int rows) {
    // Integer arithmetic that truncates towards zero: from 180 to 0 at row 11 of 12 gives 180 +
    // (-180 * 11) / 12 = 15. The system's gradient may round differently, which is why callers
    // compare through Near and not for equality. `rows` must not be 0.
    auto mix = [&](int a, int b) { return a + (b - a) * row / rows; };
    return Rgb(mix(RedOf(from), RedOf(to)), mix(GreenOf(from), GreenOf(to)), mix(BlueOf(from), BlueOf(to)));
}

}  // namespace

// Theme palettes at known points of a 100 x 25 bar at value 50 (fill to x 50).
// Row 12 starts the lower halves, so its colours are track 3 and fill 3 exactly;
// the last column is outside the frame and starts the track's upper half with
// track 1; the rounded corner leaves (0, 0) to fill 1.
TEST(ProgressBarPaint, EveryThemeColoursTrackFillAndFrame) {
    for (int theme = 1; theme <= 10; ++theme) {
        // TextStyle=0 selects no caption, so the probed pixels hold nothing but gradients and
        // frame. The two custom colours matter to theme 10, and must be the same numbers that
        // LoadThemeColours is given below. &HC86400& is blue 200, green 100, red 0.
        const PropertyBag bag = BarOnWindow::Bag(
            (L"Theme=" + std::to_wstring(theme) + L";TextStyle=0;PBSCustomeColor1=&HFF&;PBSCustomeColor2=&HC86400&")
                .c_str());
        BarOnWindow b(100, 25, &bag);
        ASSERT_TRUE(b.created);
        Palette p{};
        // The expected colours come from the same function the painter calls. This test therefore
        // proves where each palette entry lands, not what its colour is;
        // CustomThemeDerivesItsColours checks literal colours.
        LoadThemeColours(theme, 0xFF, 0xC86400, p);
        SCOPED_TRACE("theme " + std::to_string(theme));
        EXPECT_EQ(b.At(75, 12), Ref(p[kTrack3]));
        EXPECT_EQ(b.At(25, 12), Ref(p[kFill3]));
        EXPECT_EQ(b.At(99, 0), Ref(p[kTrack1]));
        EXPECT_EQ(b.At(0, 0), Ref(p[kFill1]));
        EXPECT_EQ(b.At(50, 0), Ref(p[kFrame])) << "top edge of the frame";
        EXPECT_EQ(b.At(0, 12), Ref(p[kFrame])) << "left edge of the frame";
        EXPECT_EQ(b.At(98, 12), Ref(p[kFrame])) << "right edge: RoundRect to W - 1 draws column W - 2";
        EXPECT_EQ(b.At(50, 23), Ref(p[kFrame])) << "bottom edge on row H - 2";
        // Inner rows follow the gradients towards track 2 / fill 2 and track 4 / fill 4.
        EXPECT_TRUE(Near(b.At(75, 11), Between(p[kTrack1], p[kTrack2], 11, 12), 3));
        EXPECT_TRUE(Near(b.At(25, 11), Between(p[kFill1], p[kFill2], 11, 12), 3));
        // The lower half has 25 - 12 = 13 rows, so row 24 is step 12 of 13. It is also row H - 1,
        // which the frame leaves alone, so the gradient can be read there.
        EXPECT_TRUE(Near(b.At(75, 24), Between(p[kTrack3], p[kTrack4], 12, 13), 3));
        EXPECT_TRUE(Near(b.At(25, 24), Between(p[kFill3], p[kFill4], 12, 13), 3));
    }
}

TEST(ProgressBarPaint, HalvesSplitAtTheNearestEvenRowOfHalfTheHeight) {
    struct Case {
        int height;
        int split;
    };
    // nearbyint rounds halves to the even number in the default rounding mode: 25 / 2 = 12.5 gives
    // 12, 27 / 2 = 13.5 gives 14 and 9 / 2 = 4.5 gives 4. Height 24 is the exact case. Rounding
    // halves up would move the split for 25 and 9 but not for 27.
    for (const Case c : {Case{25, 12}, Case{27, 14}, Case{24, 12}, Case{9, 4}}) {
        // With Value=0 the painter skips the fill, so column 30 shows bare track from top to
        // bottom. The bag names no theme, and the default is theme 1, the palette loaded below.
        const PropertyBag bag = BarOnWindow::Bag(L"TextStyle=0;Value=0");
        BarOnWindow b(60, c.height, &bag);
        Palette p{};
        LoadThemeColours(1, 0, 0, p);
        EXPECT_EQ(b.At(30, c.split), Ref(p[kTrack3])) << "height " << c.height;
        // The row above the split must still belong to the upper half. Together with the check
        // before it, this pins the split to exactly one row.
        EXPECT_NE(b.At(30, c.split - 1), Ref(p[kTrack3])) << "height " << c.height;
        EXPECT_TRUE(Near(b.At(30, c.split - 1), Between(p[kTrack1], p[kTrack2], c.split - 1, c.split), 3))
            << "height " << c.height;
    }
}

TEST(ProgressBarPaint, FillLengthFollowsValueOverMax) {
    struct Case {
        const wchar_t* keys;
        int length;
    };
    // Length is 200 * Value / Max, rounded with halves to even; keys left out take Max 100 and Min
    // 0. 5 / 16 is 31.25 %, or 62.5 pixels, which gives 62, while 3 / 16 gives 37.5 and so 38. In
    // the Min=20 case a length measured from Min would be 0, not 40.
    const Case cases[] = {
        {L"Value=50", 100},
        {L"Value=1;Max=3", 67},            // 66.67
        {L"Value=5;Max=16", 62},           // 62.5: halves to even
        {L"Value=3;Max=16", 38},           // 37.5
        {L"Max=100;Min=20;Value=20", 40},  // Min takes no part: a fifth of the width
        {L"Value=100", 200},
        {L"Value=0", 0},
    };
    Palette p{};
    LoadThemeColours(1, 0, 0, p);
    for (const Case& c : cases) {
        const PropertyBag bag = BarOnWindow::Bag((std::wstring(c.keys) + L";TextStyle=0").c_str());
        BarOnWindow b(200, 25, &bag);
        SCOPED_TRACE(controls::WideToUtf8(c.keys));
        // The gradient's right edge is exclusive, so a fill of length 67 ends in column 66.
        // Lengths of 0 and 1 have no fill column to probe on this row, because column 0 belongs to
        // the frame.
        if (c.length > 1) {
            EXPECT_EQ(b.At(c.length - 1, 12), Ref(p[kFill3]));
        }
        if (c.length < 200) {
            EXPECT_EQ(b.At(std::max(c.length, 1), 12), Ref(p[kTrack3])) << "column 0 is the frame";
        }
        // Column 199 is W - 1, outside the frame, so its top pixel shows the first row of the
        // upper fill half.
        if (c.length == 200) {
            EXPECT_EQ(b.At(199, 0), Ref(p[kFill1])) << "the full width";
        }
        // The default rounding bends the frame away from (0, 0). That pixel would show fill 1 if
        // even one column were filled, so track 1 proves the fill was skipped.
        if (c.length == 0) {
            EXPECT_EQ(b.At(0, 0), Ref(p[kTrack1])) << "track only";
        }
    }
}

TEST(ProgressBarPaint, DisabledDrawsTheSameShapesInGrey) {
    const PropertyBag bag = BarOnWindow::Bag(L"Theme=3;Enabled=false;TextStyle=0");
    BarOnWindow b(100, 25, &bag);
    Palette p{};
    LoadThemeColours(3, 0, 0, p);
    EXPECT_EQ(b.At(75, 12), Ref(GreyColour(p[kTrack3])));
    EXPECT_EQ(b.At(25, 12), Ref(GreyColour(p[kFill3])));
    EXPECT_EQ(b.At(99, 0), Ref(GreyColour(p[kTrack1])));
    EXPECT_EQ(b.At(0, 0), Ref(GreyColour(p[kFill1])));
    EXPECT_EQ(b.At(50, 0), Ref(GreyColour(p[kFrame])));
    // PaintBar greys a local copy of the palette. Were the greys written into the member,
    // CurrentPalette would report them here.
    EXPECT_EQ(b.bar.CurrentPalette(), p) << "the palette itself stays in colour";
}

// The expected colours are literals, so this test pins the derivation itself. PBSCustomeColor1 =
// 255 is pure red and goes unchanged into fill 3 and the frame; PBSCustomeColor2 goes unchanged
// into track 3. In fill 1 and track 1 the channels at 0 come out as 180, while the red at 255
// stays 255.
TEST(ProgressBarPaint, CustomThemeDerivesItsColours) {
    const PropertyBag bag = BarOnWindow::Bag(L"Theme=10;PBSCustomeColor1=255;TextStyle=0");
    BarOnWindow b(100, 25, &bag);
    EXPECT_EQ(b.At(0, 0), RGB(255, 180, 180)) << "fill 1";
    EXPECT_EQ(b.At(50, 0), RGB(255, 0, 0)) << "frame";
    EXPECT_EQ(b.At(25, 12), RGB(255, 0, 0)) << "fill 3";
    EXPECT_EQ(b.At(75, 12), RGB(0, 0, 0)) << "track 3: PBSCustomeColor2 is 0";
    EXPECT_EQ(b.At(99, 0), RGB(180, 180, 180)) << "track 1";
}

TEST(ProgressBarPaint, RoundedValueShapesTheWindowAndTheFrame) {
    for (int rounded : {0, 10}) {
        const PropertyBag bag = BarOnWindow::Bag((L"TextStyle=0;RoundedValue=" + std::to_wstring(rounded)).c_str());
        BarOnWindow b(100, 25, &bag);
        Palette p{};
        LoadThemeColours(1, 0, 0, p);
        // GetWindowRgn copies into a region that must already exist, hence the empty one made
        // first. It returns ERROR when the window has no region, so the assertion also proves that
        // painting set one.
        win::Region region(CreateRectRgn(0, 0, 0, 0));
        ASSERT_NE(GetWindowRgn(b.bar.Host().Hwnd(), region.Get()), ERROR) << "the window has a region";
        if (rounded == 0) {
            EXPECT_TRUE(PtInRegion(region.Get(), 0, 0)) << "square corner";
            EXPECT_TRUE(PtInRegion(region.Get(), 97, 0));
            // With no rounding the outline is a plain rectangle from (0, 0) to (98, 23), since
            // RoundRect leaves out its right and bottom edges at W - 1 = 99 and H - 1 = 24.
            EXPECT_EQ(b.At(0, 0), Ref(p[kFrame])) << "the frame reaches the corner";
            EXPECT_EQ(b.At(98, 23), Ref(p[kFrame]));
        } else {
            EXPECT_FALSE(PtInRegion(region.Get(), 0, 0)) << "rounded corner cut away";
            EXPECT_FALSE(PtInRegion(region.Get(), 99, 24));
            EXPECT_TRUE(PtInRegion(region.Get(), 50, 12));
            EXPECT_NE(b.At(0, 0), Ref(p[kFrame]));
        }
    }
}

TEST(ProgressBarPaint, VerticalBarFillsFromTheTopInTwoColumnHalves) {
    const PropertyBag bag = BarOnWindow::Bag(L"Orientations=2;Value=25;TextStyle=0");
    BarOnWindow b(30, 100, &bag);
    Palette p{};
    LoadThemeColours(1, 0, 0, p);
    // W2 = 15: the right half starts at column 15; the fill covers rows 0 to 24.
    EXPECT_EQ(b.At(15, 50), Ref(p[kTrack3]));
    // Value 25 of 100 over 100 rows gives a fill length of 25, measured from the top edge. Rows 24
    // and 25 below are the last filled row and the first bare one.
    EXPECT_EQ(b.At(15, 10), Ref(p[kFill3]));
    EXPECT_EQ(b.At(15, 24), Ref(p[kFill3]));
    EXPECT_EQ(b.At(15, 25), Ref(p[kTrack3]));
    EXPECT_EQ(b.At(15, 99), Ref(p[kTrack3])) << "row H - 1 lies outside the frame";
    // Column 14 is step 14 of 15 in the left half, and column 29 the same step in the right half.
    // Both are close to the end colour without reaching it, so a tolerance of 4 is allowed.
    EXPECT_TRUE(Near(b.At(14, 50), p[kTrack2], 4));
    EXPECT_TRUE(Near(b.At(29, 50), p[kTrack4], 4));
}

// An orientation that is neither horizontal nor vertical skips the track and fill branches, but
// the clear, the frame and the caption still run. The caption tests rely on this to get a plain
// background.
TEST(ProgressBarPaint, OtherOrientationsDrawFrameOnly) {
    const PropertyBag bag = BarOnWindow::Bag(L"Orientations=3;TextStyle=0");
    BarOnWindow b(100, 25, &bag);
    EXPECT_EQ(b.At(50, 12), GetSysColor(COLOR_BTNFACE)) << "the host's back colour";
    Palette p{};
    LoadThemeColours(1, 0, 0, p);
    EXPECT_EQ(b.At(50, 0), Ref(p[kFrame]));
}

// --- Caption ---------------------------------------------------------------

namespace {

// BoxOf and the other pixel scans run over exactly this area, so Captioned must create its bars in
// this size.
constexpr int kW = 240, kH = 80;
// Black is the default text colour, red the effect colour Captioned sets, and grey the fixed
// second copy of the raised and sunken effects. Being distinct, they let each printed copy be
// found by colour alone.
constexpr COLORREF kBlack = RGB(0, 0, 0), kRed = RGB(255, 0, 0), kGrey = RGB(128, 128, 128);

struct Box {
    // The start values are inverted so that the first matching pixel sets all four sides: a single
    // pixel at (5, 3) gives [5,3 - 6,4). A colour that is not found leaves right below left, which
    // is what Empty tests.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // right, bottom exclusive
    bool Empty() const { return right < left; }
    Box Shifted(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const Box&, const Box&) = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << ")";
}

// Matches the colour exactly across the whole bar, frame included. The result describes the text
// only if nothing else is painted in that colour and the letters are not smoothed.
Box BoxOf(const BarOnWindow& b, COLORREF colour) {
    Box box;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (b.At(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// A caption on a plain background: no track or fill, square frame in the
// gold theme's frame colour, black text, red effect colour.
std::unique_ptr<BarOnWindow> Captioned(const std::wstring& extra) {
    // `extra` is appended after the fixed keys. Some tests repeat TextStyle or Text in it and
    // depend on the repeated key replacing the one set here.
    const PropertyBag bag = BarOnWindow::Bag(
        (L"Orientations=0;RoundedValue=0;TextStyle=3;Text=HxH;TextEffectColor=&HFF&;TextFont=Fixedsys,12;" + extra)
            .c_str());
    return std::make_unique<BarOnWindow>(kW, kH, &bag);
}

// Font smoothing would blend the letters into the background, and the copies
// of an effect could no longer be told apart by colour.
bool DrawsWithoutSmoothing(const BarOnWindow& b) {
    // Only meaningful for a plain caption in black. The copies of an effect would bring in red or
    // grey and be taken for smoothing, so callers pass a bar with TextEffect=1.
    const COLORREF back = GetSysColor(COLOR_BTNFACE);
    Palette p{};
    LoadThemeColours(1, 0, 0, p);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const COLORREF c = b.At(x, y);
            if (c != back && c != kBlack && c != Ref(p[kFrame])) return false;
        }
    return true;
}

}  // namespace

TEST(ProgressBarCaption, NineAlignmentsPlaceTheTextByItsSize) {
    const auto reference = Captioned(L"TextEffect=1;TextAlignment=1");
    if (!DrawsWithoutSmoothing(*reference)) SKIP_UNLESS_CI("the caption font is smoothed on this system");
    const Box atOrigin = BoxOf(*reference, kBlack).Shifted(-1, 0);  // alignment 1 prints at (1, 0)
    ASSERT_FALSE(atOrigin.Empty());
    const controls::DrawingSurface& s = reference->bar.Host().Surface();
    // Measured on the painted bar's own surface, after PaintCaption has given it the caption font.
    // The expected positions below repeat the painter's formulas, rounding included.
    const double tw = s.TextWidth(L"HxH"), th = s.TextHeight(L"HxH");
    const int centre = static_cast<int>(std::nearbyint(kW / 2.0 - tw / 2 - 1));
    const int right = static_cast<int>(std::nearbyint(kW - tw - 3));
    const int middle = static_cast<int>(std::nearbyint(kH / 2.0 - th / 2 - 1));
    const int bottom = static_cast<int>(std::nearbyint(kH - th - 1));
    struct Case {
        int alignment, x, y;
    };
    // The grid is numbered down the columns: alignment 6 has column (6 - 1) / 3 = 1 and row (6 -
    // 1) % 3 = 2, so centre and bottom. Numbers outside 1 to 9 print at (0, 0), one pixel left of
    // alignment 1.
    const Case cases[] = {
        {1, 1, 0},     {2, 1, middle},     {3, 1, bottom},     {4, centre, 0}, {5, centre, middle}, {6, centre, bottom},
        {7, right, 0}, {8, right, middle}, {9, right, bottom}, {0, 0, 0},      {10, 0, 0},          {-3, 0, 0},
    };
    for (const Case& c : cases) {
        const auto b = Captioned(L"TextEffect=1;TextAlignment=" + std::to_wstring(c.alignment));
        EXPECT_EQ(BoxOf(*b, kBlack), atOrigin.Shifted(c.x, c.y)) << "alignment " << c.alignment;
    }
    // And the centre really is the middle of the bar.
    const auto centred = Captioned(L"TextEffect=1;TextAlignment=5");
    const Box ink = BoxOf(*centred, kBlack);
    // left + right is twice the middle of the ink, so a difference of 6 lets that middle lie up to
    // 3 pixels from column 120.
    EXPECT_LE(std::abs((ink.left + ink.right) - kW), 6);
    EXPECT_LE(std::abs((ink.top + ink.bottom) - kH), 6);
}

TEST(ProgressBarCaption, EffectsAddCopiesInTheirColoursAndOffsets) {
    const auto plain = Captioned(L"TextEffect=1");
    if (!DrawsWithoutSmoothing(*plain)) SKIP_UNLESS_CI("the caption font is smoothed on this system");
    const Box text = BoxOf(*plain, kBlack);
    ASSERT_FALSE(text.Empty());
    EXPECT_TRUE(BoxOf(*plain, kRed).Empty());

    {  // raised: effect up-left, grey down-right, text on top
        const auto b = Captioned(L"TextEffect=2");
        EXPECT_EQ(BoxOf(*b, kBlack), text);
        // Just the sides that stick out past the black letters are compared. The text is printed
        // last and covers parts of the copies, so their other sides cannot be relied on.
        const Box red = BoxOf(*b, kRed), grey = BoxOf(*b, kGrey);
        EXPECT_EQ(red.left, text.left - 1);
        EXPECT_EQ(red.top, text.top - 1);
        EXPECT_EQ(grey.right, text.right + 1);
        EXPECT_EQ(grey.bottom, text.bottom + 1);
    }
    {  // sunken: effect down-right, grey one pixel left on the same rows
        const auto b = Captioned(L"TextEffect=3");
        EXPECT_EQ(BoxOf(*b, kBlack), text);
        const Box red = BoxOf(*b, kRed), grey = BoxOf(*b, kGrey);
        EXPECT_EQ(red.right, text.right + 1);
        EXPECT_EQ(red.bottom, text.bottom + 1);
        EXPECT_EQ(grey.left, text.left - 1);
        EXPECT_EQ(grey.top, text.top) << "not diagonal";
        EXPECT_EQ(grey.bottom, text.bottom);
    }
    {  // outline: four copies around
        const auto b = Captioned(L"TextEffect=4");
        EXPECT_EQ(BoxOf(*b, kBlack), text);
        EXPECT_EQ(BoxOf(*b, kRed), (Box{text.left - 1, text.top - 1, text.right + 1, text.bottom + 1}));
        EXPECT_TRUE(BoxOf(*b, kGrey).Empty());
    }
    {  // shadow: one copy down-right
        const auto b = Captioned(L"TextEffect=5");
        EXPECT_EQ(BoxOf(*b, kBlack), text);
        const Box red = BoxOf(*b, kRed);
        EXPECT_EQ(red.right, text.right + 1);
        EXPECT_EQ(red.bottom, text.bottom + 1);
        // The shadow's leftmost column may be partly or wholly covered by the text, so its visible
        // left and top are bounded, not fixed.
        EXPECT_GE(red.left, text.left + 1);
        EXPECT_GE(red.top, text.top + 1);
        EXPECT_TRUE(BoxOf(*b, kGrey).Empty());
    }
    for (int none : {0, 6, -1}) {  // no caption at all
        const auto b = Captioned(L"TextEffect=" + std::to_wstring(none));
        EXPECT_TRUE(BoxOf(*b, kBlack).Empty()) << none;
        EXPECT_TRUE(BoxOf(*b, kRed).Empty()) << none;
    }
}

TEST(ProgressBarCaption, DisabledCaptionUsesTheGreysOfBothColours) {
    const auto b = Captioned(L"TextEffect=5;TextForeColor=&HC80000&;Enabled=false");
    // The literals check the grey itself: blue 200 alone gives 200 / 3 = 66.7, so 67, and red 255
    // alone gives 85.
    const COLORREF main = Ref(GreyColour(0xC80000)), effect = Ref(GreyColour(0xFF));
    EXPECT_EQ(main, RGB(67, 67, 67));
    EXPECT_EQ(effect, RGB(85, 85, 85));
    EXPECT_FALSE(BoxOf(*b, main).Empty());
    EXPECT_FALSE(BoxOf(*b, effect).Empty());
    EXPECT_TRUE(BoxOf(*b, RGB(0, 0, 200)).Empty());
    EXPECT_TRUE(BoxOf(*b, kRed).Empty());
    // The fixed grey of the raised effect stays 128 when disabled.
    const auto raised = Captioned(L"TextEffect=2;Enabled=false");
    EXPECT_FALSE(BoxOf(*raised, kGrey).Empty());
}

TEST(ProgressBarCaption, TextStyleChoosesTheCaption) {
    // Compares whole bars pixel by pixel. Both sides draw with the same font, so smoothing does no
    // harm here and no skip is needed. With Orientations=0 a different Value shows in the caption
    // alone, as there is no fill.
    auto same = [](const std::wstring& a, const std::wstring& b) {
        const auto x = Captioned(a), y = Captioned(b);
        for (int yy = 0; yy < kH; ++yy)
            for (int xx = 0; xx < kW; ++xx)
                if (x->At(xx, yy) != y->At(xx, yy)) return false;
        return true;
    };
    EXPECT_TRUE(same(L"TextStyle=1;Value=33", L"TextStyle=3;Text=33"));
    const std::wstring percent = PercentageCaption(100.0 / 3, SystemDecimalSeparator());
    EXPECT_TRUE(same(L"TextStyle=2;Value=1;Max=3", L"TextStyle=3;Text=\"" + percent + L"\""));
    // The literal uses a full stop, so it is checked only where the system's separator is one.
    if (SystemDecimalSeparator() == L".") {
        EXPECT_EQ(percent, L"33.3333333333333%");
    }
    EXPECT_FALSE(same(L"TextStyle=1;Value=33", L"TextStyle=3;Text=34")) << "the comparison can fail";
    const auto none = Captioned(L"TextStyle=4");
    EXPECT_TRUE(BoxOf(*none, kBlack).Empty());
}

TEST(ProgressBarCaption, WideCaptionAtTheRightStartsLeftOfTheEdgeAndIsClipped) {
    const auto b = Captioned(L"TextEffect=1;TextAlignment=8;Text=HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");
    const controls::DrawingSurface& s = b->bar.Host().Surface();
    // Without a text wider than the bar this test would prove nothing. The right position SW - TW
    // - 3 is then negative, printing starts outside the surface, and the visible ink begins at
    // column 0, over the frame.
    ASSERT_GT(s.TextWidth(b->bar.Text()), kW);
    EXPECT_EQ(BoxOf(*b, kBlack).left, 0) << "ink from the very first column";
}
