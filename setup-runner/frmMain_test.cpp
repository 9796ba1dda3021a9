// The progress window's pick of a colour theme from the random source.
#include "frmMain.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ThemeForRandom, CoversTheFixedThemesOnlyEvenlyAndNeverTheCustomOne) {
    struct Case { double random; int theme; };
    const Case cases[] = {
        {0.0, 1},
        {0.1111, 1},                    // just below 1/9
        {0.1112, 2},                    // just above
        {0.5, 5},
        {0.8888, 8},
        {0.8889, 9},
        {std::nextafter(1.0, 0.0), 9},  // the largest value the source gives
    };
    for (const Case& c : cases) EXPECT_EQ(ThemeForRandom(c.random), c.theme) << c.random;
}
