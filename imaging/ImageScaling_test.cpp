/*
 * Checks the size ScaleToBox gives for a picture and a box in each mode, and that an empty picture
 * leaves the outputs unwritten.
 */
#include "ImageScaling.h"

#include <gtest/gtest.h>

namespace imaging {
namespace {

TEST(ScaleToBox, SizesForEachMode) {
    struct Case {
        int32_t w, h, boxW, boxH, mode, newW, newH;
    };
    // The smaller of the two ratios decides in mode 0: 100x50 into 60x60 gives 0.6 and 1.2, so
    // 60x30 is expected.
    const Case cases[] = {
        {100, 50, 60, 60, 0, 60, 30},
        {100, 50, 60, 60, 1, 60, 30},
        {100, 50, 300, 300, 0, 300, 150},
        {100, 50, 300, 300, 1, 100, 50},  // never enlarged
        {100, 50, 300, 30, 1, 60, 30},    // one ratio below 1: fits
        {100, 50, 60, 60, 2, 60, 60},
        {100, 50, 300, 7, 2, 300, 7},
        {100, 50, 60, 60, 3, 100, 50},
        {100, 50, 60, 60, -1, 100, 50},
        // Single precision: 5/3 as a float times 3 is just below 5.
        {3, 3, 5, 100, 0, 4, 4},
        {3, 3, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -7, which no case expects, shows that the call writes both outputs even
        // where the result is 0.
        int32_t w = -7, h = -7;
        ScaleToBox(c.w, c.h, c.boxW, c.boxH, w, h, c.mode);
        EXPECT_EQ(w, c.newW) << c.w << "x" << c.h << " into " << c.boxW << "x" << c.boxH << " mode " << c.mode;
        EXPECT_EQ(h, c.newH) << c.w << "x" << c.h << " into " << c.boxW << "x" << c.boxH << " mode " << c.mode;
    }
}

TEST(ScaleToBox, NoPictureLeavesTheOutputsAlone) {
    int32_t w = 11, h = 12;
    ScaleToBox(0, 0, 50, 50, w, h, 0);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 12);
}

}  // namespace
}  // namespace imaging
