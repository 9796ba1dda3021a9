// mdlParsers on Windows: picture objects from bytes, regions from alpha.
#include "mdlParsers_win.h"

#include <gtest/gtest.h>

#include "MemoryImage.h"
#include "TestSupport.h"

namespace imaging {
namespace {

// Sets the alpha byte of every pixel from a picture drawn top row first
// ('#' opaque, '.' clear).
void ImageFromMask(MemoryImage& image, const std::vector<std::string>& rowsTopDown, bool alpha) {
    const int32_t height = int32_t(rowsTopDown.size());
    // The first row sets the width, so the other rows must be at least as long.
    const int32_t width = int32_t(rowsTopDown[0].size());
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(image.InitializeDIB(width, height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The mask is drawn from the top but stored from the bottom: in a mask of two rows, y
            // = 0 goes to stored row 1.
            uint8_t* px = image.BitsPointer() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
            const uint8_t a = rowsTopDown[size_t(y)][size_t(x)] == '#' ? 255 : 0;
            px[0] = px[1] = px[2] = px[3] = a;
        }
    // With `alpha` false the bytes written above stay in place, but RegionFromAlpha must ignore
    // them.
    image.SetAlpha(alpha);
}

// The region covers exactly the '#' pixels.
void ExpectRegionCoversMask(HRGN region, const std::vector<std::string>& rowsTopDown) {
    // Each pixel is tested both ways, so a hole and a surplus both fail. Points outside the mask
    // are not looked at.
    for (size_t y = 0; y < rowsTopDown.size(); ++y)
        for (size_t x = 0; x < rowsTopDown[y].size(); ++x)
            EXPECT_EQ(PtInRegion(region, int(x), int(y)) != 0, rowsTopDown[y][x] == '#') << x << "," << y;
}

std::vector<RECT> RectsOf(HRGN region) {
    // The first call only asks for the size. The second must return that same size, otherwise the
    // answer is an empty list.
    const DWORD size = GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> data(size);
    auto* rgn = reinterpret_cast<RGNDATA*>(data.data());
    if (!size || GetRegionData(region, size, rgn) != size) return {};
    const RECT* first = reinterpret_cast<const RECT*>(rgn->Buffer);
    return std::vector<RECT>(first, first + rgn->rdh.nCount);
}

TEST(RegionFromAlpha, OpaqueRunsBecomeRectangles) {
    const std::vector<std::string> mask = {".##", "##."};
    MemoryImage image;
    ImageFromMask(image, mask, true);
    HRGN region = RegionFromAlpha(image);
    ASSERT_NE(region, nullptr);
    ExpectRegionCoversMask(region, mask);
    // Bottom row first: (0, 1, 2, 2), then (1, 0, 3, 1).
    HRGN expected = CreateRectRgn(0, 1, 2, 2);
    HRGN top = CreateRectRgn(1, 0, 3, 1);
    CombineRgn(expected, expected, top, RGN_OR);
    EXPECT_TRUE(EqualRgn(region, expected));
    // The two rows span different columns, so GDI cannot merge them into one rectangle.
    EXPECT_EQ(RectsOf(region).size(), 2u);
    // CombineRgn copies the area and takes over neither handle, so each region is deleted
    // separately.
    DeleteObject(top);
    DeleteObject(expected);
    DeleteObject(region);
}

TEST(RegionFromAlpha, WithoutAlphaTheWholeImage) {
    MemoryImage image;
    // Only two of the six pixels are opaque, yet one rectangle of 3 x 2 must come back, which
    // shows that the alpha bytes were not consulted.
    ImageFromMask(image, {"#..", "..#"}, false);
    HRGN region = RegionFromAlpha(image);
    ASSERT_NE(region, nullptr);
    RECT box{};
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 2);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    DeleteObject(region);
}

TEST(RegionFromAlpha, NothingOpaqueGivesNoRegion) {
    MemoryImage image;
    ImageFromMask(image, {"...", "..."}, true);
    EXPECT_EQ(RegionFromAlpha(image), nullptr);
    // An image that was never initialized must also give null, not an empty region handle.
    MemoryImage empty;
    EXPECT_EQ(RegionFromAlpha(empty), nullptr);
}

// The list starts with 40 * 3 + 1 = 121 records, room for 119 runs after the two header records.
// At 20 runs a row it has to grow during the sixth row, and three more times before all 561 runs
// are in.
TEST(RegionFromAlpha, RowsWiderThanTheFirstAllocation) {
    // 40 pixels, alternating: 20 runs per row, more than Width * 3 / ... grows.
    std::vector<std::string> mask;
    for (int y = 0; y < 30; ++y) {
        std::string row;
        for (int x = 0; x < 40; ++x) row += ((x + y) % 2) ? '#' : '.';
        mask.push_back(row);
    }
    // A full row gives one run that ends at the right edge, not at a clear pixel; the clear row
    // after it must add nothing.
    mask[5] = std::string(40, '#');
    mask[6] = std::string(40, '.');
    MemoryImage image;
    ImageFromMask(image, mask, true);
    HRGN region = RegionFromAlpha(image);
    ASSERT_NE(region, nullptr);
    ExpectRegionCoversMask(region, mask);
    DeleteObject(region);
}

// A checkerboard of 100 x 50 gives 2500 one-pixel rectangles.
std::vector<std::string> Checkerboard() {
    std::vector<std::string> mask;
    for (int y = 0; y < 50; ++y) {
        std::string row;
        for (int x = 0; x < 100; ++x) row += ((x + y) % 2) ? '#' : '.';
        mask.push_back(row);
    }
    return mask;
}

TEST(RegionFromRectBatches, JoinsBatchesIntoTheSameRegion) {
    const auto mask = Checkerboard();
    // Rectangles from index 2, bottom row first, as RegionFromAlpha lays them out.
    std::vector<RECT> rects(2);
    for (int j = 0; j < 50; ++j) {
        const int top = 50 - j - 1;
        for (int x = 0; x < 100; ++x)
            if (mask[size_t(top)][size_t(x)] == '#') rects.push_back(RECT{x, top, x + 1, top + 1});
    }
    // 2500 rectangles after the two header records put the last one at index 2501.
    const int64_t last = int64_t(rects.size()) - 1;
    // last - 1 is the number of rectangles. More than 2000 makes the loop run twice here, over
    // records 2 to 2002 and 2002 to 2501.
    ASSERT_GT(last - 1, 2000);
    // The copy is needed because the second batch writes its header over rectangles 2000 and 2001
    // of `rects`.
    std::vector<RECT> copy = rects;
    HRGN batched = RegionFromRectBatches(rects, last, 0, 100);
    ASSERT_NE(batched, nullptr);
    ExpectRegionCoversMask(batched, mask);
    HRGN whole = RegionFromRects(copy, 2, last, 0, 100);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(EqualRgn(batched, whole));

    MemoryImage image;
    ImageFromMask(image, mask, true);
    HRGN fromAlpha = RegionFromAlpha(image);
    ASSERT_NE(fromAlpha, nullptr);
    // Whichever way RegionFromAlpha took, directly or by batches, the area has to be the same.
    EXPECT_TRUE(EqualRgn(fromAlpha, whole));
    DeleteObject(fromAlpha);
    DeleteObject(whole);
    DeleteObject(batched);
}

TEST(RegionFromRects, RefusesRangesOutsideTheArray) {
    // Four records leave room for a header and two rectangles, so 2 to 3 is the largest range that
    // can work.
    std::vector<RECT> rects(4, RECT{0, 0, 1, 1});
    EXPECT_EQ(RegionFromRects(rects, 1, 3, 0, 1), nullptr) << "no room for the header";
    EXPECT_EQ(RegionFromRects(rects, 2, 4, 0, 1), nullptr) << "past the end";
    EXPECT_EQ(RegionFromRects(rects, 3, 2, 0, 1), nullptr) << "empty range";
    HRGN ok = RegionFromRects(rects, 2, 3, 0, 1);
    EXPECT_NE(ok, nullptr);
    DeleteObject(ok);
}

TEST(PictureFromBytes, ReadsWhatTheLoaderReadsInsideTheRange) {
    // Declared before the picture, so that it is destroyed after it: the picture has to be
    // released while OLE is still initialized.
    win::ScopedOleInit ole;
    const auto bitmap = testing::MakeBitmap(3, {{{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}}}, false, 24);
    win::ComRef<IPicture> picture = PictureFromBytes(bitmap, 0, int64_t(bitmap.size()));
    ASSERT_TRUE(picture);
    SHORT kind = 0;
    ASSERT_EQ(picture->get_Type(&kind), S_OK);
    EXPECT_EQ(kind, PICTYPE_BITMAP);

    std::vector<uint8_t> noise(100, 0x5A);
    EXPECT_FALSE(PictureFromBytes(noise, 0, 100));
    // The full length from index 1 ends one byte past the data.
    EXPECT_FALSE(PictureFromBytes(bitmap, 1, int64_t(bitmap.size())));
    EXPECT_FALSE(PictureFromBytes(bitmap, -1, 10));
    EXPECT_FALSE(PictureFromBytes(bitmap, 0, 0));
}

}  // namespace
}  // namespace imaging
