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
    bool declaredAllowed;  // DeclaredSizeAllowed: the check before a platform loader
    PngOutcome png;        // for PNG files and the icon's PNG entry
};

const Bomb kBombs[] = {
    {"png-46000-grey-repeated-match.png", false, PngOutcome::TooLarge},
    {"png-23170-1bit.png", false, PngOutcome::TooLarge},
    {"png-4000-rgba-short-stream.png", true, PngOutcome::CannotInflateToSize},
    {"png-adam7-16449540x4.png", true, PngOutcome::CannotInflateToSize},
    {"png-huge-chunk-length.png", true, PngOutcome::BadChunkLength},
    {"png-bad-iccp-23170x20000.png", false, PngOutcome::TooLarge},
    {"bmp-rle4-23170.bmp", false, PngOutcome::NotPng},
    {"gif-65535.gif", false, PngOutcome::NotPng},
    {"jpeg-65500.jpg", false, PngOutcome::NotPng},
    {"ico-png-entry-23170.ico", true, PngOutcome::NotPng},
};

Bytes BombBytes(const char* name) { return testing::ReadFileBytes(testing::TestDataDir() / "bombs" / name); }

TEST(SizeBombs, HeadersAreJudgedBeforeAnyPlatformLoader) {
    for (const Bomb& b : kBombs) {
        const Bytes data = BombBytes(b.file);
        ASSERT_FALSE(data.empty()) << b.file;
        EXPECT_EQ(DeclaredSizeAllowed(data), b.declaredAllowed) << b.file;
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
    for (const char* name : {"gif-65535.gif", "ico-png-entry-23170.ico"}) {
        const Bytes data = BombBytes(name);
        MemoryImage image;  // empty, as the loaders hand it to the parsers
        const bool taken = std::string(name).ends_with(".gif")
                               ? clsGIFparser().LoadStream(data, image, 0, int64_t(data.size()))
                               : clsICOparser().LoadStream(data, 0, 0, image, 0, int64_t(data.size()));
        EXPECT_TRUE(taken) << name;
        EXPECT_EQ(image.BitsPointer(), nullptr) << name;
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
        const Bytes png = test_support::PngWriter().Header(2000, 2000, 8, 0).Chunk("IDAT", z).End().Bytes();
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
