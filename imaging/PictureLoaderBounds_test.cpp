// What the platform's decoders may be given: the bounds each format's coding
// puts on the picture its data can back, the formats the OLE picture loader
// may read at all, and PNG data as GDI+ gets it.
#include "PictureLoaderBounds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ImageFixtures.h"
#include "LibrarySwitches.h"
#include "PngForPlatform.h"
#include "PngTestWriter.h"

namespace imaging {
namespace {

using testing::Bytes;

TEST(RleBound, CodesReachWhatTheyCover) {
    struct Case {
        const char* what;
        Bytes codes;
        int bits;
        uint64_t reached;  // of a 10 x 3 picture
    };
    const Case cases[] = {
        {"end of bitmap at once: the first row only", {0, 1}, 8, 10},
        {"one run, then the end: the rest of its row", {4, 7, 0, 1}, 8, 10},
        {"runs longer than the row stop at its end", {255, 1, 0, 1}, 8, 10},
        {"three ends of line: every row", {0, 0, 0, 0, 0, 0}, 8, 30},
        {"literal run of 3 (padded), then end of line", {0, 3, 1, 2, 3, 0, 0, 0}, 8, 10},
        {"RLE4 literal of 5 pixels in 3 bytes, padded to 4", {0, 5, 0x12, 0x34, 0x50, 0, 2, 0}, 4, 7},
        {"delta 2 right, 1 up: the row's rest and 2 more", {3, 1, 0, 2, 2, 1}, 8, 3 + 7 + 5},
        {"delta past the last row: every row up to it", {0, 2, 0, 9}, 8, 30},
        {"cut short inside a delta", {0, 2, 5}, 8, 0},
        {"no codes", {}, 8, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RlePixelsReached(c.codes, 10, 3, c.bits), c.reached) << c.what;
}

TEST(LzwBound, GrowsByOnePixelACodeUpToAFullTable) {
    struct Case {
        uint64_t bytes;
        int minCodeSize;
        uint64_t most;
    };
    const Case cases[] = {
        {0, 2, 0},
        {1, 2, 3},                          // two 3-bit codes: 1 + 2 pixels
        {3, 8, 3},                          // two 9-bit codes
        {6144, 2, 8390656 + 12288 * 4096},  // 16384 codes: 4096 rising, then 4096 each
    };
    for (const Case& c : cases) EXPECT_EQ(MaxLzwPixels(c.bytes, c.minCodeSize), c.most) << c.bytes;
}

TEST(LzwBound, RealStreamsStayBelowIt) {
    // The most compressible real frame: one colour, encoded with and without
    // clearing a full table.
    for (bool clear : {true, false}) {
        const Bytes indices(size_t(1000) * 1000, 1);
        const Bytes lzw = testing::LzwEncode(indices, 2, clear);
        EXPECT_GE(MaxLzwPixels(lzw.size(), 2), indices.size()) << clear;
    }
}

// A bitmap file header and 40-byte info header (the rest as given).
Bytes BitmapHeaders(int32_t width, int32_t height, uint16_t bits, uint32_t compression, const Bytes& rest) {
    Bytes b(54, 0);
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(54 + rest.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

Bytes Emf(int32_t frameRight, int32_t frameBottom) {
    Bytes e(108, 0);
    auto put = [&e](size_t at, uint32_t v) { std::memcpy(&e[at], &v, 4); };
    put(0, 1);
    put(4, 88);
    put(32, uint32_t(frameRight));
    put(36, uint32_t(frameBottom));
    put(40, 0x464D4520);
    put(88, 14);
    put(92, 20);
    return e;
}

TEST(PictureLoaderJudge, OnlyBoundedFormatsReachTheLoader) {
    const LibrarySwitches saved = Switches();
    Switches().maxImageBytes = kDefaultMaxImageBytes;
    const Bytes genuineRle = testing::ReadFileBytes(testing::TestDataDir() / "bmp" / "pal8rle.bmp");
    ASSERT_FALSE(genuineRle.empty());
    const Bytes gif = testing::ReadFileBytes(testing::TestDataDir() / "gif" / "sample_1.gif");
    ASSERT_FALSE(gif.empty());
    struct Case {
        const char* what;
        Bytes data;
        const char* format;
        const char* refusal;  // nullptr: the loader may read it
    };
    const Case cases[] = {
        {"a genuine RLE8 bitmap", genuineRle, "bitmap", nullptr},
        {"a 24-bit bitmap", BitmapHeaders(2, 2, 24, 0, Bytes(16, 0)), "bitmap", nullptr},
        {"an RLE8 bitmap that ends at once", BitmapHeaders(16384, 16384, 8, 1, {0, 1}), "bitmap",
         "image 16384\xC3\x97"
         "16384 but its 2 bytes of RLE codes reach only 16384 pixels"},
        {"embedded PNG pixels", BitmapHeaders(4, 4, 0, 5, Bytes(8, 0)), "bitmap",
         "pixels stored as an embedded JPEG or PNG are not read"},
        {"a genuine GIF", gif, "GIF", nullptr},
        {"an EMF of 100 x 100 pixels", Emf(2645, 2645), "metafile", nullptr},
        {"an EMF of 16384 x 16384 pixels", Emf(433493, 433493), "metafile",
         "frame 16384\xC3\x97"
         "16384 over the 16-megapixel limit for drawings"},
        {"an icon", Bytes{0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0}, "", nullptr},
        {"anything starting with a zero word", Bytes(64, 0), "", nullptr},
        {"PNG (GDI+ or our decoder only)", testing::PngWriter().Header(1, 1, 8, 0).End().Bytes(), "", nullptr},
    };
    for (const Case& c : cases) {
        const LoaderVerdict v = JudgeForPictureLoader(c.data);
        EXPECT_EQ(v.format, c.format) << c.what;
        EXPECT_EQ(v.refusal, c.refusal ? c.refusal : "") << c.what;
        EXPECT_EQ(v.Allowed(), c.refusal == nullptr && *c.format != 0) << c.what;
    }
    Switches() = saved;
}

TEST(PngForPlatform, TextChunksAreLeftOut) {
    const Bytes text = {'k', 0, 'v'};
    const Bytes withText = testing::PngWriter()
                               .Header(1, 1, 8, 0)
                               .Chunk("tEXt", text)
                               .Chunk("gAMA", {0, 0, 0, 1})
                               .Chunk("zTXt", text)
                               .ImageData({0, 7})
                               .Chunk("iTXt", text)
                               .End()
                               .Bytes();
    const Bytes without =
        testing::PngWriter().Header(1, 1, 8, 0).Chunk("gAMA", {0, 0, 0, 1}).ImageData({0, 7}).End().Bytes();
    EXPECT_EQ(PngWithoutTextChunks(withText), without);
    EXPECT_TRUE(PngWithoutTextChunks(without).empty());  // nothing to leave out: the caller keeps its bytes
}

TEST(PngForPlatform, GdiPlusCopiesCountAgainstTheLimit) {
    struct Case {
        uint32_t w, h;
        uint8_t depth, interlace;
        uint64_t bytes;
    };
    const Case cases[] = {
        {100, 100, 8, 0, 100 * 100 * 8},
        {100, 100, 8, 1, 100 * 100 * 12},
        {100, 100, 16, 0, 100 * 100 * 20},
        {16384, 16384, 8, 0, uint64_t(16384) * 16384 * 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformPngWorkingBytes(c.w, c.h, c.depth, c.interlace), c.bytes) << c.w << " " << int(c.depth);

    const LibrarySwitches saved = Switches();
    Switches().maxImageBytes = kDefaultMaxImageBytes;
    EXPECT_TRUE(PlatformPngFitsTheLimit(testing::PngWriter().Header(11585, 11585, 8, 6).End().Bytes()));
    EXPECT_FALSE(PlatformPngFitsTheLimit(testing::PngWriter().Header(16384, 16384, 8, 6).End().Bytes()));
    EXPECT_FALSE(PlatformPngFitsTheLimit(testing::PngWriter().Header(8192, 8192, 16, 6).End().Bytes()));
    Switches() = saved;
}

}  // namespace
}  // namespace imaging
