// Colour arithmetic of the progress bar and the theme palettes.
#include "ProgressBarColours.h"

#include <gtest/gtest.h>

using namespace controls::progress_bar;
using win::Rgb;

// Each row gives a colour and the grey level expected in all three channels.
TEST(ProgressBarColours, GreyColourRoundsFromFractionsOfTheWholeValue) {
    struct Case {
        int32_t colour;
        int grey;
        const char* why;
    };
    // For 0xC8C8C8 the parts are 200, 200.78 and 200.79, rounded to 200, 201 and 201; their mean
    // of 200.67 gives 201.
    const Case cases[] = {
        {0, 0, "black"},
        {0xFFFFFF, 255, "g and b round up to 256; the mean is capped"},
        {Rgb(199, 0, 0), 67, "a red byte above 128 adds one to g: 200 / 3, not 199 / 3"},
        {Rgb(128, 1, 0), 43, "green 1.5 rounds to 2"},
        {Rgb(128, 2, 0), 43, "green 2.5 rounds to 2 (halves to even)"},
        {0xFF8080, 171, "mean of 128, 128, 256; 170 if taken byte by byte"},
        {0xC8C8C8, 201, "the bag default of the effect colour greys to 201"},
        {Rgb(0, 0, 200), 67, ""},
        {Rgb(255, 0, 0), 85, ""},
        {0x7F7F7F, 127, "halves below .5 round down"},
        {static_cast<int32_t>(0x8000000F), 0, "a system-colour value comes out black"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every failing row with its reason.
    for (const Case& c : cases) EXPECT_EQ(GreyColour(c.colour), Rgb(c.grey, c.grey, c.grey)) << c.why;
}

TEST(ProgressBarColours, OffsetColourAddsAndCaps) {
    // Red reaches 435 and is capped, while the empty channels rise to 180.
    EXPECT_EQ(OffsetColour(Rgb(255, 0, 0), 180), Rgb(255, 180, 180));
    EXPECT_EQ(OffsetColour(Rgb(10, 100, 200), 50), Rgb(60, 150, 250));
    EXPECT_EQ(OffsetColour(Rgb(10, 100, 200), 80), Rgb(90, 180, 255));
    EXPECT_EQ(OffsetColour(Rgb(10, 100, 200), -20), Rgb(10, 80, 180)) << "|10 - 20| = 10";
}

TEST(ProgressBarColours, SafeDivideAndToSignedWord) {
    EXPECT_EQ(SafeDivide(0, 5), 0.0f);
    EXPECT_EQ(SafeDivide(5, 0), 0.0f);
    // Exact equality needs a single-precision quotient; a double 1.0 / 3.0 would differ.
    EXPECT_EQ(SafeDivide(1, 3), 1.0f / 3.0f);
    EXPECT_EQ(ToSignedWord(0), 0);
    EXPECT_EQ(ToSignedWord(32767), 32767);
    // The first value past the limit, where the result jumps to the negative end.
    EXPECT_EQ(ToSignedWord(32768), -32768);
    EXPECT_EQ(ToSignedWord(255 * 256), -256);
}

TEST(ProgressBarColours, ColourRampStepsInSinglePrecisionAndRoundsHalvesToEven) {
    // Compares red alone; it is the last of the three numbers in the triples below.
    auto reds = [](const std::vector<ColourTriple>& ramp) {
        std::vector<int> out;
        for (const ColourTriple& t : ramp) out.push_back(t.red);
        return out;
    };
    EXPECT_EQ(reds(ColourRamp({0, 0, 0}, {0, 0, 255}, 3)), (std::vector<int>{0, 85, 170, 255}));
    // The step is -2.5, giving 10, 7.5, 5, 2.5 and 0 before rounding.
    EXPECT_EQ(reds(ColourRamp({0, 0, 10}, {0, 0, 0}, 4)), (std::vector<int>{10, 8, 5, 2, 0})) << "7.5 -> 8, 2.5 -> 2";
    // With no steps the single entry is `from`, and `to` has no effect.
    EXPECT_EQ(reds(ColourRamp({0, 0, 7}, {0, 0, 200}, 0)), std::vector<int>{7});
    EXPECT_TRUE(ColourRamp({}, {}, -1).empty());
    const std::vector<ColourTriple> ramp = ColourRamp({10, 20, 30}, {110, 20, 0}, 2);
    // Stops the test here on a wrong size, before the entries are indexed.
    ASSERT_EQ(ramp.size(), 3u);
    // Channels move independently: blue by 50, green by 0, red by -15.
    EXPECT_EQ(ramp[1], (ColourTriple{60, 20, 15}));
    EXPECT_EQ(ramp[2], (ColourTriple{110, 20, 0}));
}

// One palette is carried through the whole test, so the order of the loads matters.
TEST(ProgressBarColours, ThemesFillThePalette) {
    Palette p{};
    LoadThemeColours(1, 0, 0, p);
    EXPECT_EQ(p[kTrack1], Rgb(248, 246, 242));
    EXPECT_EQ(p[kFrame], Rgb(204, 168, 62));
    LoadThemeColours(8, 0, 0, p);
    EXPECT_EQ(p[kFill2], Rgb(67, 208, 255));
    LoadThemeColours(9, 0, 0, p);
    EXPECT_EQ(p[kFill4], Rgb(217, 244, 217));
    // Kept to show that theme numbers just outside 1 to 10 change nothing.
    const Palette nine = p;
    LoadThemeColours(0, 0, 0, p);
    EXPECT_EQ(p, nine) << "an unknown theme leaves the palette";
    LoadThemeColours(11, 0, 0, p);
    EXPECT_EQ(p, nine);

    // The fill is pure red and the track pure blue, so swapped arguments would show up.
    LoadThemeColours(10, Rgb(255, 0, 0), Rgb(0, 0, 100), p);
    // Blue comes to 100 + 180 = 280 and is capped at 255.
    EXPECT_EQ(p[kTrack1], Rgb(180, 180, 255));
    EXPECT_EQ(p[kTrack2], Rgb(50, 50, 150));
    EXPECT_EQ(p[kTrack3], Rgb(0, 0, 100));
    EXPECT_EQ(p[kTrack4], Rgb(80, 80, 180));
    EXPECT_EQ(p[kFill1], Rgb(255, 180, 180));
    EXPECT_EQ(p[kFill2], Rgb(255, 50, 50));
    EXPECT_EQ(p[kFill3], Rgb(255, 0, 0));
    EXPECT_EQ(p[kFill4], Rgb(255, 80, 80));
    EXPECT_EQ(p[kFrame], Rgb(255, 0, 0));
}
