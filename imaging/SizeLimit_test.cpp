// The one size limit of every loader, and the crafted files of
// testdata/bombs: each is refused from its headers, before anything of the
// size it declares is allocated. (How long and how much memory each refusal
// takes is measured by scripts/bomb-replay, not here.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "ImageSizeLimit.h"
#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "PictureLoaderBounds.h"
#include "PngTestWriter.h"
#include "clsGIFparser.h"
#include "clsICOparser.h"
#include "clsPNGParser.h"

namespace imaging {
namespace {

using testing::Bytes;

class Limit {
public:
    explicit Limit(uint64_t bytes) : saved_(Switches()) { Switches().maxImageBytes = bytes; }
    ~Limit() { Switches() = saved_; }

private:
    LibrarySwitches saved_;
};

TEST(ImageSizeLimit, DefaultTakes16384SquaredAndNoMore) {
    struct Case {
        int64_t w, h;
        bool allowed;
    };
    const Case cases[] = {
        {16384, 16384, true},
        {16384, 16385, false},
        {1, int64_t{1} << 28, true},
        {(int64_t{1} << 28) + 1, 1, false},
        {INT32_MAX, INT32_MAX, false},
        {46000, 46000, false},
        {23170, 23170, false},
        {0, 5, false},
        {5, -1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ImageSizeAllowed(c.w, c.h), c.allowed) << c.w << " x " << c.h;
}

TEST(ImageSizeLimit, HostsRefuseBeyondTheSwitch) {
    const Limit small(32 * 32 * 4);
    EXPECT_TRUE(ImageSizeAllowed(32, 32));
    EXPECT_FALSE(ImageSizeAllowed(33, 32));
    MemoryImage image;
    EXPECT_TRUE(image.InitializeDIB(32, -32));
    EXPECT_FALSE(image.InitializeDIB(32, 33));
    EXPECT_EQ(image.BitsPointer(), nullptr);
}

// What every crafted file declares and how each loader must end it.
struct Bomb {
    const char* file;
    // Why the OLE picture loader may not have it ("format: why"); empty when
    // it is no format that loader reads at all.
    const char* loaderRefusal;
    PngOutcome png;  // for PNG files and the icon's PNG entry
};

const Bomb kBombs[] = {
    {"png-46000-grey-repeated-match.png", "", PngOutcome::TooLarge},
    {"png-23170-1bit.png", "", PngOutcome::TooLarge},
    {"png-4000-rgba-short-stream.png", "", PngOutcome::CannotInflateToSize},
    {"png-adam7-16449540x4.png", "", PngOutcome::CannotInflateToSize},
    {"png-huge-chunk-length.png", "", PngOutcome::BadChunkLength},
    {"png-bad-iccp-23170x20000.png", "", PngOutcome::TooLarge},
    {"bmp-rle4-23170.bmp",
     "bitmap: image 23170\xC3\x97"
     "23170 over the 256-megapixel limit",
     PngOutcome::NotPng},
    {"bmp-rle8-16384-ends-at-once.bmp",
     "bitmap: image 16384\xC3\x97"
     "16384 but its 2 bytes of RLE codes reach only 16384 pixels",
     PngOutcome::NotPng},
    {"gif-65535.gif",
     "GIF: screen 65535\xC3\x97"
     "65535 over the 256-megapixel limit",
     PngOutcome::NotPng},
    {"gif-8192-end-code-only.gif",
     "GIF: frame 8192\xC3\x97"
     "8192 but its 1 bytes of LZW data give at most 3 pixels",
     PngOutcome::NotPng},
    {"jpeg-65500.jpg",
     "JPEG: frame 65500\xC3\x97"
     "65500 over the 256-megapixel limit",
     PngOutcome::NotPng},
    {"emf-16384.emf",
     "metafile: frame 16384\xC3\x97"
     "16384 over the 16-megapixel limit for drawings",
     PngOutcome::NotPng},
    {"emf-200000.emf",
     "metafile: frame 200000\xC3\x97"
     "200000 over the 16-megapixel limit for drawings",
     PngOutcome::NotPng},
    {"wmf-32767-inches.wmf",
     "metafile: frame 3145632\xC3\x97"
     "3145632 over the 16-megapixel limit for drawings",
     PngOutcome::NotPng},
    {"ico-png-entry-23170.ico", "", PngOutcome::NotPng},
};

Bytes BombBytes(const char* name) { return testing::ReadFileBytes(testing::TestDataDir() / "bombs" / name); }

TEST(SizeBombs, NoneReachesThePictureLoader) {
    for (const Bomb& b : kBombs) {
        const Bytes data = BombBytes(b.file);
        ASSERT_FALSE(data.empty()) << b.file;
        const LoaderVerdict verdict = JudgeForPictureLoader(data);
        EXPECT_FALSE(verdict.Allowed()) << b.file;
        EXPECT_EQ(verdict.format.empty() ? "" : verdict.format + ": " + verdict.refusal, b.loaderRefusal) << b.file;
    }
}

TEST(SizeBombs, PngFilesAreRefusedByOurDecoder) {
    for (const Bomb& b : kBombs) {
        if (b.png == PngOutcome::NotPng) continue;
        for (bool zlib : {true, false}) {
            const LibrarySwitches saved = Switches();
            Switches().zlibEnabled = zlib;
            Switches().gdiplusEnabled = false;
            const Bytes data = BombBytes(b.file);
            MemoryImage image;
            clsPNGParser parser;
            EXPECT_TRUE(parser.LoadStream(data, image, 0, int64_t(data.size()))) << b.file;
            EXPECT_EQ(image.BitsPointer(), nullptr) << b.file;
            EXPECT_EQ(parser.LastOutcome(), b.png) << b.file << ": " << PngOutcomeName(parser.LastOutcome());
            Switches() = saved;
        }
    }
}

TEST(SizeBombs, GifAndIconAreTakenWithoutAPicture) {
    // 65535 entries: a count that once read as -1, after which the data went
    // on to the picture loader. The first entry is the PNG.
    const Bytes png = testing::PngWriter().Header(23170, 23170, 8, 6).ImageData(Bytes(32, 0)).End().Bytes();
    Bytes manyEntries = {0, 0, 1, 0, 0xFF, 0xFF};
    const uint32_t size = uint32_t(png.size()), offset = 6 + 16 * 65535;
    const Bytes first = {0,
                         0,
                         0,
                         0,
                         1,
                         0,
                         32,
                         0,
                         uint8_t(size),
                         uint8_t(size >> 8),
                         0,
                         0,
                         uint8_t(offset),
                         uint8_t(offset >> 8),
                         uint8_t(offset >> 16),
                         0};
    manyEntries.insert(manyEntries.end(), first.begin(), first.end());
    manyEntries.resize(offset, 0);
    manyEntries.insert(manyEntries.end(), png.begin(), png.end());
    struct Case {
        const char* what;
        Bytes data;
        const char* reason;
    };
    const Case cases[] = {
        {"gif-65535.gif", BombBytes("gif-65535.gif"),
         "GIF: frame 65535\xC3\x97"
         "65535 over the 256-megapixel limit"},
        {"gif-8192-end-code-only.gif", BombBytes("gif-8192-end-code-only.gif"),
         "GIF: frame 8192\xC3\x97"
         "8192 but its 1 bytes of LZW data give at most 3 pixels"},
        {"ico-png-entry-23170.ico", BombBytes("ico-png-entry-23170.ico"),
         "icon: PNG entry: image 23170\xC3\x97"
         "23170 over the 256-megapixel limit"},
        {"65535 icon entries", manyEntries,
         "icon: PNG entry: image 23170\xC3\x97"
         "23170 over the 256-megapixel limit"},
    };
    for (const Case& c : cases) {
        MemoryImage image;  // empty, as the loaders hand it to the parsers
        std::string reason;
        bool taken;
        if (std::string(c.what).ends_with(".gif")) {
            clsGIFparser gif;
            taken = gif.LoadStream(c.data, image, 0, int64_t(c.data.size()));
            reason = gif.RefusalReason();
        } else {
            clsICOparser icon;
            taken = icon.LoadStream(c.data, 0, 0, image, 0, int64_t(c.data.size()));
            reason = icon.RefusalReason();
        }
        EXPECT_TRUE(taken) << c.what;
        EXPECT_EQ(image.BitsPointer(), nullptr) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

TEST(SizeBombs, MostCompressibleRealStreamStillLoads) {
    // 2000 x 2000 black grey picture at zlib's best: close to deflate's
    // 1032 : 1, and a real picture all the same.
    const std::vector<uint8_t> raw(size_t(2000) * 2001, 0);
    for (bool zlib : {true, false}) {
        const LibrarySwitches saved = Switches();
        Switches().zlibEnabled = zlib;
        Switches().gdiplusEnabled = false;
        uLongf size = compressBound(uLong(raw.size()));
        Bytes z(size);
        ASSERT_EQ(compress2(z.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
        z.resize(size);
        ASSERT_GT(raw.size(), z.size() * 1000);
        const Bytes png = testing::PngWriter().Header(2000, 2000, 8, 0).Chunk("IDAT", z).End().Bytes();
        MemoryImage image;
        clsPNGParser parser;
        EXPECT_TRUE(parser.LoadStream(png, image, 0, int64_t(png.size())));
        EXPECT_EQ(parser.LastOutcome(), PngOutcome::Decoded) << PngOutcomeName(parser.LastOutcome());
        EXPECT_EQ(image.Width(), 2000);
        Switches() = saved;
    }
}

}  // namespace
}  // namespace imaging
