// The icon and cursor parser on icons made here (every bit depth, masks, PNG
// entries, cursors, broken directories and entries) and on the shared icons.
#include "clsICOparser.h"

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "MemoryImage.h"
#include "PngTestWriter.h"

namespace imaging {
namespace {

using testing::Bytes;
using testing::DibEntry;
using testing::IconEntrySpec;
using testing::IconFile;
using testing::PixelAt;
using Pixel = std::array<uint8_t, 4>;
using Entry = clsICOparser::DirectoryEntry;

// Each call builds its own parser, so no directory entries or refusal reason carry over from one
// load to the next. A size left at 0 reaches LoadStream as a value below 1 and therefore asks for
// 48.
bool Load(const Bytes& file, MemoryImage& image, int32_t cx = 0, int32_t cy = 0) {
    clsICOparser parser;
    return parser.LoadStream(file, cx, cy, image, 0, int64_t(file.size()));
}

// Palette entries are blue, green, red, reserved: 0x00RRGGBB little-endian.
const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0x405060, 0x708090, 0xA0B0C0};

// Colour of each test pixel, as the palette or the direct formats store it.
uint32_t IndexFor(int x, int y, uint16_t bits) {
    // The factor 3 makes the value change from row to row as well as along a row, so swapped axes
    // or a shifted row show up. At 1 bit this gives a checkerboard, since x + 3y is odd exactly
    // when x + y is.
    const uint32_t i = uint32_t(x + 3 * y);
    switch (bits) {
        case 1: return i % 2;
        case 4:
        // The remainder keeps the index inside the eight colours of kPalette, also at 8 bits,
        // where a pixel could hold up to 255.
        case 8: return i % 8;
        // 2113 is 2 * 1024 + 2 * 32 + 1, so each step of i adds 2 to red, 2 to green and 1 to blue
        // until a field carries over. The mask clears the top bit, which the 5-5-5 layout does not
        // use.
        case 16: return (i * 2113u) & 0x7FFF;
        // The OR comes after the product, so a carry into the top byte does no harm. Pixel (255,
        // 255) has i = 1020 and a product of 0x040403F4, and its alpha still ends up as 255.
        default: return 0xFF000000u | (i * 0x010203u);
    }
}

// Computes the pixel in memory order (blue, green, red, alpha) from the same IndexFor that fills
// the entry. The alpha is 255 throughout, so callers must handle masked pixels themselves.
Pixel Expected(int x, int y, uint16_t bits) {
    const uint32_t v = IndexFor(x, y, bits);
    if (bits <= 8) {
        const uint32_t c = kPalette[v];
        // The low byte is blue: index 4 is 0x102030 and becomes {0x30, 0x20, 0x10, 255}.
        return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 255};
    }
    if (bits == 16) {
        // Repeating the top bits at the bottom stretches 0..31 over the full 0..255: 31 gives 248
        // | 7 = 255 and 16 gives 128 | 4 = 132. A bare shift would stop at 248.
        auto widen = [](uint32_t c5) { return uint8_t((c5 << 3) | (c5 >> 2)); };
        return {widen(v & 31), widen((v >> 5) & 31), widen((v >> 10) & 31), 255};
    }
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255};
}

// The colour function and the mask function get the same x and y. Expected can therefore be
// compared at the very same coordinates, with no row flip in the bitmap tests.
Bytes BitmapEntryData(int w, int h, uint16_t bits, const testing::MaskAt& mask) {
    return DibEntry(
        w, h, bits, kPalette, [bits](int x, int y) { return IndexFor(x, y, bits); }, mask);
}

bool NoMask(int, int) { return false; }
// True sets the AND mask bit, which makes the pixel transparent at every depth below 32.
bool Diagonal(int x, int y) { return x == y; }

TEST(ICOparser, BitmapEntriesOfEveryDepth) {
    for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        for (bool masked : {false, true}) {
            SCOPED_TRACE(::testing::Message() << bits << " bits, mask " << masked);
            // Five pixels do not fill whole bytes at 1 and 4 bits and need row padding at 8, 16
            // and 24 bits, so a wrong row stride spoils the rows after the first. Unequal sides
            // reveal swapped width and height.
            const int w = 5, h = 4;
            const Bytes icon = IconFile(
                1, {{uint8_t(w), uint8_t(h), 1, bits, BitmapEntryData(w, h, bits, masked ? Diagonal : NoMask)}});
            MemoryImage image;
            ASSERT_TRUE(Load(icon, image));
            ASSERT_EQ(image.Width(), w);
            ASSERT_EQ(image.Height(), h);
            if (bits == 32) {
                // Its own alpha (all 255 here) decides; the AND mask is not read.
                EXPECT_EQ(image.ImageType(), ImageTypeIconAlpha);
                EXPECT_TRUE(image.Alpha());
            } else {
                EXPECT_EQ(image.ImageType(), ImageTypeIcon);
                // Below 32 bits Alpha depends on the mask's content: an AND mask without a single
                // set bit leaves the image opaque.
                EXPECT_EQ(image.Alpha(), masked);
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // A masked pixel must be zero in all four bytes, not just in alpha, because
                    // premultiplied colours may not exceed their alpha.
                    const bool transparent = masked && bits != 32 && x == y;
                    EXPECT_EQ(PixelAt(image.BitsPointer(), w, x, y),
                              transparent ? (Pixel{0, 0, 0, 0}) : Expected(x, y, bits))
                        << x << "," << y;
                }
        }
    }
}

TEST(ICOparser, ThirtyTwoBitAlphaIsPremultiplied) {
    // Alpha 0, 255, 128 and 1 along the row; colour (200, 100, 50).
    const uint8_t alphas[] = {0, 255, 128, 1};
    const Bytes data = DibEntry(
        4, 1, 32, {},
        [&](int x, int) {
            return uint32_t(alphas[x]) << 24 | 0x3264C8u;  // red 50, green 100, blue 200
        },
        [](int, int) { return true; });  // a full AND mask must not matter
    MemoryImage image;
    ASSERT_TRUE(Load(IconFile(1, {{4, 1, 1, 32, data}}), image));
    EXPECT_EQ(PixelAt(image.BitsPointer(), 4, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(PixelAt(image.BitsPointer(), 4, 1, 0), (Pixel{200, 100, 50, 255}));
    // The products are cut off, not rounded: 200 * 128 / 255 = 100.4 gives 100. The alpha 1 pixel
    // below proves it, as 200 * 1 / 255 = 0.78 must come out as 0.
    EXPECT_EQ(PixelAt(image.BitsPointer(), 4, 2, 0), (Pixel{100, 50, 25, 128}));
    EXPECT_EQ(PixelAt(image.BitsPointer(), 4, 3, 0), (Pixel{0, 0, 0, 1}));
    EXPECT_TRUE(image.Alpha());
}

TEST(ICOparser, ThirtyTwoBitsWithAllAlphaZeroIsFullyTransparent) {
    // White with alpha 0 and an empty AND mask: if the parser took zero alpha as missing alpha and
    // fell back to the mask, these pixels would come out opaque white.
    const Bytes data = DibEntry(
        3, 3, 32, {}, [](int, int) { return 0x00FFFFFFu; }, NoMask);
    MemoryImage image;
    ASSERT_TRUE(Load(IconFile(1, {{3, 3, 1, 32, data}}), image));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(PixelAt(image.BitsPointer(), 3, i % 3, i / 3), (Pixel{}));
    EXPECT_TRUE(image.Alpha());
    EXPECT_EQ(image.ImageType(), ImageTypeIconAlpha);
}

TEST(ICOparser, CursorsIgnoreTheirHotspotFields) {
    struct Case {
        uint16_t bits;
        ImageTypes type;
    };
    // The real depth stands only in the bitmap header. A parser that took the 3 from the directory
    // as a bit count would find no depth it can decode.
    for (const Case c : {Case{4, ImageTypeCursor}, Case{32, ImageTypeCursorAlpha}}) {
        SCOPED_TRACE(c.bits);
        // Planes and bit count hold the hotspot (7, 3) in a cursor file.
        const Bytes cursor = IconFile(2, {{4, 4, 7, 3, BitmapEntryData(4, 4, c.bits, Diagonal)}});
        MemoryImage image;
        ASSERT_TRUE(Load(cursor, image));
        EXPECT_EQ(image.Width(), 4);
        EXPECT_EQ(image.ImageType(), c.type);
    }
}

TEST(ICOparser, RefusedDirectories) {
    const Bytes good = IconFile(1, {{2, 2, 1, 4, BitmapEntryData(2, 2, 4, NoMask)}});
    // Works on a copy, so each case differs from the good file in one byte. Bytes 0 and 1 are the
    // reserved field, 2 and 3 the type, 4 and 5 the entry count, low byte first. Setting byte 5 to
    // 0x80 makes the count 0x8001, which is negative as a signed 16-bit number. The cut at 21
    // bytes is one short of the 6-byte directory plus one 16-byte entry.
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        {"reserved not 0", with(0, 1)},
        {"type 0", with(2, 0)},
        {"type 3", with(2, 3)},
        {"no entries", with(4, 0)},
        {"negative count", with(5, 0x80)},
        {"shorter than a directory", Bytes(good.begin(), good.begin() + 5)},
        {"cut inside the entries", Bytes(good.begin(), good.begin() + 21)},
        {"one byte short of the resources", Bytes(good.begin(), good.end() - 1)},
        {"a PNG-marked entry that is no PNG",
         [] {
             Bytes data(40, 0);
             // Offset 14 is the bit count in a bitmap header, but in a PNG it falls on the last
             // two letters of IHDR (8 bytes signature, 4 length, then the name). These two letters
             // alone must not make the entry count as a PNG.
             data[14] = 'D';
             data[15] = 'R';
             return IconFile(1, {{2, 2, 1, 32, data}});
         }()},
        {"header and directory without a bit count",
         [] {
             Bytes data = BitmapEntryData(2, 2, 4, NoMask);
             // With 0 in the header and 0 in the directory no source for the depth remains. The
             // only entry is unusable and the whole file is refused.
             data[14] = 0;
             return IconFile(1, {{2, 2, 1, 0, data}});
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage image;
        // The size 7 differs from the 2 of the icon, so a refused load that still touched the
        // image would be noticed.
        ASSERT_TRUE(image.InitializeDIB(7, 7));
        EXPECT_FALSE(Load(c.file, image));
        EXPECT_EQ(image.Width(), 7) << "image untouched";
    }
    // The unchanged file must load, otherwise the refusals above could have a cause other than the
    // changed bytes.
    MemoryImage image;
    EXPECT_TRUE(Load(good, image));
    EXPECT_EQ(image.Width(), 2);
}

TEST(ICOparser, MissingHeaderBitCountComesFromTheDirectoryAndTheDataStaysUntouched) {
    Bytes data = BitmapEntryData(3, 2, 8, NoMask);
    data[14] = 0;  // the header's bit count
    const Bytes icon = IconFile(1, {{3, 2, 1, 8, data}});
    const Bytes before = icon;
    MemoryImage image;
    ASSERT_TRUE(Load(icon, image));
    EXPECT_EQ(image.Width(), 3);
    // Pixel (2, 1) has index 5, so the 8 bits from the directory must have been used both to find
    // the palette colour 0x405060 and to step to the second row.
    EXPECT_EQ(PixelAt(image.BitsPointer(), 3, 2, 1), Expected(2, 1, 8));
    EXPECT_EQ(icon, before) << "the caller's bytes are never written";
}

// Square entries as (size, bit count); the directory order is the vector's.
std::vector<Entry> Entries(std::initializer_list<std::pair<int, int>> list) {
    std::vector<Entry> out;
    for (auto [size, bits] : list) {
        Entry e;
        // A directory byte cannot hold 256, so that size is stored as 0, as in a file.
        e.width = e.height = uint8_t(size == 256 ? 0 : size);
        e.bitCount = uint16_t(bits);
        e.planes = 1;
        out.push_back(e);
    }
    return out;
}

TEST(ICOparser, ChooseEntry) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int32_t w, h;
        int32_t chosen;
    };
    // The chosen number is 1-based and the lower score wins. The numbers in the labels are such
    // scores: 32 - 8 = 24 against 32 - 4 = 28 for missing bits, and 96 against 128 for sizes 24
    // and 16, four times the 24 and 32 pixels missing from 48. Too small weighs more than too
    // large: for 40, size 64 beats size 32 although 32 is nearer.
    const Case cases[] = {
        {"exact 48 among 16, 32, 48", Entries({{16, 32}, {32, 32}, {48, 32}}), 48, 48, 3},
        {"32 bits wins over 8 at the same size", Entries({{32, 8}, {32, 32}}), 32, 32, 2},
        {"8 bits over 4 (24 against 28)", Entries({{32, 4}, {32, 8}}), 32, 32, 2},
        {"only smaller: the larger of them (96 against 128)", Entries({{16, 32}, {24, 32}}), 48, 48, 2},
        {"smallest larger size", Entries({{64, 32}, {256, 32}, {32, 32}}), 40, 40, 1},
        {"256 is 256", Entries({{256, 32}, {16, 32}}), 256, 256, 1},
        {"deeper than 32 bits is never chosen over others", Entries({{48, 64}, {16, 32}}), 48, 48, 2},
        {"a single entry", Entries({{16, 4}}), 48, 48, 1},
        {"a single unusable entry", Entries({{16, 0}}), 48, 48, 0},
        {"unusable entries take no part", Entries({{16, 32}, {48, 0}}), 48, 48, 1},
        {"none usable", Entries({{16, 0}, {48, 0}}), 48, 48, 0},
        {"ties keep the later entry", Entries({{16, 32}, {16, 32}}), 48, 48, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ChooseEntry takes the entries by non-const reference, so it gets a copy and the constant
        // table stays as it is.
        std::vector<Entry> entries = c.entries;
        EXPECT_EQ(clsICOparser::ChooseEntry(entries, c.w, c.h), c.chosen);
    }
}

TEST(ICOparser, LoadStreamPicksBySizeAndDefaultsTo48) {
    const Bytes icon = IconFile(1, {{16, 16, 1, 32, BitmapEntryData(16, 16, 32, NoMask)},
                                    {32, 32, 1, 32, BitmapEntryData(32, 32, 32, NoMask)},
                                    {48, 48, 1, 32, BitmapEntryData(48, 48, 32, NoMask)}});
    struct Case {
        int32_t cx, cy, width;
    };
    // 20 lies between two sizes and takes the next larger one, 32. 100 is above them all and takes
    // the largest, 48.
    for (const Case c : {Case{0, 0, 48}, Case{-5, 0, 48}, Case{16, 16, 16}, Case{20, 20, 32}, Case{100, 100, 48}}) {
        SCOPED_TRACE(c.cx);
        MemoryImage image;
        ASSERT_TRUE(Load(icon, image, c.cx, c.cy));
        EXPECT_EQ(image.Width(), c.width);
    }
}

TEST(ICOparser, EntriesOutsideTheDataAreReadSafely) {
    const Bytes good = BitmapEntryData(16, 16, 8, NoMask);
    struct Case {
        const char* what;
        Bytes file;
        bool picture;
    };
    const Case cases[] = {
        {"offset far past the end, another entry is fine",
         IconFile(1, {{48, 48, 1, 32, Bytes(16, 0), 1 << 30}, {16, 16, 1, 8, good}}), true},
        {"only entry past the end", IconFile(1, {{16, 16, 1, 8, Bytes(64, 0), 0x7FFFFFF0}}), false},
        {"resource size reaching past the end, another entry is fine",
         [&] {
             // The first entry's header lies in the last 20 bytes of the file,
             // its 2000 bytes would run past the end.
             const int64_t end = 6 + 32 + 2000 + int64_t(good.size());
             return IconFile(1, {{48, 48, 1, 32, Bytes(2000, 0), end - 20}, {16, 16, 1, 8, good}});
         }(),
         true},
        {"header size pushes the pixels out",
         [&] {
             Bytes d = good;
             d[2] = 0x10;  // header size 40 + 1 MiB
             return IconFile(1, {{16, 16, 1, 8, d}});
         }(),
         false},
        {"pixels cut short",
         [&] {
             // Keeps the 40-byte header, the full palette of 256 * 4 = 1024 bytes and only 10 of
             // the 256 pixel bytes, so the entry passes as a candidate and fails when its pixels
             // are expanded.
             Bytes d(good.begin(), good.begin() + 40 + 1024 + 10);
             return IconFile(1, {{16, 16, 1, 8, d}});
         }(),
         false},
        {"256 x 256 in a tiny entry", IconFile(1, {{0, 0, 1, 32, BitmapEntryData(2, 2, 32, NoMask)}}), false},
        {"unknown compression",
         [&] {
             Bytes d = good;
             // Offset 16 is the compression field of the bitmap header. A value of 1 means
             // run-length coding, so the pixel bytes may not be read as plain rows.
             d[16] = 1;
             return IconFile(1, {{16, 16, 1, 8, d}});
         }(),
         false},
        {"unsupported depth",
         [&] {
             Bytes d = good;
             // The header's 2 is not zero, so the 8 in the directory does not replace it, and 2
             // bits is not a depth the parser expands.
             d[14] = 2;
             return IconFile(1, {{16, 16, 1, 8, d}});
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage image;
        EXPECT_TRUE(Load(c.file, image)) << "it is icon data all the same";
        EXPECT_EQ(image.BitsPointer() != nullptr, c.picture);
        if (c.picture) {
            // The default of 48 would favour the 48-pixel entry, so a width of 16 shows that the
            // broken entry was dropped before the choice was made.
            EXPECT_EQ(image.Width(), 16);
        }
    }
}

TEST(ICOparser, EntriesOf256PixelsUseTheirRealSize) {
    for (uint16_t bits : {4, 32}) {
        SCOPED_TRACE(bits);
        const Bytes icon = IconFile(1, {{0, 0, 1, bits, BitmapEntryData(256, 256, bits, Diagonal)}});
        MemoryImage image;
        ASSERT_TRUE(Load(icon, image, 256, 256));
        ASSERT_EQ(image.Width(), 256);
        ASSERT_EQ(image.Height(), 256);
        // The last pixel is only right if all 256 rows and columns were read. It lies on the
        // diagonal, so at 4 bits the mask clears it, while at 32 bits the mask is ignored and the
        // colour stays.
        EXPECT_EQ(PixelAt(image.BitsPointer(), 256, 255, 255),
                  bits == 32 ? Expected(255, 255, bits) : (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(PixelAt(image.BitsPointer(), 256, 200, 3), Expected(200, 3, bits));
    }
}

// An RGBA PNG whose pixel (x, y from the top) is opaque red on the
// diagonal and fully transparent elsewhere.
Bytes DiagonalPng(int width, int height) {
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width; ++x) {
            // Red and alpha share one value, so each pixel is either opaque or all zero, and
            // premultiplying leaves it unchanged.
            const uint8_t on = x == y ? 255 : 0;
            raw.insert(raw.end(), {on, 0, 0, on});
        }
    }
    // 8 bits per sample and colour type 6 (RGBA) match the 4 bytes per pixel written above, after
    // one filter byte per row.
    return testing::PngWriter().Header(width, height, 8, 6).ImageData(raw).End().Bytes();
}

TEST(ICOparser, PNGEntries) {
    struct Case {
        const char* what;
        Bytes file;
        int32_t cx;
        int32_t width;
        ImageTypes type;
    };
    // A size of 300 does not fit in a directory byte, so that entry says 0 like a 256 one and the
    // image gets its true size from the PNG. A PNG in a cursor file still reports the icon type,
    // and its 3, 3 is a hotspot.
    const Case cases[] = {
        {"one PNG entry", IconFile(1, {{4, 4, 1, 32, DiagonalPng(4, 4)}}), 0, 4, ImageTypePNGIcon},
        {"in a cursor", IconFile(2, {{4, 4, 3, 3, DiagonalPng(4, 4)}}), 0, 4, ImageTypePNGIcon},
        {"256 x 256 keeps its size bytes 0 and is chosen at 256",
         IconFile(1, {{32, 32, 1, 32, BitmapEntryData(32, 32, 32, NoMask)}, {0, 0, 1, 32, DiagonalPng(256, 256)}}), 256,
         256, ImageTypePNGIcon},
        {"300 x 300 takes its bit count from IHDR and stays a candidate",
         IconFile(1, {{16, 16, 1, 32, BitmapEntryData(16, 16, 32, NoMask)}, {0, 0, 1, 0, DiagonalPng(300, 300)}}), 256,
         300, ImageTypePNGIcon},
        {"bitmap entry chosen over a PNG one by size",
         IconFile(1, {{16, 16, 1, 32, BitmapEntryData(16, 16, 32, NoMask)}, {4, 4, 1, 32, DiagonalPng(4, 4)}}), 16, 16,
         ImageTypeIconAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryImage image;
        ASSERT_TRUE(Load(c.file, image, c.cx, c.cx));
        ASSERT_EQ(image.Width(), c.width);
        ASSERT_EQ(image.Height(), c.width);
        EXPECT_EQ(image.ImageType(), c.type);
        if (c.type == ImageTypePNGIcon) {
            EXPECT_TRUE(image.Alpha());
            const int top = image.Height() - 1;  // memory row of the top picture row
            // Red at the left of the top picture row proves the flip to bottom-up rows. Without it
            // this memory row would hold the bottom picture row, whose red pixel is at the right
            // end.
            EXPECT_EQ(PixelAt(image.BitsPointer(), c.width, 0, top), (Pixel{0, 0, 255, 255}));
            EXPECT_EQ(PixelAt(image.BitsPointer(), c.width, 1, top), (Pixel{0, 0, 0, 0}));
        }
    }
}

TEST(ICOparser, APNGEntryThatFailsToDecodeLeavesNoPicture) {
    Bytes png = DiagonalPng(4, 4);
    // The signature takes 8 bytes, the IHDR chunk 25 and the next chunk's length and name 8, so
    // byte 41 is the first data byte. IHDR stays intact, so the entry is still accepted as a PNG
    // and the failure comes only when it is decoded.
    png[41] ^= 0xFF;                       // inside the compressed image data
    png.erase(png.end() - 12, png.end());  // and no IEND
    MemoryImage image;
    EXPECT_TRUE(Load(IconFile(1, {{4, 4, 1, 32, png}}), image));
    EXPECT_EQ(image.BitsPointer(), nullptr);
}

TEST(ICOparser, SharedIconFiles) {
    struct Case {
        const char* file;
        int32_t cx;
        int32_t width;
        ImageTypes type;
        bool alpha;
    };
    // A size of 0 asks for 48, so a width of 32 in these rows means the best entry on offer was
    // smaller. The plain icon type together with alpha means the transparency came from the AND
    // mask.
    const Case cases[] = {
        {"smile.ico", 0, 32, ImageTypeIcon, true},
        {"smile.ico", 16, 16, ImageTypeIcon, true},
        {"bmp-32bpp-alpha.ico", 0, 32, ImageTypeIconAlpha, true},
        {"multiple_entries_with_different_bit_depth.ico", 0, 48, ImageTypeIconAlpha, true},
        {"multiple_entries_with_different_bit_depth.ico", 24, 24, ImageTypeIconAlpha, true},
        {"png-32bpp-alpha.ico", 0, 32, ImageTypePNGIcon, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " at " << c.cx);
        const Bytes bytes = testing::ReadFileBytes(testing::TestDataDir() / "ico" / c.file);
        // Stops at an empty read, which would otherwise look like a refusal by the parser.
        ASSERT_FALSE(bytes.empty());
        MemoryImage image;
        ASSERT_TRUE(Load(bytes, image, c.cx, c.cx));
        EXPECT_EQ(image.Width(), c.width);
        EXPECT_EQ(image.Height(), c.width);
        EXPECT_EQ(image.ImageType(), c.type);
        EXPECT_EQ(image.Alpha(), c.alpha);
    }
}

}  // namespace
}  // namespace imaging
