// The progress window's pick of a colour theme from the random source.
#include "frmMain.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace strendal;

TEST(ThemeForRandom, CoversTheFixedThemesOnlyEvenlyAndNeverTheCustomOne) {
    struct Case {
        double random;
        int theme;
    };
    // The product is truncated, so 0.8888 gives 7.9992, then 7, then theme 8, while 0.8889 gives
    // 8.0001 and theme 9. The last value times 9 must still round below 9, or theme 10 would come
    // out.
    const Case cases[] = {
        {0.0, 1},    {0.1111, 1},                                              // just below 1/9
        {0.1112, 2},                                                           // just above
        {0.5, 5},    {0.8888, 8}, {0.8889, 9}, {std::nextafter(1.0, 0.0), 9},  // the largest value the source gives
    };
    for (const Case& c : cases) EXPECT_EQ(ThemeForRandom(c.random), c.theme) << c.random;
}

TEST(FontFittingHeight, MakesATallCellFitTheLabelAndLeavesOneThatFits) {
    auto cellHeight = [](HFONT font) {
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        // The font leaves the DC before the release, so that the caller can delete it afterwards.
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        return int(metrics.tmHeight);
    };
    // The window's own font: Fixedsys 12 pt in the Chinese character set.
    LOGFONTW lf{};
    // Negative asks for a character height of 16 without internal leading, so the cell measured
    // below can be taller.
    lf.lfHeight = -16;
    lf.lfCharSet = GB2312_CHARSET;
    lstrcpyW(lf.lfFaceName, L"Fixedsys");
    HFONT font = CreateFontIndirectW(&lf);
    ASSERT_TRUE(font);
    const int own = cellHeight(font);
    // Heights follow the measured cell because the face found varies by system; the first two need
    // a new font, the last two do not.
    for (int height : {own - 4, own - 1, own, own + 3}) {
        HFONT fitted = FontFittingHeight(font, height);
        if (own <= height) {
            EXPECT_EQ(fitted, nullptr) << height;
        } else {
            ASSERT_TRUE(fitted) << height;
            EXPECT_LE(cellHeight(fitted), height);
            LOGFONTW back{};
            GetObjectW(fitted, sizeof back, &back);
            // GetObjectW returns the requested attributes, not the face realised, so this shows
            // that the copy kept them.
            EXPECT_STREQ(back.lfFaceName, L"Fixedsys");
            EXPECT_EQ(back.lfCharSet, GB2312_CHARSET);
            DeleteObject(fitted);
        }
    }
    EXPECT_EQ(FontFittingHeight(nullptr, 17), nullptr);
    DeleteObject(font);
}
