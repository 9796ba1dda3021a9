/*
 * Checks the colour, font and unit conversions against worked numbers and against what the running
 * system reports. The table tests loop over local cases and attach each one's text to a failure.
 * The font and screen tests go through real GDI, so what they read back comes from the system and
 * not from the code under test.
 */
#include "Graphics.h"

#include "LengthUnits.h"

#include <gtest/gtest.h>

namespace win {
namespace {

TEST(ColourValue, ChannelsAndBackAgain) {
    const COLORREF c = Rgb(12, 34, 56);
    EXPECT_EQ(c, RGB(12, 34, 56));
    EXPECT_EQ(RedOf(c), 12);
    EXPECT_EQ(GreenOf(c), 34);
    EXPECT_EQ(BlueOf(c), 56);
    EXPECT_EQ(RedOf(0x8000000Fu), 15) << "the system-colour bit is not translated";
    // -1 converts to 0xFFFFFFFF; shifting by 16 and masking with 0xFF leaves 255, with no sign
    // carried along.
    EXPECT_EQ(BlueOf(static_cast<uint32_t>(int32_t{-1})), 255) << "a negative stored colour keeps its bytes";
}

TEST(TranslateColour, PlainAndSystemColours) {
    struct Case {
        uint32_t value;
        COLORREF expected;
        const char* why;
    } cases[] = {
        {0x00123456u, 0x00123456u, "0x00BBGGRR passes through"},
        {0x7F123456u, 0u, "a top byte the system does not know: black"},
        {0x800000FFu, 0u, "a system colour index the system does not know: black"},
        {0x80000000u | COLOR_BTNFACE, GetSysColor(COLOR_BTNFACE), "high bit: a system colour"},
        {0x80000000u | COLOR_WINDOWTEXT, GetSysColor(COLOR_WINDOWTEXT), "another index"},
    };
    // The system colours expected here are read when the test runs, because they depend on the
    // user's settings.
    for (const Case& c : cases) EXPECT_EQ(TranslateColour(c.value), c.expected) << c.why;
}

TEST(PointsToPixels, NearestWithHalvesToEven) {
    struct Case {
        double points;
        int dpi;
        int pixels;
    } cases[] = {
        {8, 96, 11},      // 10.67
        {9, 96, 12},      // exact
        {9, 120, 15},     // exact
        {7.5, 96, 10},    // exact
        {9, 100, 12},     // 12.5: the even neighbour
        {10.5, 100, 15},  // 14.58
    };
    for (const Case& c : cases) EXPECT_EQ(PointsToPixels(c.points, c.dpi), c.pixels) << c.points << " pt at " << c.dpi;
}

TEST(MakeFont, CarriesTheDescription) {
    FontDescription description;
    description.face = std::wstring(40, L'x');  // longer than GDI holds
    description.points = 9;
    description.weight = FW_BOLD;
    description.italic = true;
    description.strikethrough = true;
    description.charset = GB2312_CHARSET;
    const Font font = MakeFont(description, 120);
    ASSERT_TRUE(font);
    LOGFONTW lf{};
    // GetObjectW gives back the attributes the font was created with, not those of the typeface
    // GDI would pick to draw it, so an invented face name can be compared.
    ASSERT_TRUE(GetObjectW(font.Get(), sizeof lf, &lf));
    // 9 * 120 / 72 = 15, negated for character height.
    EXPECT_EQ(lf.lfHeight, -15);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_FALSE(lf.lfUnderline);
    EXPECT_TRUE(lf.lfStrikeOut);
    EXPECT_EQ(lf.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(std::wstring(lf.lfFaceName), std::wstring(LF_FACESIZE - 1, L'x'));
}

TEST(Units, ScreenDpiAndTwips) {
    // The real value differs between machines, so only its sign is checked; the fallback of 96
    // passes too.
    EXPECT_GT(ReadScreenDpi(LOGPIXELSX), 0);
    EXPECT_GT(ReadScreenDpi(LOGPIXELSY), 0);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(TwipsPerPixel(144), 10.0);
}

}  // namespace
}  // namespace win
