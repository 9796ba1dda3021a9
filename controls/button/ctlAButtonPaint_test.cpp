// Painting of the push button: the colour helpers and roles, every look at
// known pixels in its states, the focus mark, the caption states and effects,
// the over colours of the custom scheme, two-state painting and when a paint
// is skipped.
#include "ButtonPaintTestSupport.h"
#include "ButtonPainter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace controls;
using namespace controls::button;
using namespace controls::button::testing;

namespace {

// Paints real buttons on a surface in memory and compares single pixels, colour counts and the
// bounds of a colour with values worked out by hand from the painter's arithmetic. A PaintedButton
// takes a size and a setup function; the test then reads its pixels, repaints it with Redraw or
// looks at its internals. Most tests run a table of cases with a new button for each, so one case
// cannot colour the next. Fixed palettes keep the expected numbers independent of the system's
// colours, except where the system scheme itself is tested.
constexpr COLORREF Grey(int v) { return RGB(v, v, v); }

// The fixed palette of ColorScheme 3, which the look tests paint with.
constexpr COLORREF kFace = Grey(192), kShadow = Grey(128), kLight = Grey(223), kHigh = Grey(255), kDark = Grey(0);

::testing::AssertionResult SameColour(COLORREF got, COLORREF expected) {
    // Prints both colours when they differ, which a plain comparison of two numbers would not show
    // in readable form.
    if (got == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << Describe(got) << ", expected " << Describe(expected);
}

}  // namespace

// ---------------------------------------------------------------- colour helpers

TEST(ButtonColours, ShiftColorAddsClampsHalvesAndScalesBlue) {
    // Expected values follow the order of ShiftColor: halve the amount, add it to each channel,
    // then clamp. In the scaled blue case 200 + 48 * 200 / 192 gives 250; with -10 on 240 the blue
    // step is -12.5, cut to -12, hence 228.
    struct Case {
        const char* what;
        COLORREF colour;
        int32_t amount;
        bool blue;
        bool soft;
        COLORREF expected;
    };
    const Case cases[] = {
        {"plain add", RGB(100, 110, 120), 31, false, false, RGB(131, 141, 151)},
        {"clamped at 255", RGB(250, 10, 228), 31, false, false, RGB(255, 41, 255)},
        {"clamped at 0", RGB(10, 200, 5), -25, false, false, RGB(0, 175, 0)},
        {"zero changes nothing", RGB(1, 2, 3), 0, true, false, RGB(1, 2, 3)},
        {"soft halves, truncating: -25 gives -12", RGB(100, 100, 100), -25, false, true, RGB(88, 88, 88)},
        {"soft halves 47 to 23", RGB(100, 100, 100), 47, false, true, RGB(123, 123, 123)},
        {"soft -1 becomes 0", RGB(100, 100, 100), -1, false, true, RGB(100, 100, 100)},
        {"blue step scaled by blue / 192", RGB(212, 208, 200), 48, true, false, RGB(255, 255, 250)},
        {"blue step truncates towards zero", RGB(240, 240, 240), -10, true, false, RGB(230, 230, 228)},
        {"blue 0 never moves", RGB(50, 50, 0), 40, true, false, RGB(90, 90, 0)},
        {"system-colour bits dropped", 0x80000000u | RGB(10, 20, 30), 1, false, false, RGB(11, 21, 31)},
    };
    PaintedButton p(60, 25);
    // All cases share one button, so the soft bevel is set anew each time, to false as well as to
    // true.
    for (const Case& c : cases) {
        p.button.SetSoftBevel(c.soft);
        EXPECT_TRUE(SameColour(p.button.ShiftColor(c.colour, c.amount, c.blue), c.expected)) << c.what;
    }
}

TEST(ButtonColours, MixWithWhiteMovesEachChannelTowardsWhite) {
    struct Case {
        COLORREF colour;
        int32_t amount;
        COLORREF expected;
    };
    // Covers both ends, black and white, and an amount of 0 that must change nothing. With 128 the
    // blue channel is 128 + 128 * 127 / 255, cut to 191.
    const Case cases[] = {
        {RGB(0, 0, 0), 176, Grey(176)},
        {RGB(255, 255, 255), 176, Grey(255)},
        {RGB(0, 0, 128), 176, RGB(176, 176, 215)},  // 176 + 128 * 79 / 255 = 215.65
        {RGB(0, 0, 128), 128, RGB(128, 128, 191)},
        {RGB(10, 100, 200), 0, RGB(10, 100, 200)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameColour(PaintButton::MixWithWhite(c.colour, c.amount), c.expected)) << Describe(c.colour);
}

// Colour values reach the colour roles translated: system colours read from
// the system, values that name no colour black.
TEST(ButtonColours, ColourValuesAreTranslatedSystemColoursReadAndBadValuesBlack) {
    struct Case {
        const char* what;
        uint32_t value;
        COLORREF expected;
    };
    // The last two values name no colour: one has the system-colour bit with an index that does
    // not exist, the other has other high bits set. Both must come out black rather than as some
    // leftover colour.
    const Case cases[] = {
        {"plain", RGB(1, 2, 3), RGB(1, 2, 3)},
        {"face", 0x80000000u | COLOR_BTNFACE, GetSysColor(COLOR_BTNFACE)},
        {"highlight", 0x80000000u | COLOR_HIGHLIGHT, GetSysColor(COLOR_HIGHLIGHT)},
        {"no such system colour", 0x800000FFu, 0},
        {"not a colour value", 0x7F000000u, 0},
    };
    for (const Case& c : cases) {
        // The mask colour serves as the probe because its role is the translated value itself in
        // every scheme, with no shade added.
        PaintedButton p(20, 10, [&](PaintButton& b) { b.SetMaskColor(c.value); });
        EXPECT_EQ(p.button.Internals().maskKeyColor(), c.expected) << c.what;
    }
}

// ---------------------------------------------------------------- colour roles

TEST(ButtonColours, RolesFollowTheScheme) {
    // The cases below fill this by position, so the order of the fields and of the values in each
    // case must stay in step.
    struct Roles {
        COLORREF face, text, textOver, shadow, light, highlight, darkShadow, selection, selectionLight;
    };
    auto sys = [](int i) { return static_cast<COLORREF>(GetSysColor(i)); };
    const COLORREF selection = sys(COLOR_HIGHLIGHT);
    // Worked out with the function under test, since the system's selection colour varies; the
    // fixed cases of MixWithWhite above check the arithmetic itself.
    const COLORREF selectionLight = PaintButton::MixWithWhite(selection, 176);
    const Roles system{sys(COLOR_BTNFACE),    sys(COLOR_BTNTEXT), sys(COLOR_BTNTEXT),
                       sys(COLOR_BTNSHADOW),  sys(COLOR_3DLIGHT), sys(COLOR_BTNHIGHLIGHT),
                       sys(COLOR_3DDKSHADOW), selection,          selectionLight};
    struct Case {
        const char* what;
        int32_t scheme;
        bool soft;
        Roles expected;
    };
    // The custom values are the face (100, 150, 200) plus -64, 31, 47, -192 and -128, clamped. A
    // soft bevel halves these to -32, 15, 23, -96 and -64, so the dark shadow becomes (4, 54, 104)
    // instead of (0, 0, 8). The container case starts from white: 255 - 64 is 191 and 255 - 192 is
    // 63.
    const Case cases[] = {
        {"system", SystemColors, false, system},
        {"unknown scheme counts as system", 7, false, system},
        {"custom: edges derived from BackColor",
         CustomColors,
         false,
         {RGB(100, 150, 200), RGB(1, 2, 3), RGB(4, 5, 6), RGB(36, 86, 136), RGB(131, 181, 231), RGB(147, 197, 247),
          RGB(0, 0, 8), RGB(0, 22, 72), RGB(100, 150, 200)}},
        {"custom with a soft bevel: every shade halved",
         CustomColors,
         true,
         {RGB(100, 150, 200), RGB(1, 2, 3), RGB(4, 5, 6), RGB(68, 118, 168), RGB(115, 165, 215), RGB(123, 173, 223),
          RGB(4, 54, 104), RGB(36, 86, 136), RGB(100, 150, 200)}},
        {"classic palette",
         ClassicPalette,
         false,
         {kFace, kDark, kDark, kShadow, kLight, kHigh, kDark, RGB(0, 0, 128), RGB(173, 173, 209)}},
        // A window's DC starts with a white background and black text.
        {"container colours",
         ContainerColors,
         false,
         {Grey(255), Grey(0), Grey(0), Grey(191), Grey(255), Grey(255), Grey(63), selection, selectionLight}},
    };
    for (const Case& c : cases) {
        // The three custom colours are set in every case, also where the scheme must ignore them,
        // so a role wrongly taken from them would show up as a mismatch.
        PaintedButton p(60, 25, [&](PaintButton& b) {
            b.SetBackColor(RGB(100, 150, 200));
            b.SetForeColor(RGB(1, 2, 3));
            b.SetForeOver(RGB(4, 5, 6));
            b.SetSoftBevel(c.soft);
            b.SetColorScheme(c.scheme);
        });
        const PaintButton& b = p.button;
        // Names the scheme in each failure message below, which by itself says only which role is
        // wrong.
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(SameColour(b.Internals().faceColor(), c.expected.face)) << "face";
        EXPECT_TRUE(SameColour(b.Internals().textColor(), c.expected.text)) << "text";
        EXPECT_TRUE(SameColour(b.Internals().textOverColor(), c.expected.textOver)) << "textOver";
        EXPECT_TRUE(SameColour(b.Internals().shadowColor(), c.expected.shadow)) << "shadow";
        EXPECT_TRUE(SameColour(b.Internals().lightColor(), c.expected.light)) << "light";
        EXPECT_TRUE(SameColour(b.Internals().highlightColor(), c.expected.highlight)) << "highlight";
        EXPECT_TRUE(SameColour(b.Internals().darkShadowColor(), c.expected.darkShadow)) << "darkShadow";
        EXPECT_TRUE(SameColour(b.Internals().selectionColor(), c.expected.selection)) << "selection";
        EXPECT_TRUE(SameColour(b.Internals().selectionLightColor(), c.expected.selectionLight)) << "selectionLight";
    }
}

// A face of (212, 208, 200) plus 48 clamps red and green to 255 in both cases. Blue tells them
// apart: 200 + 48 is 248, while the scaled step of 48 * 200 / 192 is 50 and gives 250.
TEST(ButtonColours, LightFaceScalesBlueOnlyForTheRoundedGradientAndMaskKeyIsTranslated) {
    struct Case {
        int32_t look;
        COLORREF expected;
    };
    for (const Case c : {Case{RoundedGradient, RGB(255, 255, 250)}, Case{Classic, RGB(255, 255, 248)}}) {
        PaintedButton p(60, 25, [&](PaintButton& b) {
            b.SetButtonType(c.look);
            b.SetBackColor(RGB(212, 208, 200));
            b.SetMaskColor(0x80000000u | COLOR_WINDOW);
            b.SetColorScheme(CustomColors);
        });
        EXPECT_TRUE(SameColour(p.button.Internals().lightFaceColor(), c.expected)) << "look " << c.look;
        EXPECT_EQ(p.button.Internals().maskKeyColor(), GetSysColor(COLOR_WINDOW));
    }
}

// ---------------------------------------------------------------- looks

namespace {

// A point to read and the colour it must have, counted from the top left of the button.
struct At {
    int x, y;
    COLORREF colour;
};

// One look in one state. The width is 60 for all of them, so only the height is kept here, and the
// pixels are a sample chosen where the look's edges and fills lie, not a full picture.
struct LookCase {
    const char* what;
    int32_t look;
    Paint how;
    int height;
    std::vector<At> pixels;
};

// Classic palette: face 192, shadow 128, light 223, highlight 255, dark shadow 0.
// The look-3 colours derive from lightFace (240, 240, 240) with the blue step
// scaled; look 3 is 25 rows high so that its gradient darkens one step a row,
// look 14 is 29 rows high so that its gradient darkens two steps a row.
const COLORREF kL3Frame = RGB(0, 60, 115), kL3Corner = RGB(16, 77, 123);
// Columns 0 and 59 are the outer edges, 1 and 58 the next ring, 2 and 57 the third; rows 0 and 24
// are the outer ones at height 25. Most points lie halfway along a side, clear of the corners. For
// example, look 4 pressed has a fill of 128 - 16 = 112 and top rings of 64 and 96. Look 14 gives
// 255 - 20 = 235 on row 10. When a shade in the painter changes, its numbers here change with it.
const LookCase kLooks[] = {
    {"1 up: raised double bevel inside a dark frame",
     FramedBevel,
     Paint::Up,
     25,
     {{0, 12, kDark},
      {59, 12, kDark},
      {30, 0, kDark},
      {30, 24, kDark},
      {1, 12, kHigh},
      {30, 1, kHigh},
      {58, 12, kShadow},
      {30, 23, kShadow},
      {1, 23, kShadow},
      {2, 12, kHigh},
      {30, 2, kHigh},
      {57, 12, kShadow},
      {30, 22, kShadow},
      {30, 12, kFace}}},
    {"1 down: the bevel turned",
     FramedBevel,
     Paint::Down,
     25,
     {{0, 12, kDark},
      {1, 12, kShadow},
      {30, 1, kShadow},
      {58, 12, kHigh},
      {30, 23, kHigh},
      {2, 12, kShadow},
      {57, 12, kHigh}}},
    {"1 disabled", FramedBevel, Paint::Disabled, 25, {{0, 12, kDark}, {1, 12, kHigh}, {58, 12, kShadow}}},
    {"2 up",
     Classic,
     Paint::Up,
     25,
     {{0, 12, kHigh},
      {30, 0, kHigh},
      {59, 12, kDark},
      {30, 24, kDark},
      {1, 12, kLight},
      {30, 1, kLight},
      {58, 12, kShadow},
      {30, 23, kShadow},
      {2, 12, kFace}}},
    {"2 up as default: bevel moved in, dark frame",
     Classic,
     Paint::DefaultUp,
     25,
     {{0, 12, kDark},
      {1, 12, kHigh},
      {2, 12, kLight},
      {58, 12, kDark},
      {57, 12, kShadow},
      {59, 12, kDark},
      {30, 24, kDark},
      {30, 23, kDark},
      {30, 22, kShadow}}},
    {"2 down", Classic, Paint::Down, 25, {{0, 12, kDark}, {59, 12, kHigh}, {1, 12, kShadow}, {58, 12, kLight}}},
    {"2 down as default: two flat frames",
     Classic,
     Paint::DefaultDown,
     25,
     {{0, 12, kDark}, {1, 12, kShadow}, {58, 12, kShadow}, {30, 1, kShadow}, {2, 12, kFace}}},
    {"2 disabled", Classic, Paint::Disabled, 25, {{0, 12, kHigh}, {59, 12, kDark}, {1, 12, kLight}}},
    {"3 up: gradient rows and plain edges",
     RoundedGradient,
     Paint::Up,
     25,
     {{0, 12, kL3Frame},
      {30, 0, kL3Frame},
      {1, 1, kL3Corner},
      {58, 23, kL3Corner},
      {5, 10, RGB(230, 230, 228)},
      {5, 20, RGB(220, 220, 215)},
      {30, 23, RGB(192, 192, 180)},
      {58, 12, RGB(204, 204, 195)},
      {1, 12, RGB(235, 235, 234)}}},
    {"3 over: orange rim",
     RoundedGradient,
     Paint::Over,
     25,
     {{1, 12, RGB(255, 178, 49)},
      {30, 23, RGB(231, 150, 0)},
      {30, 1, RGB(255, 243, 206)},
      {2, 12, RGB(255, 203, 107)},
      {5, 10, RGB(230, 230, 228)}}},
    {"3 focused: blue rim",
     RoundedGradient,
     Paint::Focused,
     25,
     {{1, 12, RGB(140, 174, 231)}, {30, 23, RGB(107, 130, 239)}, {57, 12, RGB(181, 209, 240)}}},
    {"3 as default: blue rim", RoundedGradient, Paint::DefaultUp, 25, {{1, 12, RGB(140, 174, 231)}}},
    {"3 down: darker rows from the bottom",
     RoundedGradient,
     Paint::Down,
     25,
     {{0, 12, kL3Frame},
      {1, 1, kL3Corner},
      {5, 5, RGB(188, 188, 180)},
      {30, 23, RGB(224, 224, 216)},
      {58, 12, RGB(213, 213, 205)},
      {57, 12, RGB(240, 240, 240)},
      {1, 12, RGB(176, 176, 167)},
      {2, 12, RGB(186, 186, 178)}}},
    {"3 disabled",
     RoundedGradient,
     Paint::Disabled,
     25,
     {{30, 12, RGB(216, 216, 210)}, {0, 12, RGB(156, 156, 135)}, {1, 1, RGB(168, 168, 150)}}},
    {"4 up: light face, embossed lines",
     RoundedRaised,
     Paint::Up,
     25,
     {{30, 10, kLight},
      {0, 12, kDark},
      {1, 23, kDark},
      {58, 1, kDark},
      {30, 2, kHigh},
      {2, 10, kHigh},
      {3, 3, kHigh},
      {57, 10, kFace},
      {30, 22, kFace},
      {58, 10, kShadow},
      {30, 23, kShadow}}},
    {"4 down",
     RoundedRaised,
     Paint::Down,
     25,
     {{30, 1, Grey(64)},
      {30, 2, Grey(96)},
      {30, 10, Grey(112)},
      {57, 10, kShadow},
      {58, 10, Grey(112)},
      {30, 23, Grey(112)},
      {0, 12, kDark}}},
    {"4 disabled", RoundedRaised, Paint::Disabled, 25, {{30, 10, kLight}, {30, 2, kHigh}, {58, 10, kShadow}}},
    {"5 up: thin frame, two corners cut",
     ThinFrame,
     Paint::Up,
     25,
     {{0, 10, Grey(102)},
      {1, 10, kHigh},
      {58, 10, Grey(102)},
      {59, 10, kHigh},
      {30, 5, Grey(204)},
      {1, 23, Grey(154)},
      {58, 1, Grey(154)}}},
    {"5 down",
     ThinFrame,
     Paint::Down,
     25,
     {{30, 5, Grey(144)}, {0, 10, Grey(102)}, {59, 10, kHigh}, {30, 24, kHigh}, {58, 10, Grey(102)}}},
    {"5 disabled", ThinFrame, Paint::Disabled, 25, {{0, 10, kShadow}, {59, 10, kShadow}, {30, 5, kFace}}},
    {"6 up: lightened light and shadow",
     SoftRaised,
     Paint::Up,
     25,
     {{0, 12, Grey(231)}, {1, 12, Grey(231)}, {59, 12, kShadow}, {58, 12, kShadow}}},
    {"6 down",
     SoftRaised,
     Paint::Down,
     25,
     {{0, 12, kShadow}, {1, 12, kShadow}, {59, 12, Grey(231)}, {58, 12, Grey(231)}}},
    {"6 disabled", SoftRaised, Paint::Disabled, 25, {{0, 12, Grey(231)}, {59, 12, kShadow}}},
    {"7 up: one-line edge", ThinRaised, Paint::Up, 25, {{0, 12, kHigh}, {59, 12, kShadow}, {1, 12, kFace}}},
    {"7 down", ThinRaised, Paint::Down, 25, {{0, 12, kShadow}, {59, 12, kHigh}}},
    {"7 disabled", ThinRaised, Paint::Disabled, 25, {{0, 12, kHigh}, {59, 12, kShadow}}},
    {"8 up: flat", HotTrack, Paint::Up, 25, {{0, 12, kFace}, {59, 12, kFace}}},
    {"8 over: raised edge", HotTrack, Paint::Over, 25, {{0, 12, kHigh}, {59, 12, kShadow}}},
    {"8 down", HotTrack, Paint::Down, 25, {{0, 12, kShadow}, {59, 12, kHigh}}},
    {"8 disabled", HotTrack, Paint::Disabled, 25, {{0, 12, kFace}, {59, 12, kFace}}},
    {"9 up: flat without a gradient", FlatSelect, Paint::Up, 25, {{0, 12, kFace}, {30, 12, kFace}}},
    {"9 over: selection fill and frame",
     FlatSelect,
     Paint::Over,
     25,
     {{0, 12, RGB(0, 0, 128)}, {30, 12, RGB(173, 173, 209)}}},
    {"9 down", FlatSelect, Paint::Down, 25, {{0, 12, RGB(0, 0, 128)}, {30, 12, kFace}}},
    {"9 down over: selection mixed with white",
     FlatSelect,
     Paint::DownOver,
     25,
     {{0, 12, RGB(0, 0, 128)}, {30, 12, RGB(128, 128, 191)}}},
    {"9 disabled", FlatSelect, Paint::Disabled, 25, {{0, 12, kFace}}},
    {"10: face only", 10, Paint::Down, 25, {{0, 12, kFace}, {59, 24, kFace}}},
    {"12 up: flat", HotClassic, Paint::Up, 25, {{0, 12, kFace}, {1, 12, kFace}}},
    {"12 over: the full bevel",
     HotClassic,
     Paint::Over,
     25,
     {{0, 12, kHigh}, {59, 12, kDark}, {1, 12, kLight}, {58, 12, kShadow}}},
    {"12 down", HotClassic, Paint::Down, 25, {{0, 12, kDark}, {59, 12, kHigh}, {1, 12, kShadow}, {58, 12, kLight}}},
    {"12 disabled", HotClassic, Paint::Disabled, 25, {{0, 12, kFace}}},
    {"14 up: rows darkening from highlight, frames, bands",
     GradientFramed,
     Paint::Up,
     29,
     {{30, 10, Grey(235)},
      {30, 20, Grey(215)},
      {4, 10, Grey(235)},
      {0, 10, Grey(78)},
      {1, 10, Grey(183)},
      {2, 10, kHigh},
      {3, 10, kHigh},
      {30, 2, kHigh},
      {30, 3, kHigh}}},
    {"14 over: light fill", GradientFramed, Paint::Over, 29, {{30, 10, kLight}, {0, 10, Grey(78)}}},
    {"14 down",
     GradientFramed,
     Paint::Down,
     29,
     {{30, 10, Grey(183)}, {0, 10, Grey(80)}, {58, 10, kHigh}, {30, 27, kHigh}}},
    {"14 disabled", GradientFramed, Paint::Disabled, 29, {{30, 10, Grey(235)}, {0, 10, Grey(78)}, {2, 10, kHigh}}},
};

}  // namespace

// Runs the whole table with the classic palette, whose fixed greys make every expected value a
// constant. To cover a new look or state, add a row to the table; the loop needs no change.
TEST(ButtonLooks, EveryLookPaintsItsEdgesInEachState) {
    for (const LookCase& c : kLooks) {
        PaintedButton p(60, c.height, [&](PaintButton& b) {
            b.SetColorScheme(ClassicPalette);
            b.SetButtonType(c.look);
            PaintIn(b, c.how);
        });
        // Stops the test if the button could not be created, because the pixels read afterwards
        // would mean nothing.
        ASSERT_TRUE(p.created);
        SCOPED_TRACE(std::string("look ") + c.what);
        for (const At& at : c.pixels)
            EXPECT_TRUE(SameColour(p.At(at.x, at.y), at.colour)) << "at (" << at.x << "," << at.y << ")";
    }
}

// The oval is checked by counting pixels of the outline colour, since a curve has no straight side
// at a known column. The centre shows the fill and the corner shows what lies outside the ellipse.
TEST(ButtonLooks, OvalDrawsItsOutlineOnlyWhereTheLookAsksForIt) {
    struct Case {
        Paint how;
        COLORREF centre;
        COLORREF outline;
        bool outlined;
    };
    // Up, the outline is drawn in the face colour, so no shadow pixel may appear. Down, the fill
    // is 192 - 32 = 160 inside a dark outline. Disabled draws no ellipse at all, so no dark pixel
    // may appear either.
    const Case cases[] = {
        {Paint::Up, kFace, kShadow, false},
        {Paint::Over, kFace, kShadow, true},
        {Paint::Down, Grey(160), kDark, true},
        {Paint::Disabled, kFace, kDark, false},  // the elliptic window alone shapes it
    };
    for (const Case& c : cases) {
        PaintedButton p(60, 25, [&](PaintButton& b) {
            b.SetColorScheme(ClassicPalette);
            b.SetButtonType(Oval);
            PaintIn(b, c.how);
        });
        SCOPED_TRACE(static_cast<int>(c.how));
        EXPECT_TRUE(SameColour(p.At(30, 12), c.centre));
        EXPECT_EQ(p.CountOf(c.outline) > 0, c.outlined);
        // Paint floods the whole rectangle with the face, and the ellipse does not reach its
        // corners.
        EXPECT_TRUE(SameColour(p.At(0, 0), kFace)) << "outside the ellipse";
    }
}

// Finds the mark by comparison: the top row of the focus rectangle is read without focus and again
// after a paint with it. Only the focus flag changes in between, so a difference in that row is
// the mark.
TEST(ButtonLooks, FocusMarkShowsWhereTheLookAndSettingsAskForIt) {
    struct Case {
        const char* what;
        int32_t look;
        bool asDefault;
        bool showFocusRect;
        bool enabled;
        bool marked;
    };
    // The cases vary one setting at a time around a look that shows the mark. Look 10 is in the
    // list because it draws the mark although it has no edges or caption, and the oval because it
    // uses an ellipse instead of a rectangle.
    const Case cases[] = {
        {"framed bevel", FramedBevel, false, true, true, true},
        {"framed bevel, ShowFocusRect off", FramedBevel, false, false, true, false},
        {"framed bevel disabled", FramedBevel, false, true, false, false},
        // The host shows a focused push button as default; painted with the
        // focus flag alone, look 2 keeps its plain bevel.
        {"classic not shown as default", Classic, false, true, true, false},
        {"classic shown as default", Classic, true, true, true, true},
        {"hot classic", HotClassic, false, true, true, true},
        {"gradient framed", GradientFramed, false, true, true, true},
        {"rounded raised: dotted rectangle", RoundedRaised, false, true, true, true},
        {"rounded raised, ShowFocusRect off", RoundedRaised, false, false, true, false},
        {"face only (10): dotted rectangle", 10, false, true, true, true},
        {"oval: dotted ellipse", Oval, false, true, true, true},
        {"oval, ShowFocusRect off", Oval, false, false, true, false},
    };
    for (const Case& c : cases) {
        PaintedButton p(60, 25, [&](PaintButton& b) {
            b.SetColorScheme(ClassicPalette);
            b.SetButtonType(c.look);
            b.SetShowFocusRect(c.showFocusRect);
            b.SetEnabled(c.enabled);
            // Set before the first reading, so that the default frame is in both pictures and does
            // not count as a change.
            if (c.asDefault) PaintIn(b, Paint::DefaultUp);
        });
        PaintButton& b = p.button;
        const RECT focus = b.Internals().focusRect();
        std::vector<COLORREF> before;
        // Keeps the row as it was; the index into it below is counted from the left of the
        // rectangle, not from column 0.
        for (int x = focus.left; x < focus.right; ++x) before.push_back(p.At(x, focus.top));
        ButtonStaging::SetFocused(b, true);
        // Forced, because state and caption are the same as before and the paint would otherwise
        // be skipped.
        b.Redraw(kStateUp, true);
        int changed = 0;
        for (int x = focus.left; x < focus.right; ++x) changed += p.At(x, focus.top) != before[x - focus.left];
        // One changed pixel is enough: the mark is dotted, so part of the row keeps its colour
        // even when the mark is there.
        EXPECT_EQ(changed > 0, c.marked) << c.what;
    }
}

// Look 5 draws this frame when up and when pressed, so both are painted. The caption is not empty,
// which gives the frame something to surround.
TEST(ButtonLooks, ThinFrameMarksTheFocusWithAFrameRoundTheCaption) {
    for (Paint how : {Paint::Focused, Paint::Down}) {
        PaintedButton p(80, 30, [&](PaintButton& b) {
            b.SetColorScheme(ClassicPalette);
            b.SetButtonType(ThinFrame);
            b.SetCaption(L"OK");
            ButtonStaging::SetFocused(b, true);
            PaintIn(b, how);
        });
        const RECT& r = p.button.Internals().captionRect();
        const COLORREF frame = RGB(153, 153, 204);
        // The frame starts two pixels left of the caption and one above it. It is four wider than
        // the caption, which puts its right side at left + width + 1.
        EXPECT_TRUE(SameColour(p.At(r.left - 2, r.top), frame));
        EXPECT_TRUE(SameColour(p.At(r.left + p.button.Internals().captionWidth() + 1, r.top), frame));
        EXPECT_TRUE(SameColour(p.At(r.left, r.top - 1), frame));
    }
}

// ---------------------------------------------------------------- captions

namespace {

// Custom colours chosen so that every caption colour differs.
void CaptionColours(PaintButton& b) {
    b.SetButtonType(HotTrack);  // flat face, nothing drawn near the caption
    // A grey face leaves the coloured pixels to the caption alone, so the bounds of a text colour
    // are the bounds of the text.
    b.SetBackColor(Grey(100));
    b.SetForeColor(RGB(10, 20, 30));
    b.SetForeOver(RGB(200, 0, 0));
    b.SetColorScheme(CustomColors);
    // Tests may change the look or effect after calling this; the colours then still follow from
    // the same face.
    b.SetCaption(L"HI");
}

// Face (100,100,100): shadow 36, highlight 147, light 131, lightFace 148.
const COLORREF kText = RGB(10, 20, 30), kTextOver = RGB(200, 0, 0);

// One copy of the caption text: its colour and how far it lies from the normal caption. Most
// states draw one or two such copies.
struct Copy {
    COLORREF colour;
    int dx, dy;
    bool whole;  // drawn last: its every pixel shows; otherwise only its far edges are sure to show
};

}  // namespace

// The place of a caption is measured as the bounds of its colour and compared with the normal
// caption on a reference button of the same size. That way the test needs no knowledge of the font
// or of the layout.
TEST(ButtonCaption, EachCaptionStateDrawsItsColoursAtItsOffsets) {
    struct Case {
        CaptionState state;
        std::vector<Copy> copies;
    };
    using enum CaptionState;
    // The tinted colour comes from the light face of 148: 148 - 104 is 44, and blue loses 104 *
    // 148 / 192, cut to 80, leaving 68. For PressedLight the shadow of 36 less 50 stops at 0.
    // DisabledLight lists only its light copy, since the copy on top has the colour of the face
    // and cannot be told from the background.
    const Case cases[] = {
        {Normal, {{kText, 0, 0, true}}},
        {Over, {{kTextOver, 0, 0, true}}},
        {Pressed, {{kTextOver, 1, 1, true}}},
        {DisabledEmbossed, {{Grey(147), 1, 1, false}, {Grey(36), 0, 0, true}}},
        {DisabledFlat, {{Grey(36), 0, 0, true}}},
        {DisabledTinted, {{RGB(44, 44, 68), 0, 0, true}}},
        {DisabledLight, {{Grey(147), 1, 1, false}}},
        {PressedLight, {{Grey(0), 1, 1, false}, {Grey(147), 0, 0, true}}},
    };
    PaintedButton reference(80, 30, CaptionColours);
    const RECT base = reference.BoundsOf(kText);
    // Without this, an empty caption would give empty bounds, and the comparisons below would say
    // nothing about where text is drawn.
    ASSERT_GT(base.right, base.left) << "no caption drawn in the normal state";
    for (const Case& c : cases) {
        PaintedButton p(80, 30, CaptionColours);
        p.button.Redraw(kStateUp, true);
        ButtonPainter::PaintCaption(p.button, c.state);  // over the normal caption: look only at the new colours
        for (const Copy& copy : c.copies) {
            const RECT got = p.BoundsOf(copy.colour);
            SCOPED_TRACE("state " + std::to_string(static_cast<int>(c.state)) + " colour " + Describe(copy.colour) +
                         " at " + Describe(got));
            // The right and bottom edges are checked for every copy: one drawn first and shifted
            // down and right still sticks out there from under the one on top.
            EXPECT_EQ(got.right, base.right + copy.dx);
            EXPECT_EQ(got.bottom, base.bottom + copy.dy);
            if (copy.whole) {
                // Near edges can be hidden by the text drawn later, so they are compared only for
                // the copy that ends up on top.
                EXPECT_EQ(got.left, base.left + copy.dx);
                EXPECT_EQ(got.top, base.top + copy.dy);
            }
        }
    }
}

TEST(ButtonCaption, SpecialEffectDrawsShadedCopiesAroundTheCaption) {
    // The effect starts from the face of 100 in this look, so its copies are 100 - 40 and 100 +
    // 40. Neither grey is used elsewhere in the picture, which lets the colours be counted.
    const COLORREF darker = Grey(60), lighter = Grey(140);
    struct Case {
        int32_t effect;
        std::vector<Copy> copies;
        std::vector<COLORREF> absent;
    };
    // Values of zero and below mean no effect, and the unknown value 9 must behave like the
    // shadow: one dark copy down and right, no light one.
    const Case cases[] = {
        {EffectNone, {}, {darker, lighter}},
        {-1, {}, {darker, lighter}},
        {EffectRaised, {{darker, 1, 1, false}, {lighter, -1, -1, false}}, {}},
        {EffectSunken, {{lighter, 1, 1, false}, {darker, -1, -1, false}}, {}},
        {EffectShadow, {{darker, 1, 1, false}}, {lighter}},
        {9, {{darker, 1, 1, false}}, {lighter}},
    };
    PaintedButton reference(80, 30, CaptionColours);
    const RECT base = reference.BoundsOf(kText);
    for (const Case& c : cases) {
        PaintedButton p(80, 30, [&](PaintButton& b) {
            CaptionColours(b);
            b.SetSpecialEffect(c.effect);
        });
        SCOPED_TRACE("effect " + std::to_string(c.effect));
        const RECT text = p.BoundsOf(kText);
        // The caption itself must stay where it is without an effect; only the copies are shifted.
        EXPECT_EQ(text.left, base.left);
        EXPECT_EQ(text.top, base.top);
        for (const Copy& copy : c.copies) {
            const RECT got = p.BoundsOf(copy.colour);
            // A copy down and right shows at the far edges, one up and left at the near ones.
            if (copy.dx > 0) {
                EXPECT_EQ(got.right, base.right + 1) << Describe(copy.colour);
                EXPECT_EQ(got.bottom, base.bottom + 1) << Describe(copy.colour);
            } else {
                EXPECT_EQ(got.left, base.left - 1) << Describe(copy.colour);
                EXPECT_EQ(got.top, base.top - 1) << Describe(copy.colour);
            }
        }
        // Checks the other direction too, that no copy in a colour foreign to the effect was drawn
        // anywhere.
        for (COLORREF colour : c.absent) EXPECT_EQ(p.CountOf(colour), 0) << Describe(colour);
    }
}

// Traces the effect base passed by look 4: the shadow of 128 less 16 is the pressed fill of 112,
// and the shadow copy is 40 darker, 72. Taken from the light face of 240 instead, the copy would
// be 200 and the count of 72 would be zero.
TEST(ButtonCaption, RoundedRaisedPressedDrawsLightTextOverAnEffectOfThePressedFill) {
    PaintedButton p(80, 30, [](PaintButton& b) {
        b.SetColorScheme(ClassicPalette);
        b.SetButtonType(RoundedRaised);
        b.SetCaption(L"HI");
        b.SetSpecialEffect(EffectShadow);
        b.Redraw(kStateDown, true);
    });
    EXPECT_GT(p.CountOf(kLight), 0) << "caption in the light colour";
    EXPECT_GT(p.CountOf(Grey(72)), 0) << "shadow copy: (shadow - 16) - 40";
    EXPECT_TRUE(SameColour(p.button.Internals().lightFaceColor(), Grey(240))) << "lightFace put back after the caption";
}

TEST(ButtonCaption, NoLookTenCaptionAndThinFramePressedCaptionStaysInPlace) {
    PaintedButton none(80, 30, [](PaintButton& b) {
        b.SetColorScheme(ClassicPalette);
        b.SetButtonType(10);
        b.SetCaption(L"HI");
    });
    // Counts all 2400 pixels, so a single stray pixel of caption or edge would fail the test
    // although a caption is set.
    EXPECT_EQ(none.CountOf(kFace), 80 * 30) << "look 10 paints the face alone";

    PaintedButton up(80, 30, [](PaintButton& b) {
        CaptionColours(b);
        b.SetButtonType(ThinFrame);
    });
    PaintedButton down(80, 30, [](PaintButton& b) {
        CaptionColours(b);
        b.SetButtonType(ThinFrame);
        b.SetSpecialEffect(EffectRaised);
        b.Redraw(kStateDown, true);
    });
    // The two captions differ in colour, so each is found by its own: the text colour when up, the
    // over colour when pressed. Equal left and top edges show that the text did not move.
    const RECT upText = up.BoundsOf(kText), downText = down.BoundsOf(kTextOver);
    EXPECT_EQ(downText.left, upText.left);
    EXPECT_EQ(downText.top, upText.top);
    // A raised effect on this face would have left a copy of 100 - 40 = 60.
    EXPECT_EQ(down.CountOf(Grey(60)), 0) << "no effect when pressed";
    // The up paint before it stored Normal. The pressed caption is drawn without reporting a
    // state, so that value must survive.
    EXPECT_EQ(down.button.Internals().lastCaptionState(), CaptionState::Normal)
        << "the caption state is left as it was";
}

// Bold is recognised by the number of text pixels, since both buttons have the same caption,
// colours and size. The checks after it make sure that the bold face was used for the drawing
// alone.
TEST(ButtonCaption, GradientFramedShownAsDefaultDrawsABoldCaptionAndPutsTheWeightBack) {
    PaintedButton plain(80, 30, [](PaintButton& b) {
        CaptionColours(b);
        b.SetButtonType(GradientFramed);
    });
    PaintedButton asDefault(80, 30, [](PaintButton& b) {
        CaptionColours(b);
        b.SetButtonType(GradientFramed);
        PaintIn(b, Paint::DefaultUp);
    });
    EXPECT_GT(asDefault.CountOf(kText), plain.CountOf(kText)) << "bold strokes are wider";
    EXPECT_FALSE(asDefault.button.FontBold());
    EXPECT_TRUE(asDefault.button.Internals().refreshAllowed());
    // The wider bold layout must not reach the stored caption size, which would misplace the
    // caption in the next normal paint.
    EXPECT_EQ(asDefault.button.Internals().captionWidth(), plain.button.Internals().captionWidth())
        << "layout for the normal weight again";
}

// ---------------------------------------------------------------- the paint procedure

TEST(ButtonRedraw, CustomSchemeUnderThePointerPaintsFromBackOverAndKeepsBackColor) {
    // Back colour and over colour differ in every channel, so each pixel tells which of them it
    // was derived from.
    PaintedButton p(60, 25, [](PaintButton& b) {
        b.SetButtonType(FramedBevel);
        b.SetBackColor(Grey(100));
        b.SetBackOver(RGB(200, 160, 120));
        b.SetColorScheme(CustomColors);
        ButtonStaging::SetPointerOver(b, true);
        b.Redraw(kStateUp, true);
    });
    EXPECT_TRUE(SameColour(p.At(30, 12), RGB(200, 160, 120))) << "face";
    // From (200, 160, 120) less 192 only red stays above 0, giving (8, 0, 0). The highlight adds
    // 47 to each channel without reaching 255.
    EXPECT_TRUE(SameColour(p.At(0, 12), RGB(8, 0, 0))) << "dark frame from BackOver - 192";
    EXPECT_TRUE(SameColour(p.At(1, 12), RGB(247, 207, 167))) << "highlight from BackOver + 47";
    EXPECT_EQ(p.button.BackColor(), Grey(100));
    // The over colours exist only in the set of roles made for the paint, so the stored face must
    // still be the back colour.
    EXPECT_TRUE(SameColour(p.button.Internals().faceColor(), Grey(100))) << "roles derived from BackColor again";
}

// The left edge of the bevel at (1, 12) serves as the indicator: highlight when the button is up,
// shadow when it is down.
TEST(ButtonRedraw, TwoStateButtonWithValuePaintsDownOnEveryPaint) {
    PaintedButton p(60, 25, [](PaintButton& b) {
        b.SetColorScheme(ClassicPalette);
        b.SetButtonType(FramedBevel);
        b.Setvalue(true);
    });
    EXPECT_TRUE(SameColour(p.At(1, 12), kHigh)) << "value alone paints nothing down";
    // No Redraw call is needed here: turning the behaviour on must itself bring the button to the
    // down picture.
    p.button.SetCheckBoxBehaviour(true);
    EXPECT_TRUE(SameColour(p.At(1, 12), kShadow)) << "down";
    ButtonStaging::SetFocused(p.button, true);
    // Asks for the up state on purpose. Redraw has to replace it with down as long as the value is
    // set, and store down as the last state.
    p.button.Redraw(kStateUp, true);  // as a focus change does
    EXPECT_TRUE(SameColour(p.At(1, 12), kShadow)) << "still down";
    EXPECT_EQ(p.button.Internals().lastState(), kStateDown);
}

namespace {

// What a paint must leave as it found it: every stored property (the font
// with its exact weight among them), the colour roles and the caption's place.
struct Unpainted {
    std::vector<PropertyBag::Entry> stored;
    std::vector<COLORREF> roles;
    RECT caption;
    // Rectangles have no comparison operator of their own, hence EqualRect.
    friend bool operator==(const Unpainted& a, const Unpainted& b) {
        return a.stored == b.stored && a.roles == b.roles && EqualRect(&a.caption, &b.caption);
    }
};

// Collects the stored properties by saving them as the host would, so a property added to that
// saving is covered here without a change to this test.
Unpainted UnpaintedState(PaintButton& b) {
    PropertyBag bag;
    b.Host().SaveProperties(bag);
    // Every role is listed one by one; a new colour role has to be added below to be covered.
    const ButtonInternals in = b.Internals();
    return {
        bag.Entries(),
        {in.faceColor(), in.textColor(), in.textOverColor(), in.shadowColor(), in.lightColor(), in.highlightColor(),
         in.darkShadowColor(), in.selectionColor(), in.selectionLightColor(), in.maskKeyColor(), in.lightFaceColor()},
        in.captionRect()};
}

// Returns a copy, because the next paint writes to the same surface and a pointer to it would
// always compare equal. Each pixel is one 32-bit value and the rows follow one another without
// gaps.
std::vector<uint32_t> Pixels(const PaintedButton& p) {
    const uint32_t* bits = p.button.Host().Surface().Bits();
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(p.Width()) * p.Height());
}

}  // namespace

// A paint draws from the state and changes none of it: the same paint twice,
// or after a paint of the other state, gives the same pixels. The font has an
// explicit weight below bold, which a bold switch by way of the font
// properties would lose; the custom scheme has an over colour of its own.
TEST(ButtonRedraw, PaintingLeavesTheStateAsItWasAndRepeatsItsPixels) {
    enum class Setting { Plain, Over, Focused, Default, Disabled };
    const Setting settings[] = {Setting::Plain, Setting::Over, Setting::Focused, Setting::Default, Setting::Disabled};
    // Walks the look numbers from first to last, which takes in look 10 although it has no case of
    // its own in the painter.
    for (int32_t look = FramedBevel; look <= GradientFramed; ++look) {
        for (Setting setting : settings) {
            SCOPED_TRACE("look " + std::to_string(look) + " setting " + std::to_string(static_cast<int>(setting)));
            PaintedButton p(90, 32, [&](PaintButton& b) {
                FontSpec font = b.Font();
                // A weight that is neither normal nor bold, so a paint that went through the bold
                // flag and back would be caught by the change in this number.
                font.weight = 500;
                b.SetFont(font);
                b.SetBackColor(RGB(90, 120, 150));
                b.SetBackOver(RGB(200, 170, 110));
                b.SetColorScheme(CustomColors);
                // The raised effect and the marked letter in the caption add more drawing steps
                // that could leave something behind, such as a selected font or a text colour.
                b.SetButtonType(look);
                b.SetSpecialEffect(EffectRaised);
                b.SetCaption(L"Go &on");
                switch (setting) {
                    case Setting::Plain: break;
                    case Setting::Over: ButtonStaging::SetPointerOver(b, true); break;
                    case Setting::Focused: ButtonStaging::SetFocused(b, true); break;
                    case Setting::Default: {
                        // Changes one flag in a copy of the ambient properties and hands it back,
                        // leaving the others as they were.
                        AmbientProperties ambient = b.Host().Ambient();
                        ambient.displayAsDefault = true;
                        b.Host().SetAmbient(ambient);
                        break;
                    }
                    case Setting::Disabled: b.SetEnabled(false); break;
                }
            });
            PaintButton& b = p.button;
            // Brings the button to a settled up picture before the snapshot, so that what is
            // compared is the effect of later paints and not of the setup.
            b.Redraw(kStateUp, true);
            const Unpainted before = UnpaintedState(b);
            const std::vector<uint32_t> up = Pixels(p);
            b.Redraw(kStateUp, true);
            EXPECT_EQ(Pixels(p), up) << "up painted twice";
            // Up and down are each painted twice in a row and then once more after the other
            // state. A leftover that shows only after a change of state is found by the last two
            // paints, one that adds up by the repeats. All are forced, since Redraw would skip the
            // repeats.
            b.Redraw(kStateDown, true);
            const std::vector<uint32_t> down = Pixels(p);
            b.Redraw(kStateDown, true);
            EXPECT_EQ(Pixels(p), down) << "down painted twice";
            b.Redraw(kStateUp, true);
            EXPECT_EQ(Pixels(p), up) << "up after down";
            b.Redraw(kStateDown, true);
            EXPECT_EQ(Pixels(p), down) << "down after up";
            // Compared once at the end, after paints in both states, so it does not say which of
            // them made the change; the scoped trace names the look and setting.
            EXPECT_TRUE(UnpaintedState(b) == before) << "the paints changed the button";
            EXPECT_EQ(b.Font().weight, 500);
        }
    }
}

TEST(ButtonRedraw, SkipsAPaintThatWouldChangeNothingOrIsNotAllowed) {
    PaintedButton p(60, 25, [](PaintButton& b) {
        b.SetColorScheme(ClassicPalette);
        b.SetButtonType(FramedBevel);
    });
    PaintButton& b = p.button;
    HDC dc = b.Host().Hdc();
    // Puts a foreign colour in the middle of the face. It survives only if no paint takes place,
    // as a paint begins by covering the whole surface, so this one pixel shows whether Redraw went
    // ahead.
    auto smudge = [&] { SetPixelV(dc, 30, 12, RGB(1, 2, 3)); };
    const COLORREF smudged = RGB(1, 2, 3);

    smudge();
    b.Redraw(kStateUp, false);
    EXPECT_TRUE(SameColour(p.At(30, 12), smudged)) << "same state and caption: skipped";
    // The same call as before except for the force flag, which alone decides here.
    b.Redraw(kStateUp, true);
    EXPECT_TRUE(SameColour(p.At(30, 12), kFace)) << "forced";
    smudge();
    b.Redraw(kStateDown, false);
    EXPECT_TRUE(SameColour(p.At(30, 12), kFace)) << "new state";
    smudge();
    // Even a forced paint has to give way when refreshing is off.
    b.DisableRefresh();
    b.Redraw(kStateUp, true);
    EXPECT_TRUE(SameColour(p.At(30, 12), smudged)) << "painting not allowed";
    // The up state was asked for but not painted. Had it been stored, the next unforced call for
    // up would be skipped and the button would go on showing down.
    EXPECT_EQ(b.Internals().lastState(), kStateDown) << "a skipped paint leaves the last state";
}

TEST(ButtonLooks, TransparentShowsTheCapturedBackgroundInEveryState) {
    const COLORREF behind = RGB(20, 140, 60);
    const RECT all{0, 0, 60, 25};
    // Made once, outside the loop, and used for all three states; it stays alive until the test
    // ends.
    win::Brush brush(CreateSolidBrush(behind));

    for (Paint how : {Paint::Up, Paint::Down, Paint::Disabled}) {
        PaintedButton p(60, 25, [](PaintButton& b) {
            b.SetColorScheme(ClassicPalette);
            b.SetButtonType(Transparent);
        });
        EXPECT_TRUE(SameColour(p.At(30, 12), kFace)) << "nothing captured yet: the face";
        // As a capture on showing would have filled it.
        const HDC background = ButtonStaging::MakeBackground(p.button);
        // Without a background the look falls back to the face, and filling a null device context
        // would do nothing, so the test stops here.
        ASSERT_NE(background, nullptr);
        FillRect(background, &all, brush.Get());
        PaintIn(p.button, how);
        // Repeats the paint in the state that was just set, forced, so that the picture surely
        // includes the background filled above.
        p.button.Redraw(p.button.Internals().lastState(), true);
        // Opposite corners are read because this look draws no edge there, and together they show
        // that the copy reaches over the full width and height.
        EXPECT_TRUE(SameColour(p.At(0, 0), behind)) << static_cast<int>(how);
        EXPECT_TRUE(SameColour(p.At(59, 24), behind)) << static_cast<int>(how);
    }
}
