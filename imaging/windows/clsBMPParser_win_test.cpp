// The bitmap parser's platform path: bitmaps of other depths, metafiles and
// truncated data through the OLE picture loader.
#include "clsBMPParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "MemoryImage.h"
#include "TestSupport.h"
#include "PictureObjects.h"
#include "PlatformDecoders.h"
#include "cls32bppDIB.h"
#include "mdlParsers_win.h"

namespace imaging {
namespace {

using testing::Pixel;
using testing::PixelAt;

// The pixel (x, y from the top) of a bottom-up 24-bit file.
Pixel Pixel24(const std::vector<uint8_t>& file, int32_t width, int32_t height, int32_t x, int32_t y) {
    const size_t offset = size_t(file[10]) | size_t(file[11]) << 8;
    const size_t row = ((size_t(width) * 24 + 31) & ~size_t(31)) / 8;
    const uint8_t* p = file.data() + offset + size_t(height - 1 - y) * row + size_t(x) * 3;
    return Pixel{p[0], p[1], p[2], 0};
}

bool SameColour(Pixel a, Pixel b) { return a.b == b.b && a.g == b.g && a.r == b.r; }

// The parser as the image's loaders run it: with the OLE picture loader.
clsBMPParser WithPictureLoader() {
    clsBMPParser parser;
    LendPlatformDecoders(parser);
    return parser;
}

TEST(BMPParserPictureLoader, TwentyFourBitFileIsAnOrdinaryBitmap) {
    const std::string path = testing::TestDataFileUtf8("bmp/rgb24.bmp");
    const auto file = testing::ReadFileBytes(path);
    ASSERT_GT(file.size(), 54u);
    cls32bppDIB image;
    ASSERT_TRUE(image.LoadPicture_File(std::wstring(path.begin(), path.end()), 0, 0, false));
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(image.Alpha());
    ASSERT_EQ(image.Width(), 127);
    ASSERT_EQ(image.Height(), 64);
    int mismatches = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 127; ++x)
            mismatches += !SameColour(PixelAt(image.BitsPointer(), 127, 64, x, y), Pixel24(file, 127, 64, x, y));
    EXPECT_EQ(mismatches, 0);
}

TEST(BMPParserPictureLoader, EightBitRunLengthFileShowsItsPalettePicture) {
    // The suite's 8-bit RLE bitmap is a dithered version of its 24-bit one:
    // every pixel must be a palette colour, and the picture must be close
    // to the 24-bit one on average.
    const std::string path = testing::TestDataFileUtf8("bmp/pal8rle.bmp");
    const auto file = testing::ReadFileBytes(path);
    const auto file24 = testing::ReadFileBytes(testing::TestDataFileUtf8("bmp/rgb24.bmp"));
    ASSERT_GT(file.size(), 54u + 252u * 4u);
    cls32bppDIB image;
    ASSERT_TRUE(image.LoadPicture_File(std::wstring(path.begin(), path.end()), 0, 0, false));
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(image.Alpha());
    ASSERT_EQ(image.Width(), 127);
    ASSERT_EQ(image.Height(), 64);
    const uint32_t colours = uint32_t(file[46]) | uint32_t(file[47]) << 8;
    ASSERT_EQ(colours, 252u);
    int outsidePalette = 0;
    double difference = 0;
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 127; ++x) {
            const Pixel p = PixelAt(image.BitsPointer(), 127, 64, x, y);
            bool found = false;
            for (uint32_t i = 0; i < colours && !found; ++i)
                found = SameColour(p, Pixel{file[54 + i * 4], file[55 + i * 4], file[56 + i * 4], 0});
            outsidePalette += !found;
            const Pixel q = Pixel24(file24, 127, 64, x, y);
            difference += std::abs(p.b - q.b) + std::abs(p.g - q.g) + std::abs(p.r - q.r);
        }
    EXPECT_EQ(outsidePalette, 0);
    EXPECT_LT(difference / (127 * 64 * 3), 32.0);
}

TEST(BMPParserPictureLoader, EightBitPaletteBitmapMadeHere) {
    // 2 x 2, 8 bits, palette of two colours; rows bottom-up, 4 bytes each.
    std::vector<uint8_t> bytes(54 + 8 + 8, 0);
    testing::PutLE(bytes, 0, 19778, 2);
    testing::PutLE(bytes, 2, uint32_t(bytes.size()), 4);
    testing::PutLE(bytes, 10, 62, 4);
    testing::PutLE(bytes, 14, 40, 4);
    testing::PutLE(bytes, 18, 2, 4);
    testing::PutLE(bytes, 22, 2, 4);
    testing::PutLE(bytes, 26, 1, 2);
    testing::PutLE(bytes, 28, 8, 2);
    testing::PutLE(bytes, 46, 2, 4);                             // colours used
    const uint8_t palette[8] = {200, 100, 50, 0, 0, 0, 255, 0};  // BGR0: blue-ish, red
    std::memcpy(bytes.data() + 54, palette, 8);
    const uint8_t rows[8] = {0, 1, 0, 0,   // bottom row: colour 0, colour 1
                             1, 1, 0, 0};  // top row: colour 1, colour 1
    std::memcpy(bytes.data() + 62, rows, 8);

    MemoryImage image;  // a host that is not a DIB of its own
    ASSERT_TRUE(WithPictureLoader().LoadStream(bytes, image, 0, int64_t(bytes.size())));
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    EXPECT_FALSE(image.Alpha());
    ASSERT_EQ(image.Width(), 2);
    ASSERT_EQ(image.Height(), 2);
    EXPECT_TRUE(SameColour(PixelAt(image.BitsPointer(), 2, 2, 0, 1), Pixel{200, 100, 50, 0}));
    EXPECT_TRUE(SameColour(PixelAt(image.BitsPointer(), 2, 2, 1, 1), Pixel{0, 0, 255, 0}));
    EXPECT_TRUE(SameColour(PixelAt(image.BitsPointer(), 2, 2, 0, 0), Pixel{0, 0, 255, 0}));
}

TEST(BMPParserPictureLoader, TruncatedBitmapsAreNotHandedToTheLoader) {
    // The platform loader (under Wine) reads a short bitmap past its end;
    // a bitmap whose rows do not fit its data is refused before it.
    std::vector<std::vector<Pixel>> rows(16, std::vector<Pixel>(16, Pixel{10, 20, 30, 255}));
    for (uint16_t bits : {uint16_t(32), uint16_t(24)}) {
        const auto whole = testing::MakeBitmap(16, rows, false, bits);
        for (size_t keep : {whole.size() - 1, whole.size() / 2, size_t(60)}) {
            std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(keep));
            cls32bppDIB image;
            EXPECT_FALSE(image.LoadPicture_Stream(cut, 0, 0, 0, 0, false)) << bits << " bits, " << keep;
            EXPECT_EQ(image.handle(), nullptr);
        }
        cls32bppDIB image;
        EXPECT_TRUE(image.LoadPicture_Stream(whole, 0, 0, 0, 0, false)) << bits << " bits, whole";
    }
}

TEST(BMPParserPictureLoader, IconsNeverReachTheLoader) {
    // The loader decodes an icon's entries, PNG ones too, without our checks:
    // icons are our icon parser's alone, sound ones included.
    std::vector<uint8_t> broken(80, 0);  // an icon directory whose entries lie far outside the data
    broken[2] = 1;
    broken[4] = 0x42;  // 66 entries claimed
    const std::vector<uint8_t> sound = testing::ReadFileBytes(testing::TestDataFileUtf8("ico/smile.ico"));
    ASSERT_GT(sound.size(), 57u);
    for (const std::vector<uint8_t>* bytes : {&std::as_const(broken), &sound}) {
        MemoryImage image;
        clsBMPParser parser = WithPictureLoader();
        EXPECT_FALSE(parser.LoadStream(*bytes, image, 0, int64_t(bytes->size())));
        EXPECT_EQ(image.BitsPointer(), nullptr);
        EXPECT_EQ(parser.RefusalReason(), "");  // no format of the loader's: the icon parser speaks for it
    }
}

// The bytes of an enhanced metafile of 40 x 30 pixels with a red
// rectangle (10, 10)-(30, 20) in it.
std::vector<uint8_t> MetafileBytes() {
    HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX), dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    RECT frame{0, 0, MulDiv(40, 2540, dpiX), MulDiv(30, 2540, dpiY)};  // HIMETRIC
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    RECT inner{10, 10, 30, 20};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(meta, &inner, brush);
    DeleteObject(brush);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    std::vector<uint8_t> bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(bytes.size()), bytes.data());
    DeleteEnhMetaFile(emf);
    return bytes;
}

TEST(BMPParserPictureLoader, MetafileUntouchedPixelsBecomeTransparent) {
    const auto bytes = MetafileBytes();
    ASSERT_GT(bytes.size(), 57u);
    cls32bppDIB image;
    ASSERT_TRUE(image.LoadPicture_Stream(bytes, 0, 0, 0, 0, false));
    EXPECT_EQ(image.ImageType(), ImageTypeEnhMetafile);
    EXPECT_TRUE(image.Alpha());
    ASSERT_NEAR(image.Width(), 40, 1);
    ASSERT_NEAR(image.Height(), 30, 1);
    const int32_t w = image.Width(), h = image.Height();
    EXPECT_EQ(PixelAt(image.BitsPointer(), w, h, 1, 1), (Pixel{0, 0, 0, 0})) << "untouched corner";
    EXPECT_EQ(PixelAt(image.BitsPointer(), w, h, w - 2, h - 2), (Pixel{0, 0, 0, 0}));
    const Pixel centre = PixelAt(image.BitsPointer(), w, h, 20, 15);
    EXPECT_EQ(centre, (Pixel{0, 0, 255, 255})) << "drawn, opaque";
    // Upright: the rectangle's top edge is near row 10, not near row 20.
    EXPECT_EQ(PixelAt(image.BitsPointer(), w, h, 20, 7).a, 0);
    EXPECT_EQ(PixelAt(image.BitsPointer(), w, h, 20, 12).a, 255);
}

TEST(BMPParserPictureLoader, MetafileFrameBeyondTheCapIsRefused) {
    // The same metafile with its frame (0.01 mm) made 16384 pixels square at 96 dpi.
    auto bytes = MetafileBytes();
    ASSERT_GT(bytes.size(), 40u);
    const int32_t himetric = 16384 * 2540 / 96;
    std::memcpy(&bytes[32], &himetric, 4);
    std::memcpy(&bytes[36], &himetric, 4);
    cls32bppDIB image;
    EXPECT_FALSE(image.LoadPicture_Stream(bytes, 0, 0, 0, 0, false));
    EXPECT_EQ(image.RefusalReason(),
              "metafile: frame 16384\xC3\x97"
              "16384 over the 16-megapixel limit for drawings");
}

TEST(BMPParserPictureLoader, EmptyPictureIsRefused) {
    cls32bppDIB image;
    EXPECT_FALSE(ConvertBitmapPicture(nullptr, image, 0));
}

}  // namespace
}  // namespace imaging
