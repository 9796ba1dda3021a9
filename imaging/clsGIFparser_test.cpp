// The GIF parser on GIFs made here field by field and on the shared test GIFs:
// first frame at its own size, transparency, extensions, damaged and refused data.
#include "clsGIFparser.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ImageFixtures.h"
#include "MemoryImage.h"

namespace imaging {
namespace {

using testing::Bytes;
using testing::GifBuilder;
using testing::PixelAt;
using testing::Rgb;
using Pixel = std::array<uint8_t, 4>;

// Entries are red, green, blue, while pixels read back as blue, green, red, alpha: entry 0 comes
// out as 30, 20, 10. No entry reads the same in both orders, so swapped channels show up in the
// checks.
const std::vector<Rgb> kFourColours = {{10, 20, 30}, {200, 0, 0}, {0, 200, 0}, {0, 0, 200}};

// A negative length stands for the size of the whole array, and the offset is not taken off it. A
// new parser for each call means that no limit or refusal reason carries over from one load to the
// next.
bool Load(const Bytes& gif, MemoryImage& image, int64_t offset = 0, int64_t length = -1) {
    clsGIFparser parser;
    return parser.LoadStream(gif, image, offset, length < 0 ? int64_t(gif.size()) : length);
}

// Pixel at picture column x and row y counted from the top.
Pixel At(const MemoryImage& image, int x, int yFromTop) {
    // The host keeps its rows bottom-up, so the row is turned round here: in a picture 2 high, row
    // 0 from the top is stored row 1.
    return PixelAt(image.BitsPointer(), image.Width(), x, image.Height() - 1 - yFromTop);
}

// A 3 x 2 picture using all four colours: top row 0 1 2, bottom row 3 0 1.
const Bytes kPicture = {0, 1, 2, 3, 0, 1};

// With no control block or comment the layout is fixed: 13 bytes of header and screen descriptor,
// 12 of colour table, then the image descriptor at offset 25. The width 0 case below patches a
// byte by that count.
Bytes OpaqueGif() { return GifBuilder(3, 2).GlobalTable(kFourColours).Image(0, 0, 3, 2, kPicture).Trailer().bytes(); }

// Index 0 is a valid transparent index, so it must not be mistaken for "no transparency"; the flag
// in the control block decides that.
TEST(GIFparser, TransparentIndexZeroWithFourColours) {
    const Bytes gif = GifBuilder(3, 2)
                          .GlobalTable(kFourColours)
                          .GraphicControl(true, 0)
                          .Image(0, 0, 3, 2, kPicture)
                          .Trailer()
                          .bytes();
    MemoryImage image;
    ASSERT_TRUE(Load(gif, image));
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 2);
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(image.ImageType(), ImageTypeGIF);
    // A transparent pixel has its colour bytes cleared too, not just its alpha: the table's 30,
    // 20, 10 must not survive.
    EXPECT_EQ(At(image, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(image, 1, 0), (Pixel{0, 0, 200, 255}));  // blue, green, red, alpha
    EXPECT_EQ(At(image, 2, 0), (Pixel{0, 200, 0, 255}));
    EXPECT_EQ(At(image, 0, 1), (Pixel{200, 0, 0, 255}));
    // The bottom row is 3 0 1, so its middle pixel has index 0 again and is cleared like the top
    // left one.
    EXPECT_EQ(At(image, 1, 1), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(At(image, 2, 1), (Pixel{0, 0, 200, 255}));
}

TEST(GIFparser, WithoutTransparencyTheFrameIsOpaque) {
    struct Case {
        const char* what;
        Bytes gif;
    };
    // Where a control block is present it names index 0, which the picture uses, so a parser that
    // looked at the index without the flag would clear pixel (0, 0). In the third case the last
    // control block before the image is the one that counts.
    const Case cases[] = {
        {"no graphic control block", OpaqueGif()},
        {"graphic control with the flag clear", GifBuilder(3, 2)
                                                    .GlobalTable(kFourColours)
                                                    .GraphicControl(false, 0)
                                                    .Image(0, 0, 3, 2, kPicture)
                                                    .Trailer()
                                                    .bytes()},
        {"a later control block without the flag replaces an earlier one", GifBuilder(3, 2)
                                                                               .GlobalTable(kFourColours)
                                                                               .GraphicControl(true, 0)
                                                                               .GraphicControl(false, 0)
                                                                               .Image(0, 0, 3, 2, kPicture)
                                                                               .Trailer()
                                                                               .bytes()},
        {"GIF87a", GifBuilder(3, 2, "GIF87a").GlobalTable(kFourColours).Image(0, 0, 3, 2, kPicture).Trailer().bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage image;
        ASSERT_TRUE(Load(c.gif, image));
        // The alpha bytes are 0 here, yet the pixels are opaque; Alpha() is what tells this
        // picture from one with transparent pixels.
        EXPECT_FALSE(image.Alpha());
        EXPECT_EQ(image.ImageType(), ImageTypeGIF);
        // Colours as the table gives them; the alpha bytes are left 0, as GDI
        // drawing would leave them.
        EXPECT_EQ(At(image, 0, 0), (Pixel{30, 20, 10, 0}));
        EXPECT_EQ(At(image, 1, 1), (Pixel{30, 20, 10, 0}));
        EXPECT_EQ(At(image, 0, 1), (Pixel{200, 0, 0, 0}));
    }
}

TEST(GIFparser, OnlyTheFirstFrameAtItsOwnSize) {
    // A 20 x 10 screen; the first frame is 3 x 2 at (5, 4), the second frame
    // covers the screen with colour 3 and makes colour 1 transparent.
    Bytes second(200, 3);
    const Bytes gif = GifBuilder(20, 10)
                          .GlobalTable(kFourColours)
                          .Looping()
                          .Image(5, 4, 3, 2, kPicture)
                          .GraphicControl(true, 1)
                          .Image(0, 0, 20, 10, second)
                          .Trailer()
                          .bytes();
    MemoryImage image;
    ASSERT_TRUE(Load(gif, image));
    // The size comes from the image descriptor, not from the 20 x 10 screen, and the frame's
    // position (5, 4) adds no margin.
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Height(), 2);
    EXPECT_FALSE(image.Alpha()) << "the second frame's control block belongs to it";
    // This pixel has index 1, the one the second frame's control block makes transparent. It keeps
    // its red because parsing stops at the first image.
    EXPECT_EQ(At(image, 1, 0), (Pixel{0, 0, 200, 0}));
    EXPECT_EQ(At(image, 0, 1), (Pixel{200, 0, 0, 0}));
}

TEST(GIFparser, ExtensionsAndStrayZerosBeforeTheImageAreSkipped) {
    // After the introducer and label come a 12-byte block, a 2-byte sub-block with the text and
    // the closing 0.
    const Bytes plainText = {0x21, 0x01, 12, 0, 0, 0, 0, 10, 0, 10, 0, 8, 8, 0, 1, 2, 'h', 'i', 0};
    // The label 0x42 has no meaning to the parser, so only the length bytes lead past it: 3 bytes,
    // 2 bytes, then the 0 that ends the chain.
    const Bytes unknown = {0x21, 0x42, 3, 'x', 'y', 'z', 2, 'a', 'b', 0};
    // A sub-block holds at most 255 bytes, so the comment needs more than one and the skipping has
    // to loop. The unknown extension stands between the control block and the image to show that
    // it does not cancel the transparency.
    const Bytes gif = GifBuilder(3, 2)
                          .GlobalTable(kFourColours)
                          .Comment("made by a test; 300 characters " + std::string(300, '.'))
                          .Raw({0, 0})
                          .Looping()
                          .Raw(plainText)
                          .GraphicControl(true, 2)
                          .Raw(unknown)
                          .Image(0, 0, 3, 2, kPicture)
                          .Trailer()
                          .bytes();
    MemoryImage image;
    ASSERT_TRUE(Load(gif, image));
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(At(image, 2, 0), (Pixel{0, 0, 0, 0}));      // index 2: transparent
    EXPECT_EQ(At(image, 1, 0), (Pixel{0, 0, 200, 255}));  // index 1
}

TEST(GIFparser, LocalTableReplacesTheGlobalOne) {
    const std::vector<Rgb> local = {{1, 2, 3}, {4, 5, 6}};
    struct Case {
        const char* what;
        Bytes gif;
    };
    // The second case has no global table, which is fine as long as the frame brings its own; data
    // with neither is refused, as tested further down.
    const Case cases[] = {
        {"with a global table", GifBuilder(2, 1)
                                    .GlobalTable(kFourColours)
                                    .GraphicControl(true, 0)
                                    .Image(0, 0, 2, 1, {0, 1}, local)
                                    .Trailer()
                                    .bytes()},
        {"with no global table",
         GifBuilder(2, 1).GraphicControl(true, 0).Image(0, 0, 2, 1, {0, 1}, local).Trailer().bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage image;
        ASSERT_TRUE(Load(c.gif, image));
        EXPECT_EQ(At(image, 0, 0), (Pixel{0, 0, 0, 0}));
        // Entry 1 of the local table, 4, 5, 6, in blue, green, red order. The global entry 1 would
        // have given 0, 0, 200.
        EXPECT_EQ(At(image, 1, 0), (Pixel{6, 5, 4, 255}));
    }
}

TEST(GIFparser, IndexPastTheTableIsBlack) {
    // Two colours in the table, index 3 in the picture (code size 2 allows it).
    const Bytes gif = GifBuilder(2, 1)
                          .GlobalTable({{9, 9, 9}, {8, 8, 8}})
                          .GraphicControl(true, 0)
                          .Image(0, 0, 2, 1, {3, 1})
                          .Trailer()
                          .bytes();
    MemoryImage image;
    ASSERT_TRUE(Load(gif, image));
    // Opaque black, not transparent: only index 0 was declared transparent, and an index past the
    // table does not count as it.
    EXPECT_EQ(At(image, 0, 0), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(At(image, 1, 0), (Pixel{8, 8, 8, 255}));
}

TEST(GIFparser, InterlacedFrameMatchesTheSameFrameStraight) {
    // Eleven rows give all four interlace passes something to do, in unequal shares: rows 0 and 8,
    // then 4, then 2, 6, 10, then 1, 3, 5, 7, 9.
    Bytes picture(7 * 11);
    // Starts 0 1 2 0 1 3 and stays below 4, so each index has a colour. No two of the 11 rows are
    // alike, so a row put in the wrong place changes the result.
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint8_t((i * 7 / 5) % 4);
    const Bytes straight = GifBuilder(7, 11).GlobalTable(kFourColours).Image(0, 0, 7, 11, picture).Trailer().bytes();
    const Bytes interlaced =
        GifBuilder(7, 11).GlobalTable(kFourColours).Image(0, 0, 7, 11, picture, {}, true).Trailer().bytes();
    MemoryImage a, b;
    ASSERT_TRUE(Load(straight, a));
    ASSERT_TRUE(Load(interlaced, b));
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    // The size checks above must stop the test on a mismatch, since this compares as many bytes as
    // the first image has in both buffers.
    EXPECT_EQ(0, std::memcmp(a.BitsPointer(), b.BitsPointer(), size_t(a.ScanWidth()) * a.Height()));
}

TEST(GIFparser, SignatureIgnoresCase) {
    struct Case {
        std::string signature;
        bool taken;
    };
    const Case cases[] = {
        {"GIF89a", true},  {"gif89a", true},  {"GiF87A", true},  {"gIf89A", true},
        {"GIF88a", false}, {"GIF89b", false}, {"GIF 9a", false}, {"\x89PNG\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        Bytes gif = OpaqueGif();
        // Each signature is six bytes long, so only the signature changes and the rest stays a
        // good GIF.
        std::copy(c.signature.begin(), c.signature.end(), gif.begin());
        MemoryImage image;
        // The image starts 4 wide, unlike the 3-wide GIF, so the width afterwards tells whether
        // the load touched it.
        ASSERT_TRUE(image.InitializeDIB(4, 4));
        EXPECT_EQ(Load(gif, image), c.taken);
        if (c.taken) {
            EXPECT_EQ(image.Width(), 3);
        } else {
            EXPECT_EQ(image.Width(), 4) << "a refused GIF leaves the image alone";
        }
    }
}

TEST(GIFparser, RefusedDataLeavesTheImageAlone) {
    struct Case {
        const char* what;
        Bytes gif;
    };
    const Case cases[] = {
        {"no colour table at all", GifBuilder(3, 2).Image(0, 0, 3, 2, kPicture).Trailer().bytes()},
        {"no image before the trailer", GifBuilder(3, 2).GlobalTable(kFourColours).Comment("x").Trailer().bytes()},
        {"unknown block",
         GifBuilder(3, 2).GlobalTable(kFourColours).Raw({0x55}).Image(0, 0, 3, 2, kPicture).Trailer().bytes()},
        {"frame of width 0",
         [] {
             Bytes g = OpaqueGif();
             // Byte 5 of the descriptor is the low byte of the width, at offset 30. The high byte
             // is already 0 for a width of 3, so clearing this one makes the width 0.
             g[13 + 12 + 5] = 0;  // header and table, then the descriptor's width
             return g;
         }()},
        {"shorter than a signature", Bytes{'G', 'I', 'F'}},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage image;
        ASSERT_TRUE(image.InitializeDIB(4, 4));
        // A type other than GIF is set first, so that a refusal which changed only the type would
        // be noticed as well.
        image.SetImageType(ImageTypePNG);
        EXPECT_FALSE(Load(c.gif, image));
        EXPECT_EQ(image.Width(), 4);
        EXPECT_EQ(image.ImageType(), ImageTypePNG);
    }
}

TEST(GIFparser, DataThatEndsEarlyIsTakenButGivesNoPicture) {
    const Bytes whole = GifBuilder(3, 2)
                            .GlobalTable(kFourColours)
                            .GraphicControl(true, 0)
                            .Comment("abc")
                            .Image(0, 0, 3, 2, kPicture)
                            .bytes();  // no trailer
    // Cut inside the sub-blocks, inside the descriptor, in the comment, in
    // the control block, and right after the screen descriptor.
    const size_t imageAt = 13 + 12 + 8 + 7;  // header, table, control block, comment
    // The image block starts at 40. Cutting at 45 leaves half of its ten-byte descriptor, 36 stops
    // before the comment's text, 29 halves the control block, 11 ends within the screen
    // descriptor, and 13 leaves out the colour table that the header announces.
    for (size_t length :
         {whole.size() - 1, imageAt + 5, size_t(13 + 12 + 8 + 3), size_t(13 + 12 + 4), size_t(11), size_t(13)}) {
        SCOPED_TRACE(length);
        MemoryImage image;
        ASSERT_TRUE(image.InitializeDIB(4, 4));
        // True although nothing was decoded: data that breaks off after a good signature is taken,
        // which keeps the loader from going on, and the earlier 4 x 4 picture is dropped.
        EXPECT_TRUE(Load(whole, image, 0, int64_t(length)));
        EXPECT_EQ(image.BitsPointer(), nullptr);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.ImageType(), ImageTypeNone);
    }
    // The complete data without its trailer is still a good GIF.
    MemoryImage image;
    // The trailer is not needed because the parser looks no further than the end of the first
    // image.
    EXPECT_TRUE(Load(whole, image));
    EXPECT_EQ(image.Width(), 3);
}

TEST(GIFparser, ReadsFromTheGivenOffsetAndLengthOnly) {
    const Bytes gif = OpaqueGif();
    Bytes array = gif;
    // If the offset were ignored, the signature check would meet 0xAA and refuse the data.
    array.insert(array.begin(), 5, uint8_t{0xAA});
    array.insert(array.end(), 7, 0x21);  // would be a broken extension if read
    MemoryImage image;
    ASSERT_TRUE(Load(array, image, 5, int64_t(gif.size())));
    EXPECT_EQ(image.Width(), 3);
    // A length past the array's end is cut to the array.
    MemoryImage again;
    // The cut range now includes the seven 0x21 bytes, but they lie behind the first image and are
    // not reached.
    ASSERT_TRUE(Load(array, again, 5, 1 << 30));
    EXPECT_EQ(again.Width(), 3);
}

struct SharedGif {
    const char* file;
    int32_t width, height;
    bool alpha;
};

TEST(GIFparser, SharedTestFiles) {
    const SharedGif files[] = {
        {"sample_1.gif", 10, 10, false},
        {"interlaced.gif", 32, 32, false},
        {"alpha_gif_a.gif", 256, 256, true},
    };
    for (const SharedGif& f : files) {
        SCOPED_TRACE(f.file);
        const Bytes bytes = testing::ReadFileBytes(testing::TestDataDir() / "gif" / f.file);
        // An empty read ends the test here, so that it is not taken for a parser failure; the
        // files after it are then not tried.
        ASSERT_FALSE(bytes.empty());
        MemoryImage image;
        ASSERT_TRUE(Load(bytes, image));
        EXPECT_EQ(image.Width(), f.width);
        EXPECT_EQ(image.Height(), f.height);
        EXPECT_EQ(image.Alpha(), f.alpha);
        EXPECT_EQ(image.ImageType(), ImageTypeGIF);
    }
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

TEST(GIFparser, AFrameAboveTheLimitIsRefusedLikeAnUnreadableOne) {
    const Bytes gif = OpaqueGif();
    clsGIFparser parser;
    // The limit has to be set before the load, and on a parser made here because Load() uses its
    // own. The frame is 3 x 2, and 6 would still let it through, as only a frame with more pixels
    // than the limit is refused.
    parser.SetMaxFramePixels(5);  // the frame has 6
    MemoryImage image;
    ASSERT_TRUE(image.InitializeDIB(4, 4));
    EXPECT_FALSE(parser.LoadStream(gif, image, 0, int64_t(gif.size())));
    EXPECT_EQ(image.Width(), 4);
}

}  // namespace
}  // namespace imaging
