// The bitmap parser's own decoding of 32-bit bitmaps and its alpha analysis,
// on bitmaps built here and on the shared test bitmaps. Portable: these run
// natively and under Wine.
#include "clsBMPParser.h"

#include <gtest/gtest.h>

#include "MemoryImage.h"
#include "TestSupport.h"

namespace imaging {
namespace {

using testing::MakeBitmap;
using testing::Pixel;
using testing::PixelAt;

bool Load(const std::vector<uint8_t>& bytes, HostImage& image) {
    return clsBMPParser().LoadStream(bytes, image, 0, int64_t(bytes.size()));
}

// A header field of a broken bitmap: `size` bytes at `at` hold `value`.
struct Field {
    size_t at;
    uint32_t value;
    size_t size;
};

// `base` with `fields` overwritten and only its first `keep` bytes kept (0: all).
std::vector<uint8_t> Broken(const std::vector<uint8_t>& base, const std::vector<Field>& fields, size_t keep) {
    std::vector<uint8_t> bytes = base;
    for (const Field& f : fields) testing::PutLE(bytes, f.at, f.value, f.size);
    if (keep) bytes.resize(keep);
    return bytes;
}

// The alpha analysis, once called directly and once through loading a bitmap
// of one row of the same pixels: both classify alike and leave the same pixels.
TEST(AnalyzeAlpha, ClassifiesByAlphaDirectlyAndWhenLoading) {
    struct Case {
        const char* what;
        std::vector<Pixel> pixels;
        bool alpha;
        ImageTypes type;
        std::vector<Pixel> after;  // pixels after premultiplying (none: as they were)
    };
    const Case cases[] = {
        {"all alpha 0: ordinary bitmap, pixels kept", {{10, 20, 30, 0}, {1, 2, 3, 0}}, false, ImageTypeBitmap, {}},
        {"opaque with transparent black: already premultiplied",
         {{10, 20, 30, 255}, {0, 0, 0, 0}},
         true,
         ImageTypeBitmapPremultiplied,
         {}},
        {"colours at most alpha: premultiplied",
         {{100, 0, 50, 100}, {200, 200, 200, 255}},
         true,
         ImageTypeBitmapPremultiplied,
         {}},
        {"colour above alpha: premultiplied now",
         {{200, 10, 10, 100}, {50, 60, 70, 0}, {9, 9, 9, 255}},
         true,
         ImageTypeBitmapAlpha,
         {{78, 3, 3, 100}, {0, 0, 0, 0}, {9, 9, 9, 255}}},
        {"colour under alpha 0 alone breaks it",
         {{0, 0, 1, 0}, {5, 5, 5, 10}},
         true,
         ImageTypeBitmapAlpha,
         {{0, 0, 0, 0}, {0, 0, 0, 10}}},
        {"red checked too",
         {{0, 0, 11, 10}, {255, 255, 255, 255}},
         true,
         ImageTypeBitmapAlpha,
         {{0, 0, 0, 10}, {255, 255, 255, 255}}},  // 11 * 10 / 255 truncates to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Pixel>& after = c.after.empty() ? c.pixels : c.after;
        std::vector<Pixel> pixels = c.pixels;
        const auto result =
            clsBMPParser::AnalyzeAlpha(reinterpret_cast<uint8_t*>(pixels.data()), int32_t(pixels.size()), 1, true);
        EXPECT_EQ(result.alpha, c.alpha);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(pixels, after);

        const int32_t width = int32_t(c.pixels.size());
        MemoryImage image;
        ASSERT_TRUE(Load(MakeBitmap(width, {c.pixels}), image));
        EXPECT_EQ(image.Alpha(), c.alpha);
        EXPECT_EQ(image.ImageType(), c.type);
        for (int32_t x = 0; x < width; ++x) EXPECT_EQ(PixelAt(image.BitsPointer(), width, 1, x, 0), after[size_t(x)]);
    }
}

TEST(AnalyzeAlpha, WithoutPremultiplyOnlyClassifies) {
    std::vector<Pixel> pixels = {{200, 10, 10, 100}};
    const auto result = clsBMPParser::AnalyzeAlpha(reinterpret_cast<uint8_t*>(pixels.data()), 1, 1, false);
    EXPECT_EQ(result.type, ImageTypeBitmapAlpha);
    EXPECT_EQ(pixels[0], (Pixel{200, 10, 10, 100}));
}

TEST(BMPParserOwnDecoding, BottomUpAndTopDownLoadUpright) {
    const std::vector<std::vector<Pixel>> rows = {
        {{1, 2, 3, 255}, {4, 5, 6, 255}},  // top
        {{7, 8, 9, 255}, {10, 11, 12, 255}},
        {{13, 14, 15, 255}, {16, 17, 18, 255}},  // bottom
    };
    for (bool topDown : {false, true}) {
        MemoryImage image;
        ASSERT_TRUE(Load(MakeBitmap(2, rows, topDown), image)) << topDown;
        ASSERT_EQ(image.Width(), 2);
        ASSERT_EQ(image.Height(), 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(PixelAt(image.BitsPointer(), 2, 3, x, y), rows[size_t(y)][size_t(x)])
                    << "topDown " << topDown << " at " << x << "," << y;
        EXPECT_EQ(image.ImageType(), ImageTypeBitmapPremultiplied);
        EXPECT_TRUE(image.Alpha());
    }
}

// Headers that must never lead to a read outside the data. None of them
// may touch the image; a truncated 32-bit bitmap is left to the platform
// picture loader, which the native build does not have.
TEST(BMPParserOwnDecoding, BrokenHeadersAreNotReadPastTheData) {
    const std::vector<uint8_t> good = MakeBitmap(4, {{{}, {}, {}, {}}, {{}, {}, {}, {}}});
    struct Case {
        const char* what;
        std::vector<Field> fields;  // header fields overwritten
        size_t keep;                // bytes of the file kept (0: all)
    };
    const Case cases[] = {
        {"one byte short", {}, good.size() - 1},
        {"header only", {}, 54},
        {"cut inside the header", {}, 20},
        {"pixel offset past the end", {{10, 0xFFFFFFF0u, 4}}, 0},
        {"pixel offset one too far", {{10, 55, 4}}, 0},
        {"height larger than the data", {{22, 3, 4}}, 0},
        {"height INT32_MIN", {{22, 0x80000000u, 4}}, 0},
        {"width huge", {{18, 0x7FFFFFFFu, 4}}, 0},
        {"width 0", {{18, 0, 4}}, 0},
        {"width negative", {{18, 0xFFFFFFFFu, 4}}, 0},
        {"height 0", {{22, 0, 4}}, 0},
        {"bit count above 255", {{28, 300, 2}}, 0},
        // Found by the fuzzer: row bytes times rows beyond 64 bits.
        {"255 bits, huge width and height", {{28, 255, 2}, {18, 0x7FFFFFFFu, 4}, {22, 0x7FFFFFFFu, 4}}, 0},
    };
    for (const Case& c : cases) {
        MemoryImage image;
        EXPECT_FALSE(Load(Broken(good, c.fields, c.keep), image)) << c.what;
        EXPECT_EQ(image.BitsPointer(), nullptr) << c.what;
    }
}

TEST(BitmapFitsItsData, HeadersTablesAndRowsInsideTheData) {
    // 2 x 2 at 8 bits: 14 + 40 header, 2 colours, rows of 4 bytes.
    std::vector<uint8_t> pal8(54 + 8 + 8, 0);
    testing::PutLE(pal8, 0, 19778, 2);
    testing::PutLE(pal8, 10, 62, 4);
    testing::PutLE(pal8, 14, 40, 4);
    testing::PutLE(pal8, 18, 2, 4);
    testing::PutLE(pal8, 22, 2, 4);
    testing::PutLE(pal8, 26, 1, 2);
    testing::PutLE(pal8, 28, 8, 2);
    testing::PutLE(pal8, 46, 2, 4);
    const auto rgb24 = MakeBitmap(3, {{{}, {}, {}}, {{}, {}, {}}}, false, 24);
    struct Case {
        const char* what;
        const std::vector<uint8_t>* base;
        std::vector<Field> fields;
        size_t keep;  // 0: all
        bool fits;
    };
    const Case cases[] = {
        {"8-bit with two colours", &pal8, {}, 0, true},
        {"24-bit", &rgb24, {}, 0, true},
        {"24-bit one byte short", &rgb24, {}, rgb24.size() - 1, false},
        {"8-bit: all 256 colours claimed, table past the end", &pal8, {{46, 0, 4}}, 0, false},
        {"8-bit: more colours than 8 bits hold", &pal8, {{46, 257, 4}}, 0, false},
        {"info header larger than the data", &rgb24, {{14, 4000, 4}}, 0, false},
        {"info header too small", &rgb24, {{14, 8, 4}}, 0, false},
        {"pixel offset at the end", &rgb24, {{10, uint32_t(rgb24.size()), 4}}, 0, false},
        {"bit count 7", &rgb24, {{28, 7, 2}}, 0, false},
        {"more pixels than an image may hold", &rgb24, {{18, 0x40000, 4}, {22, 0x40000, 4}}, 0, false},
        {"RLE image size past the end", &pal8, {{30, 1, 4}, {34, 100, 4}}, 0, false},
        {"RLE inside", &pal8, {{30, 1, 4}, {34, 8, 4}}, 0, true},
        {"bit fields masks missing", &rgb24, {{28, 16, 2}, {30, 3, 4}}, 54 + 8, false},
        {"cut inside the file header", &rgb24, {}, 12, false},
        {"not BM", &rgb24, {{0, 0x4141, 2}}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clsBMPParser::BitmapFitsItsData(Broken(*c.base, c.fields, c.keep)), c.fits) << c.what;
    for (const char* name : {"Info_A8_R8_G8_B8_Top_Down.bmp", "pal8rle.bmp", "rgb24.bmp", "rgb32.bmp", "rgba32.bmp"}) {
        const auto file = testing::ReadFileBytes(testing::TestDataFileUtf8(std::string("bmp/") + name));
        EXPECT_TRUE(clsBMPParser::BitmapFitsItsData(file)) << name;
    }
}

TEST(BMPParserOwnDecoding, ReadsOnlyTheCallersRange) {
    const std::vector<uint8_t> bitmap = MakeBitmap(1, {{{1, 2, 3, 255}}});
    std::vector<uint8_t> array(7 + bitmap.size() + 5, 0xEE);
    std::memcpy(array.data() + 7, bitmap.data(), bitmap.size());
    MemoryImage image;
    ASSERT_TRUE(clsBMPParser().LoadStream(array, image, 7, int64_t(bitmap.size())));
    EXPECT_EQ(PixelAt(image.BitsPointer(), 1, 1, 0, 0), (Pixel{1, 2, 3, 255}));

    // The same bitmap cut short by the range is not decoded, even though the
    // array goes on.
    MemoryImage cut;
    EXPECT_FALSE(clsBMPParser().LoadStream(array, cut, 7, int64_t(bitmap.size()) - 1));
    // Ranges outside the array.
    EXPECT_FALSE(clsBMPParser().LoadStream(array, cut, -1, 10));
    EXPECT_FALSE(clsBMPParser().LoadStream(array, cut, int64_t(array.size()), 10));
    EXPECT_EQ(cut.BitsPointer(), nullptr);
}

// One of the shared test bitmaps, read and loaded.
struct SharedFile {
    std::vector<uint8_t> bytes;
    MemoryImage image;
};

void LoadSharedFile(const std::string& name, SharedFile& file) {
    file.bytes = testing::ReadFileBytes(testing::TestDataFileUtf8("bmp/" + name));
    ASSERT_GT(file.bytes.size(), 54u) << name;
    ASSERT_TRUE(Load(file.bytes, file.image)) << name;
}

TEST(BMPParserSharedFiles, TopDownFileLoadsUpright) {
    SharedFile file;
    ASSERT_NO_FATAL_FAILURE(LoadSharedFile("Info_A8_R8_G8_B8_Top_Down.bmp", file));
    const std::vector<uint8_t>& bytes = file.bytes;
    const MemoryImage& image = file.image;
    ASSERT_EQ(bytes.size(), 200u);
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 6);
    // The file's first row is the picture's top row.
    for (int32_t x = 0; x < 6; ++x) {
        const uint8_t* filePixel = bytes.data() + 54 + size_t(x) * 4;
        const Pixel top = PixelAt(image.BitsPointer(), 6, 6, x, 0);
        if (image.ImageType() == ImageTypeBitmapPremultiplied)
            EXPECT_EQ(top, (Pixel{filePixel[0], filePixel[1], filePixel[2], filePixel[3]})) << x;
        else
            EXPECT_EQ(top.a, filePixel[3]) << x;
    }
}

TEST(BMPParserSharedFiles, Rgb32WithoutAlphaIsAnOrdinaryBitmap) {
    SharedFile file;
    ASSERT_NO_FATAL_FAILURE(LoadSharedFile("rgb32.bmp", file));
    const std::vector<uint8_t>& bytes = file.bytes;
    const MemoryImage& image = file.image;
    EXPECT_EQ(image.Width(), 127);
    EXPECT_EQ(image.Height(), 64);
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(image.Alpha());
    // Bottom-up file: memory equals the file's pixel block.
    EXPECT_EQ(0, std::memcmp(image.BitsPointer(), bytes.data() + 54, 127 * 64 * 4));
}

}  // namespace
}  // namespace imaging
