/*
 * Checks the bitmap writer from three sides: exact bytes for a tiny picture, the failure path, and
 * a round trip through the bitmap parser. Images are filled by copying straight into their pixel
 * memory. The expected bytes therefore follow memory order, bottom row first.
 */
#include "BitmapFile.h"

#include <gtest/gtest.h>

#include "MemoryImage.h"
#include "TestSupport.h"
#include "clsBMPParser.h"

namespace imaging {
namespace {

TEST(WriteBitmapFile, TwoByOneImage) {
    MemoryImage image;
    ASSERT_TRUE(image.InitializeDIB(2, 1));
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(image.BitsPointer(), pixels, 8);
    std::vector<uint8_t> out;
    ASSERT_TRUE(WriteBitmapFile(image, out));
    // Two pixels of four bytes make 8 image bytes, and with the 54-byte header the file size field
    // reads 62.
    const std::vector<uint8_t> expected = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,        // file header
        40,  0,   0,  0, 2, 0, 0, 0, 1, 0, 0,  0,              // size, width, height
        1,   0,   32, 0, 0, 0, 0, 0, 8, 0, 0,  0,              // planes, bits, BI_RGB, image size
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0,  // resolutions, colours
        1,   2,   3,  4, 5, 6, 7, 8,
    };
    EXPECT_EQ(out, expected);
}

TEST(WriteBitmapFile, NoPictureGivesNothing) {
    MemoryImage empty;
    // Starts with old content, so the test proves that failure empties the vector.
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_FALSE(WriteBitmapFile(empty, out));
    EXPECT_TRUE(out.empty());
}

TEST(WriteBitmapFile, PremultipliedImageReadsBackUnchanged) {
    MemoryImage image;
    ASSERT_TRUE(image.InitializeDIB(3, 2));
    // In each pixel the first three values stay at or below the fourth, as colours premultiplied
    // by alpha must.
    const testing::Pixel pixels[6] = {{0, 0, 0, 0}, {10, 20, 30, 40}, {255, 0, 128, 255},
                                      {5, 5, 5, 5}, {0, 0, 0, 0},     {1, 2, 3, 200}};
    std::memcpy(image.BitsPointer(), pixels, sizeof(pixels));
    std::vector<uint8_t> out;
    ASSERT_TRUE(WriteBitmapFile(image, out));

    MemoryImage back;
    ASSERT_TRUE(clsBMPParser().LoadStream(out, back, 0, int64_t(out.size())));
    EXPECT_EQ(back.ImageType(), ImageTypeBitmapPremultiplied);
    EXPECT_TRUE(back.Alpha());
    ASSERT_EQ(back.Width(), 3);
    ASSERT_EQ(back.Height(), 2);
    EXPECT_EQ(0, std::memcmp(back.BitsPointer(), pixels, sizeof(pixels)));
}

}  // namespace
}  // namespace imaging
