// The chunk walk, its CRC rule, transparency per colour type, and the
// answers and host states of the failure cases, on small hand-made files.
#include "clsPNGParser.h"

#include <gtest/gtest.h>

#include "RepositoryFiles.h"

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "PngTestWriter.h"

namespace imaging {
namespace {

using testing::Crc;
using testing::PngWriter;
using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;  // B, G, R, A

// Our own path: GDI+ off always, zlib as asked; restores the switches.
class Services {
public:
    // saved_ is initialised before the body runs, so it holds the switches as they were before
    // either assignment.
    explicit Services(bool zlib) : saved_(Switches()) {
        Switches().zlibEnabled = zlib;
        Switches().gdiplusEnabled = false;
    }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so one
    // test's switches do not leak into the next. Nested objects unwind in reverse order, each
    // putting back what it found.
    ~Services() { Switches() = saved_; }

private:
    LibrarySwitches saved_;
};

// The answer and the picture are separate facts: many tests here expect answer true together with
// a null BitsPointer(), which is a PNG that was recognised but not decoded. The outcome then tells
// why.
struct Loaded {
    bool answer;
    MemoryImage image;
    PngOutcome outcome;
};

// Runs one load with a fresh parser and an empty host image. A negative length stands for "from
// offset to the end of the array", so the default covers the whole file; a test that wants to pass
// a negative length to the parser cannot do it through here. The switches are back to their old
// values once this returns.
Loaded Load(const Bytes& png, bool zlib, int64_t offset = 0, int64_t length = -1) {
    Services services(zlib);
    Loaded r{};
    clsPNGParser parser;
    r.answer = parser.LoadStream(png, r.image, offset, length < 0 ? int64_t(png.size()) - offset : length);
    // Taken now because the parser does not outlive this function.
    r.outcome = parser.LastOutcome();
    return r;
}

// Rows are stored bottom-up with four bytes a pixel, while y counts from the top. In a 3x2 image,
// pixel (1, 1) is at (0 * 3 + 1) * 4 = byte 4 and pixel (1, 0) at (1 * 3 + 1) * 4 = byte 16.
// Neither null bits nor the range of x and y is checked, so the caller needs a decoded image and
// coordinates inside it.
Pixel At(const MemoryImage& image, int x, int y) {
    const uint8_t* p = image.BitsPointer() + (size_t(image.Height() - 1 - y) * size_t(image.Width()) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Rows with filter byte 0 from per-row sample bytes.
Bytes Unfiltered(const std::vector<Bytes>& rows) {
    Bytes raw;
    for (const Bytes& row : rows) {
        // The filter byte leads its row, so the row {0, 200} becomes the three bytes 0, 0, 200.
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    return raw;
}

// A 2x1 8-bit grey image with samples 0 and 200, plus the given chunks
// between header and data.
Bytes Grey8(const std::function<void(PngWriter&)>& extra = {}) {
    PngWriter w;
    w.Header(2, 1, 8, 0);
    // Calling an empty std::function throws, so the default argument has to be skipped. The extra
    // chunks go in before the image data because PLTE and tRNS must precede IDAT to have an effect
    // on it.
    if (extra) extra(w);
    return w.ImageData(Unfiltered({{0, 200}})).End().Bytes();
}

TEST(PngChunkWalk, DecodesAndMarksThePng) {
    for (bool zlib : {true, false}) {
        const Loaded r = Load(Grey8(), zlib);
        EXPECT_TRUE(r.answer);
        ASSERT_NE(r.image.BitsPointer(), nullptr) << PngOutcomeName(r.outcome);
        EXPECT_EQ(r.image.ImageType(), ImageTypePNG);
        // Grey without tRNS has no transparency, so Alpha stays false although the stored pixels
        // carry an alpha byte of 255.
        EXPECT_FALSE(r.image.Alpha());
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{200, 200, 200, 255}));
    }
}

TEST(PngChunkWalk, CrcRule) {
    struct Case {
        const char* what;
        Bytes png;
        bool decodes;
    };
    const Bytes raw = Unfiltered({{0, 200}});
    const Case cases[] = {
        {"IDAT with bad CRC stops the load", PngWriter().Header(2, 1, 8, 0).ImageData(raw, 1, Crc::Bad).End().Bytes(),
         false},
        {"IHDR with bad CRC stops the load", PngWriter().Header(2, 1, 8, 0, 0, Crc::Bad).ImageData(raw).End().Bytes(),
         false},
        {"stored CRC 0 is never checked",
         PngWriter().Header(2, 1, 8, 0, 0, Crc::Zero).ImageData(raw, 1, Crc::Zero).End().Bytes(), true},
        {"bad CRC of an unknown chunk is not looked at",
         PngWriter().Header(2, 1, 8, 0).Chunk("zzZz", {1, 2}, Crc::Bad).ImageData(raw).End().Bytes(), true},
    };
    // The CRCs are ours: checked alike with and without zlib.
    for (const Case& c : cases) {
        for (bool zlib : {true, false}) {
            const Loaded r = Load(c.png, zlib);
            // True even for the cases that do not decode: the signature was recognised, and only
            // the missing bits show that the load stopped.
            EXPECT_TRUE(r.answer) << c.what;
            EXPECT_EQ(r.image.BitsPointer() != nullptr, c.decodes) << c.what << (zlib ? " (zlib)" : "");
        }
    }
}

TEST(PngChunkWalk, TransparencyWithBadCrcIsIgnored) {
    // The key is 0, the value of the first sample. Had the chunk been used, pixel (0, 0) would be
    // four zero bytes with Alpha true, so the opaque black expected below proves that it was
    // dropped while the rest of the file still decoded.
    const Bytes png = Grey8([](PngWriter& w) { w.Chunk("tRNS", {0, 0}, Crc::Bad); });
    for (bool zlib : {true, false}) {
        const Loaded r = Load(png, zlib);
        ASSERT_NE(r.image.BitsPointer(), nullptr);
        EXPECT_FALSE(r.image.Alpha());
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 255}));
    }
}

TEST(PngTransparency, PerColourType) {
    // grey 8, key 0: value-0 pixels become four zero bytes, Alpha true.
    {
        const Loaded r = Load(Grey8([](PngWriter& w) { w.Chunk("tRNS", {0, 0}); }), false);
        EXPECT_TRUE(r.image.Alpha());
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{200, 200, 200, 255}));
    }
    // grey 4 with tRNS 00 0F: samples of value 15 are transparent.
    {
        // 0xF7 holds two samples, high nibble first: 15 matches the key, and 7 scales to 7 * 17 =
        // 119.
        const Bytes png =
            PngWriter().Header(2, 1, 4, 0).Chunk("tRNS", {0, 0x0F}).ImageData(Unfiltered({{0xF7}})).End().Bytes();
        const Loaded r = Load(png, false);
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{119, 119, 119, 255}));
    }
    // grey with a one-byte tRNS: no key, but transparency bytes are stored,
    // so Alpha is true.
    {
        // A grey key takes two bytes, so one byte cannot form it and the sample 0 stays opaque.
        // The flag follows the presence of transparency bytes, not whether a pixel is really
        // transparent.
        const Loaded r = Load(Grey8([](PngWriter& w) { w.Chunk("tRNS", {0}); }), false);
        EXPECT_TRUE(r.image.Alpha());
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 255}));
    }
    // RGB 8 with key (R 1, G 2, B 3) from the low bytes.
    {
        // Each key component is two bytes, high byte first. The high bytes AA, BB and CC are noise
        // that 8-bit samples must not be compared with; the low bytes 1, 2, 3 match the first
        // pixel only.
        const Bytes png = PngWriter()
                              .Header(2, 1, 8, 2)
                              .Chunk("tRNS", {0xAA, 1, 0xBB, 2, 0xCC, 3})
                              .ImageData(Unfiltered({{1, 2, 3, 4, 5, 6}}))
                              .End()
                              .Bytes();
        const Loaded r = Load(png, false);
        EXPECT_TRUE(r.image.Alpha());
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{6, 5, 4, 255}));
    }
    // Palette with a 3-byte tRNS: entries 3..255 opaque.
    {
        // Four entries in R, G, B order; entry 1 is (40, 50, 60) and so comes back as B 60, G 50,
        // R 40.
        const Bytes plte = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        const Bytes png = PngWriter()
                              .Header(4, 1, 8, 3)
                              .Chunk("PLTE", plte)
                              .Chunk("tRNS", {0, 255, 51})
                              .ImageData(Unfiltered({{0, 1, 2, 3}}))
                              .End()
                              .Bytes();
        clsPNGParser parser;
        MemoryImage image;
        // This case drives the parser itself instead of calling Load, since ImageState() has to be
        // read after the load. The switches must be set before LoadStream runs.
        Services services(false);
        ASSERT_TRUE(parser.LoadStream(png, image, 0, int64_t(png.size())));
        // The three bytes given are filled up to one per possible 8-bit index, so a lookup by
        // index stays in range for any sample.
        EXPECT_EQ(parser.ImageState().transparency.size(), 256u);
        EXPECT_EQ(parser.ImageState().transparency[3], 255);
        EXPECT_EQ(parser.ImageState().transparency[255], 255);
        EXPECT_TRUE(image.Alpha());
        EXPECT_EQ(At(image, 0, 0), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(At(image, 1, 0), (Pixel{60, 50, 40, 255}));
        // 51 * 90 / 255 = 18, 51 * 80 / 255 = 16, 51 * 70 / 255 = 14
        EXPECT_EQ(At(image, 2, 0), (Pixel{18, 16, 14, 51}));
        EXPECT_EQ(At(image, 3, 0), (Pixel{120, 110, 100, 255}));
    }
    // Grey with alpha: tRNS is ignored (Alpha is true for the type anyway).
    {
        // The key 9 equals the grey sample. If it were applied the pixel would turn into zeros; it
        // keeps its own alpha of 255 instead.
        const Bytes png =
            PngWriter().Header(1, 1, 8, 4).Chunk("tRNS", {0, 9}).ImageData(Unfiltered({{9, 255}})).End().Bytes();
        const Loaded r = Load(png, false);
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{9, 9, 9, 255}));
    }
}

TEST(PngAlphaFlag, RgbAlwaysPaletteOnlyWithTransparency) {
    const Bytes rgb = PngWriter().Header(1, 1, 8, 2).ImageData(Unfiltered({{1, 2, 3}})).End().Bytes();
    // No tRNS here: for RGB the flag comes from the colour type alone.
    EXPECT_TRUE(Load(rgb, false).image.Alpha());
    const Bytes pal =
        PngWriter().Header(1, 1, 8, 3).Chunk("PLTE", {1, 2, 3}).ImageData(Unfiltered({{0}})).End().Bytes();
    const Loaded r = Load(pal, false);
    ASSERT_NE(r.image.BitsPointer(), nullptr);
    EXPECT_FALSE(r.image.Alpha());
    EXPECT_EQ(At(r.image, 0, 0), (Pixel{3, 2, 1, 255}));
}

TEST(PngChunkWalk, PaletteLengthRules) {
    // Ten is not a multiple of three, so the chunk cannot be a list of RGB entries.
    const Bytes tenBytes(10, 7);
    // Palette image: a 10-byte PLTE ends the walk; answer true, no image.
    const Bytes pal = PngWriter().Header(1, 1, 8, 3).Chunk("PLTE", tenBytes).ImageData(Unfiltered({{0}})).End().Bytes();
    const Loaded r = Load(pal, false);
    EXPECT_TRUE(r.answer);
    EXPECT_EQ(r.image.BitsPointer(), nullptr);
    EXPECT_EQ(r.outcome, PngOutcome::BadPalette);
    // Grey image: the same chunk is ignored.
    const Loaded g = Load(Grey8([&](PngWriter& w) { w.Chunk("PLTE", tenBytes); }), false);
    EXPECT_NE(g.image.BitsPointer(), nullptr);
}

TEST(PngChunkWalk, BrokenStructure) {
    const Bytes raw = Unfiltered({{0, 200}});
    // Without End() the bytes stop right after the IDAT chunk. The walk still looks for a next
    // chunk there and finds no room for one, which is why complete image data does not save the
    // file.
    Bytes noEnd = PngWriter().Header(2, 1, 8, 0).ImageData(raw).Bytes();
    Bytes negativeLength = PngWriter().Header(2, 1, 8, 0).Bytes();
    // Read as a signed 32-bit number this length is -12. A chunk has 12 bytes around its data
    // (length, type and CRC), so a walk that merely added the two would get 0 and stay on the same
    // chunk.
    for (uint8_t b : {0xFF, 0xFF, 0xFF, 0xF4}) negativeLength.push_back(b);
    // The 64 zero bytes leave room behind the length, so the refusal comes from the length itself
    // and not from the data running out.
    negativeLength.resize(negativeLength.size() + 64, 0);
    const Bytes noData = PngWriter().Header(2, 1, 8, 0).Chunk("IDAT", {}).End().Bytes();
    Bytes cutChunk = PngWriter().Header(2, 1, 8, 0).ImageData(raw).End().Bytes();
    // Takes away the last byte of the IEND chunk's CRC. Even a chunk without data has to fit
    // completely.
    cutChunk.resize(cutChunk.size() - 1);

    struct Case {
        const char* what;
        // A reference, so the files named above must outlive the table, as they do in this scope.
        const Bytes& png;
        PngOutcome outcome;
    };
    const Case cases[] = {
        {"no IEND although the data is complete", noEnd, PngOutcome::BadChunkLength},
        {"length FF FF FF F4", negativeLength, PngOutcome::BadChunkLength},
        {"only a zero-length IDAT", noData, PngOutcome::NoImageData},
        {"last chunk cut short", cutChunk, PngOutcome::BadChunkLength},
    };
    for (const Case& c : cases) {
        for (bool zlib : {true, false}) {
            const Loaded r = Load(c.png, zlib);
            EXPECT_TRUE(r.answer) << c.what;
            EXPECT_EQ(r.image.BitsPointer(), nullptr) << c.what;
            EXPECT_EQ(r.outcome, c.outcome) << c.what;
        }
    }
}

TEST(PngChunkWalk, SplitAndEmptyImageDataChunks) {
    Bytes rows;
    std::vector<Bytes> grid;
    for (int y = 0; y < 16; ++y) {
        Bytes row;
        // Each sample gives its own position away: x * 16 + y runs from 0 to 255 without repeats.
        // Pixel (5, 9) is 5 * 16 + 9 = 89, the value checked below.
        for (int x = 0; x < 16; ++x) row.push_back(uint8_t(x * 16 + y));
        grid.push_back(row);
    }
    PngWriter w;
    // An empty IDAT before the data must not count as missing data, and the empty one after it
    // must not end or spoil the stream. On its own, as in BrokenStructure, such a chunk gives
    // NoImageData.
    w.Header(16, 16, 8, 0).Chunk("IDAT", {});
    const Bytes png = w.ImageData(Unfiltered(grid), 7).Chunk("IDAT", {}).End().Bytes();
    for (bool zlib : {true, false}) {
        const Loaded r = Load(png, zlib);
        ASSERT_NE(r.image.BitsPointer(), nullptr);
        EXPECT_EQ(At(r.image, 5, 9), (Pixel{89, 89, 89, 255}));
    }
}

TEST(PngChunkWalk, StreamRangeIsAllThatIsRead) {
    const Bytes png = Grey8();
    // 0x89 is also the first byte of the PNG signature, so the bytes in front of the offset look
    // like the start of a file. The 0xFF bytes behind would read as a chunk length of -1 if the
    // walk ran on.
    Bytes around(100, 0x89);
    around.insert(around.end(), png.begin(), png.end());
    around.insert(around.end(), 50, 0xFF);
    const Loaded r = Load(around, false, 100, int64_t(png.size()));
    EXPECT_TRUE(r.answer);
    ASSERT_NE(r.image.BitsPointer(), nullptr);
    EXPECT_EQ(At(r.image, 1, 0), (Pixel{200, 200, 200, 255}));
    // One byte short of the range: IEND no longer fits.
    const Loaded cut = Load(around, false, 100, int64_t(png.size()) - 1);
    EXPECT_TRUE(cut.answer);
    EXPECT_EQ(cut.image.BitsPointer(), nullptr);
    // A range outside the array is not read at all.
    EXPECT_FALSE(Load(around, false, 100, int64_t(around.size())).answer);
    EXPECT_FALSE(Load(around, false, -1, 10).answer);
}

TEST(PngChunkWalk, NotPngLeavesTheHostAlone) {
    Bytes junk(100, 0x42);
    Services services(true);
    MemoryImage image;
    // A 3x3 picture marked as a bitmap makes any change to the host visible, in its size as well
    // as in its type.
    ASSERT_TRUE(image.InitializeDIB(3, 3));
    image.SetImageType(ImageTypeBitmap);
    clsPNGParser parser;
    EXPECT_FALSE(parser.LoadStream(junk, image, 0, 100));
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.ImageType(), ImageTypeBitmap);
    // A PNG whose walk fails does not touch it either.
    EXPECT_TRUE(parser.LoadStream(PngWriter().Header(1, 1, 8, 0).Bytes(), image, 0,
                                  int64_t(PngWriter().Header(1, 1, 8, 0).Bytes().size())));
    // The file has a header and nothing else. The answer was true, so this checks that a
    // recognised but broken PNG leaves the old picture in place.
    EXPECT_EQ(image.Width(), 3);
}

TEST(PngHeader, RefusedFieldsAndHugeSizes) {
    struct Case {
        const char* what;
        int32_t w, h;
        uint8_t depth, type, interlace;
        PngOutcome outcome;
    };
    // With the filter byte, a row of 2^28 RGBA pixels at 16 bits takes 2^31 + 1 bytes, and two
    // rows take 2^32 + 2. The grey case needs (2^31 - 1 + 1) * 2 = 2^32 bytes, one more than 32
    // bits can hold. For 46000 x 46000 the data is 46001 * 46000 = 2116046000 bytes, which still
    // fits.
    const Case cases[] = {
        {"width 0", 0, 1, 8, 0, 0, PngOutcome::BadHeader},
        {"negative height", 1, -5, 8, 0, 0, PngOutcome::BadHeader},
        {"bit depth 3", 1, 1, 3, 0, 0, PngOutcome::BadHeader},
        {"colour type 5", 1, 1, 8, 5, 0, PngOutcome::BadHeader},
        {"interlace 2", 1, 1, 8, 0, 2, PngOutcome::BadHeader},
        // Data size beyond 32 bits: refused by the header.
        {"RGBA 16 of 2^28 x 2", 1 << 28, 2, 16, 6, 0, PngOutcome::BadHeader},
        {"grey 2^31-1 x 2", INT32_MAX, 2, 8, 0, 0, PngOutcome::BadHeader},
        // Data size fits, but the pixels (8 GB) are beyond the size limit.
        {"grey 46000 x 46000", 46000, 46000, 8, 0, 0, PngOutcome::TooLarge},
    };
    for (const Case& c : cases) {
        for (bool zlib : {true, false}) {
            // The data is the same three bytes whatever the header claims. They could not fill the
            // 46000 x 46000 picture either, so the expected TooLarge shows that the size limit is
            // applied before the amount of data is judged.
            const Bytes png = PngWriter()
                                  .Header(c.w, c.h, c.depth, c.type, c.interlace)
                                  .ImageData(Unfiltered({{0, 0}}))
                                  .End()
                                  .Bytes();
            const Loaded r = Load(png, zlib);
            EXPECT_TRUE(r.answer) << c.what;
            EXPECT_EQ(r.image.BitsPointer(), nullptr) << c.what;
            EXPECT_EQ(r.outcome, c.outcome) << c.what << ": " << PngOutcomeName(r.outcome);
        }
    }
}

TEST(PngHeader, StreamThatOnlyRepeatsPastItsEndIsRefused) {
    // 73 bytes claiming 46000 x 46000 grey pixels; past its end the stream's
    // zero bits would be matches of 258 bytes without end (how the file is
    // made: scripts/make-repeat-bomb.py). Refused quickly, without a picture.
    std::ifstream in(tests::RepositoryPath("testdata/crafted/png-repeat-bomb.png"), std::ios::binary);
    const Bytes png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that was not found reads as empty and would be refused for the wrong reason; the
    // exact size rules that out.
    ASSERT_EQ(png.size(), 73u);
    for (bool zlib : {true, false}) {
        const Loaded r = Load(png, zlib);
        EXPECT_TRUE(r.answer);
        EXPECT_EQ(r.image.BitsPointer(), nullptr);
        // Two refusals are accepted, so the test does not settle whether the size limit or the
        // inflater gets there first. It does rule out a picture.
        EXPECT_TRUE(r.outcome == PngOutcome::DecompressionFailed || r.outcome == PngOutcome::TooLarge)
            << PngOutcomeName(r.outcome);
    }
}

TEST(PngFilters, UnknownFilterTypeInterlacedFailsNonInterlacedIsTakenAsIs) {
    // Non-interlaced: row filter 7 is taken unfiltered.
    const Bytes raw = {7, 10, 20};
    const Loaded plain = Load(PngWriter().Header(2, 1, 8, 0).ImageData(raw).End().Bytes(), false);
    ASSERT_NE(plain.image.BitsPointer(), nullptr);
    EXPECT_EQ(At(plain.image, 1, 0), (Pixel{20, 20, 20, 255}));
    // Interlaced 1x1: pass 1 only, one row; filter 7 fails and clears the host.
    Services services(false);
    MemoryImage image;
    // The host starts with a picture so that the clearing can be seen.
    ASSERT_TRUE(image.InitializeDIB(5, 5));
    clsPNGParser parser;
    const Bytes png = PngWriter().Header(1, 1, 8, 0, 1).ImageData({7, 10}).End().Bytes();
    EXPECT_TRUE(parser.LoadStream(png, image, 0, int64_t(png.size())));
    // This failure comes while rows are being stored, when the host's old picture has already been
    // replaced. That is the difference from failures found earlier, in the walk or the size
    // checks, which leave the host as it was.
    EXPECT_EQ(image.BitsPointer(), nullptr);
    EXPECT_EQ(image.ImageType(), ImageTypeNone);
    EXPECT_EQ(parser.LastOutcome(), PngOutcome::StoreFailed);
}

TEST(PngFilters, EveryFilterTypeRoundTrips) {
    // 3x2 RGB rows filtered by hand with each type.
    const Bytes top = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const Bytes bottom = {15, 25, 35, 45, 200, 65, 5, 85, 95};
    // Filters the bottom row the way an encoder would, leaving the decoder to get the same nine
    // samples back for every type.
    auto filter = [&](uint8_t type) {
        Bytes out = {type};
        for (size_t i = 0; i < bottom.size(); ++i) {
            // a is the byte one pixel to the left, b the one above and c the one above a. A pixel
            // is three bytes here, so for the first three bytes a and c lie outside the picture
            // and count as 0.
            const int a = i >= 3 ? bottom[i - 3] : 0, b = top[i], c = i >= 3 ? top[i - 3] : 0;
            int pred = 0;
            if (type == 1) pred = a;
            if (type == 2) pred = b;
            if (type == 3) pred = (a + b) / 2;
            // This uses the parser's own predictor, so a mistake in it could cancel out between
            // filtering and decoding. PaethTieBreaks checks its values separately.
            if (type == 4) pred = PaethPredictor(uint8_t(a), uint8_t(b), uint8_t(c));
            // The difference wraps modulo 256. With type 1, the byte at i = 6 is 5 - 45 = -40,
            // stored as 216; the decoder's 216 + 45 = 261 wraps back to 5.
            out.push_back(uint8_t(bottom[i] - pred));
        }
        return out;
    };
    for (uint8_t type = 0; type <= 4; ++type) {
        Bytes raw = {0};
        raw.insert(raw.end(), top.begin(), top.end());
        const Bytes second = filter(type);
        raw.insert(raw.end(), second.begin(), second.end());
        const Loaded r = Load(PngWriter().Header(3, 2, 8, 2).ImageData(raw).End().Bytes(), false);
        ASSERT_NE(r.image.BitsPointer(), nullptr);
        // The bottom row's middle pixel is R 45, G 200, B 65. It has a left, an upper and an
        // upper-left neighbour, so each predictor input takes part.
        EXPECT_EQ(At(r.image, 1, 1), (Pixel{65, 200, 45, 255})) << int(type);
        EXPECT_EQ(At(r.image, 2, 1), (Pixel{95, 85, 5, 255})) << int(type);
    }
}

TEST(PngFilters, WideRowsOfEveryLayoutMatchTheByteWiseDefinition) {
    // Rows long enough for the vector loops (four pixels at a time) and the
    // loops that keep the left byte in a register, with widths that leave
    // every kind of tail; each row of random samples is filtered by the
    // definition with its own filter type.
    struct Layout {
        uint8_t depth, colourType;
        int bytesPerPixel;
    };
    // Bytes per pixel is the number of channels times depth / 8, for example 3 * 2 = 6 for 16-bit
    // RGB. It is also the distance to the left neighbour, which is what sets the filter loops
    // apart.
    const Layout layouts[] = {{8, 0, 1}, {8, 4, 2}, {16, 0, 2}, {8, 2, 3}, {8, 6, 4}, {16, 2, 6}};
    // Type 4 follows rows of type 0, 2 and 3, so a wrongly restored row shows up again in the rows
    // predicted from it.
    const uint8_t filterOfRow[] = {0, 4, 3, 1, 2, 4, 3, 4};
    const int height = int(std::size(filterOfRow));
    // The fixed seed makes each run use the same samples, so a failure can be repeated. The
    // unsigned arithmetic below wraps modulo 2^32, which is well defined.
    uint32_t seed = 12345;
    const auto random = [&] {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 23 to 30, because the low bits of such a generator repeat after short
        // periods.
        return uint8_t(seed >> 23);
    };
    for (const Layout& l : layouts) {
        // Width 1 stays below a group of four pixels and 4 fills exactly one; 5, 21 and 37 leave
        // one pixel over, and 6 leaves two.
        for (int width : {1, 4, 5, 6, 21, 37}) {
            const size_t bpp = size_t(l.bytesPerPixel), n = size_t(width) * bpp;
            std::vector<Bytes> samples(size_t(height), Bytes(n, 0));
            for (Bytes& row : samples)
                for (uint8_t& v : row) v = random();
            Bytes raw;
            for (int y = 0; y < height; ++y) {
                const uint8_t type = filterOfRow[y];
                raw.push_back(type);
                for (size_t i = 0; i < n; ++i) {
                    const int a = i >= bpp ? samples[size_t(y)][i - bpp] : 0;
                    const int b = y > 0 ? samples[size_t(y) - 1][i] : 0;
                    const int c = y > 0 && i >= bpp ? samples[size_t(y) - 1][i - bpp] : 0;
                    // The index is the filter type, so the order of the entries matters. The
                    // average is formed in int, where a + b can exceed 255 without losing its top
                    // bit.
                    const int predictions[5] = {0, a, b, (a + b) / 2,
                                                PaethPredictor(uint8_t(a), uint8_t(b), uint8_t(c))};
                    raw.push_back(uint8_t(samples[size_t(y)][i] - predictions[type]));
                }
            }
            const Loaded r =
                Load(PngWriter().Header(width, height, l.depth, l.colourType).ImageData(raw).End().Bytes(), false);
            ASSERT_NE(r.image.BitsPointer(), nullptr) << PngOutcomeName(r.outcome);
            // The distance between channels in bytes. Samples of 16 bits have their high byte
            // first, so for 16-bit RGB the values used are s[0], s[2] and s[4], and the low bytes
            // are dropped.
            const size_t step = l.depth / 8;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint8_t* s = samples[size_t(y)].data() + size_t(x) * bpp;
                    const bool grey = l.colourType == 0 || l.colourType == 4;
                    const unsigned red = s[0], green = grey ? s[0] : s[step], blue = grey ? s[0] : s[2 * step];
                    const unsigned alpha = l.colourType == 4 ? s[step] : l.colourType == 6 ? s[3 * step] : 255;
                    // Colours are multiplied by alpha and rounded down: 200 at alpha 128 gives
                    // 25600 / 255 = 100. With alpha 255 the sample is unchanged, so the one
                    // formula also serves the layouts without an alpha channel.
                    const Pixel expected = alpha == 0 ? Pixel{0, 0, 0, 0}
                                                      : Pixel{uint8_t(blue * alpha / 255), uint8_t(green * alpha / 255),
                                                              uint8_t(red * alpha / 255), uint8_t(alpha)};
                    EXPECT_EQ(At(r.image, x, y), expected) << "type " << int(l.colourType) << " depth " << int(l.depth)
                                                           << " width " << width << " at " << x << "," << y;
                }
        }
    }
}

TEST(PngFilters, PaethTieBreaks) {
    EXPECT_EQ(PaethPredictor(10, 10, 10), 10);
    // The estimate is 4 + 1 - 3 = 2. Its distances to a, b and c are 2, 1 and 1, and the tie
    // between b and c goes to b.
    EXPECT_EQ(PaethPredictor(4, 1, 3), 1);
    // The estimate is 10 + 12 - 11 = 11, which equals c, so c wins with distance 0 against 1 and
    // 1.
    EXPECT_EQ(PaethPredictor(10, 12, 11), 11);
}

TEST(PngPixels, ConversionRules) {
    // RGBA (255, 0, 64, 128) -> B 32, G 0, R 128, A 128; A = 0 -> zeros.
    {
        const Loaded r = Load(
            PngWriter().Header(2, 1, 8, 6).ImageData(Unfiltered({{255, 0, 64, 128, 9, 9, 9, 0}})).End().Bytes(), false);
        // Products are rounded down: 64 * 128 / 255 is 32 and 255 * 128 / 255 is 128.
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{32, 0, 128, 128}));
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{0, 0, 0, 0}));
    }
    // 16-bit RGB 12 34 56 78 9A BC -> R 12, G 56, B 9A.
    {
        const Loaded r = Load(
            PngWriter().Header(1, 1, 16, 2).ImageData(Unfiltered({{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}})).End().Bytes(),
            false);
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0x9A, 0x56, 0x12, 255}));
    }
    // Grey ramps at 1, 2 and 4 bits.
    {
        // The leftmost pixel is in the highest bit: 0x40 starts with the bits 0 and 1, and the six
        // bits after them are padding.
        const Loaded one = Load(PngWriter().Header(2, 1, 1, 0).ImageData(Unfiltered({{0x40}})).End().Bytes(), false);
        EXPECT_EQ(At(one.image, 0, 0), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(At(one.image, 1, 0), (Pixel{255, 255, 255, 255}));
        // 0x1B is 00 01 10 11 in pairs of bits, the samples 0 to 3 in order. The step is 255 / 3 =
        // 85.
        const Loaded two = Load(PngWriter().Header(4, 1, 2, 0).ImageData(Unfiltered({{0x1B}})).End().Bytes(), false);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(two.image, x, 0)[0], 85 * x);
        // The nibbles of 0x3C are 3 and 12, and the step for four bits is 255 / 15 = 17.
        const Loaded four = Load(PngWriter().Header(2, 1, 4, 0).ImageData(Unfiltered({{0x3C}})).End().Bytes(), false);
        EXPECT_EQ(At(four.image, 0, 0)[0], 3 * 17);
        EXPECT_EQ(At(four.image, 1, 0)[0], 12 * 17);
    }
    // Palette index beyond the palette: opaque black.
    {
        const Loaded r =
            Load(PngWriter().Header(2, 1, 8, 3).Chunk("PLTE", {9, 9, 9}).ImageData(Unfiltered({{0, 5}})).End().Bytes(),
                 false);
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{0, 0, 0, 255}));
    }
    // Palette image without PLTE at 1 bit: black and white.
    {
        // A missing PLTE does not stop the load, unlike one of a bad length.
        const Loaded r = Load(PngWriter().Header(2, 1, 1, 3).ImageData(Unfiltered({{0x40}})).End().Bytes(), false);
        EXPECT_EQ(At(r.image, 0, 0), (Pixel{0, 0, 0, 255}));
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{255, 255, 255, 255}));
    }
}

TEST(PngPixels, PaletteRowsOfFewAndManyColours) {
    // 8-bit palette rows of 40 pixels (two groups of sixteen and a tail):
    // flat, mixed indices below 16, mixed ones reaching past 16, and indices
    // past the palette (opaque black) below and above 16. Partly transparent
    // entries check the premultiplied colours.
    struct Case {
        const char* name;
        int paletteSize;
        // Gives the palette index of the pixel in column x.
        std::function<uint8_t(int)> index;
    };
    // A factor without a common divisor with the modulus visits every index: x * 7 reaches all of
    // 0 to 15 and x * 3 all of 0 to 19 within 40 pixels. In the fourth case the indices 10 to 15
    // lie past the ten entries. In the last one, odd columns use 30 and even ones an even index
    // below 16, so both kinds meet within a group.
    const Case cases[] = {
        {"flat", 20, [](int) { return uint8_t(3); }},
        {"below 16", 20, [](int x) { return uint8_t((x * 7) % 16); }},
        {"past 16", 20, [](int x) { return uint8_t((x * 3) % 20); }},
        {"past a short palette", 10, [](int x) { return uint8_t((x * 5) % 16); }},
        {"past the palette above 16", 20, [](int x) { return uint8_t(x % 2 ? 30 : x % 16); }},
    };
    for (const Case& c : cases) {
        // Alpha for the first four entries: clear, half, opaque and nearly clear. The flat case
        // uses index 3 throughout and therefore runs entirely on alpha 7.
        Bytes plte, trns = {0, 128, 255, 7};
        for (int i = 0; i < c.paletteSize; ++i) {
            plte.push_back(uint8_t(10 * i + 5));
            plte.push_back(uint8_t(200 - 9 * i));
            // From i = 16 on the square passes 255 and keeps its low byte only; 19 * 19 = 361 is
            // stored as 105. The expected colours are read from plte, so they follow the stored
            // value.
            plte.push_back(uint8_t(i * i));
        }
        Bytes row;
        for (int x = 0; x < 40; ++x) row.push_back(c.index(x));
        const Loaded r = Load(PngWriter()
                                  .Header(40, 2, 8, 3)
                                  .Chunk("PLTE", plte)
                                  .Chunk("tRNS", trns)
                                  .ImageData(Unfiltered({row, row}))
                                  .End()
                                  .Bytes(),
                              false);
        ASSERT_TRUE(r.answer) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 40; ++x) {
                const int i = row[size_t(x)];
                // Stays in force for indices past the palette, which are opaque black.
                Pixel want{0, 0, 0, 255};
                if (i < c.paletteSize) {
                    // Entries beyond the four tRNS bytes are opaque.
                    const unsigned a = size_t(i) < trns.size() ? trns[size_t(i)] : 255;
                    // k picks red, green or blue in the PLTE order, and the pixel is then put
                    // together as B, G, R. Entry 1 is (15, 191, 1) with alpha 128: 15 * 128 / 255
                    // is 7, 191 * 128 / 255 is 95 and the blue 1 drops to 0, so the pixel is {0,
                    // 95, 7, 128}.
                    const auto premultiplied = [&](int k) { return uint8_t(plte[size_t(3 * i + k)] * a / 255); };
                    want = {premultiplied(2), premultiplied(1), premultiplied(0), uint8_t(a)};
                }
                EXPECT_EQ(At(r.image, x, y), want) << c.name << " at " << x << "," << y;
            }
    }
}

TEST(PngInterlace, TwoByThreeGreyUsesEveryPassItHas) {
    // Adam7 of a 2x3 image: pass 1 (0,0); pass 5 (0,2); pass 6 (1,0),(1,2);
    // pass 7 row 1: (0,1),(1,1). Samples = 10*x + 100*y... as bytes.
    auto v = [](int x, int y) { return uint8_t(10 * x + 100 * y + 1); };
    // Passes 2 and 4 start at columns 4 and 2, and pass 3 starts at row 4, so none of them has a
    // pixel in a 2x3 image. An empty pass adds nothing to the data, not even a filter byte; one
    // written here would shift everything after it.
    Bytes raw;
    raw.insert(raw.end(), {0, v(0, 0)});              // pass 1: 1x1
    raw.insert(raw.end(), {0, v(0, 2)});              // pass 5: 1x1 (row 2)
    raw.insert(raw.end(), {0, v(1, 0), 0, v(1, 2)});  // pass 6: 1x2 (column 1, rows 0 and 2)
    raw.insert(raw.end(), {0, v(0, 1), v(1, 1)});     // pass 7: 2x1 (row 1)
    const Loaded r = Load(PngWriter().Header(2, 3, 8, 0, 1).ImageData(raw).End().Bytes(), false);
    ASSERT_NE(r.image.BitsPointer(), nullptr) << PngOutcomeName(r.outcome);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(r.image, x, y)[0], v(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace imaging

namespace imaging {
namespace {

// A zlib stream of `blocks` empty stored blocks and a final empty one.
Bytes EmptyStoredBlocks(int blocks) {
    // The two-byte zlib header.
    Bytes z = {0x78, 0x01};
    // The loop runs blocks + 1 times, and only the last block has the final bit set. Each takes
    // five bytes: the block header, a length of 0 and its complement FF FF. For 200000 blocks the
    // stream is 2 + 200001 * 5 + 4 = 1000011 bytes long.
    for (int i = 0; i <= blocks; ++i) z.insert(z.end(), {uint8_t(i == blocks ? 1 : 0), 0, 0, 0xFF, 0xFF});
    z.insert(z.end(), {0, 0, 0, 1});  // Adler-32 of nothing
    return z;
}

TEST(PngImageData, ChecksumsAndStreamsThatCannotFillThePicture) {
    Bytes badAdler = PngWriter::Compress(Unfiltered({{0, 200}}));
    // Flips one bit in the last byte, which belongs to the Adler-32. The deflate data itself stays
    // intact and complete, so the checksum is the sole reason to refuse it.
    badAdler.back() ^= 0x40;
    // One empty fixed block, its Adler-32, then bytes the stream never uses.
    Bytes emptyThenJunk = {0x78, 0x01, 0x03, 0x00, 0, 0, 0, 1};
    // Deflate can code a match of 258 bytes in as little as two bits, about 1032 bytes out for
    // each byte in. So 20000 bytes could give some 20 MB, more than the 4097 * 4096 = 16781312 the
    // picture needs. The compressed size alone therefore does not expose this stream; it has to be
    // found ending early.
    emptyThenJunk.resize(20000, 0);
    struct Case {
        const char* what;
        Bytes png;
        PngOutcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {"Adler-32 of the image data wrong", PngWriter().Header(2, 1, 8, 0).Chunk("IDAT", badAdler).End().Bytes(),
         PngOutcome::DecompressionFailed, "PNG: Adler-32 mismatch in the image data"},
        {"a second IHDR",
         PngWriter().Header(2, 1, 8, 0).Header(2, 1, 8, 0).ImageData(Unfiltered({{0, 200}})).End().Bytes(),
         PngOutcome::BadHeader, "PNG: a second IHDR"},
        // 1 MB could inflate to the 268 MB declared, but empty blocks give
        // nothing: refused, not padded with zeros into a 1 GB picture.
        {"200000 empty stored blocks claiming 16384x16384",
         PngWriter().Header(16384, 16384, 8, 0).Chunk("IDAT", EmptyStoredBlocks(200000)).End().Bytes(),
         PngOutcome::CannotInflateToSize, "PNG: image data ends too early for a 16384×16384 image"},
        {"an empty final block followed by unused bytes",
         PngWriter().Header(4096, 4096, 8, 0).Chunk("IDAT", emptyThenJunk).End().Bytes(),
         PngOutcome::CannotInflateToSize, "PNG: image data ends too early for a 4096×4096 image"},
    };
    for (const Case& c : cases) {
        for (bool zlib : {true, false}) {
            // Load is not used here because the host must hold a picture beforehand, and because
            // the refusal reason is read from the parser.
            Services services(zlib);
            MemoryImage image;
            ASSERT_TRUE(image.InitializeDIB(3, 3));
            clsPNGParser parser;
            EXPECT_TRUE(parser.LoadStream(c.png, image, 0, int64_t(c.png.size()))) << c.what;
            // Refused before the picture was made: the host keeps its image.
            EXPECT_EQ(image.Width(), 3) << c.what;
            EXPECT_EQ(parser.LastOutcome(), c.outcome) << c.what << ": " << PngOutcomeName(parser.LastOutcome());
            // The reason is compared word for word, including the × sign, so changing a message in
            // the parser means changing it here.
            EXPECT_EQ(parser.RefusalReason(), c.reason) << c.what;
        }
    }
}

TEST(PngImageData, StreamEndingARowShortReadsAsZeros) {
    // The header declares two rows, six bytes with their filter bytes, and the stream holds the
    // first three. In contrast to the empty streams above, which are refused, this one gives a
    // picture.
    const Bytes png = PngWriter().Header(2, 2, 8, 0).ImageData(Unfiltered({{7, 9}})).End().Bytes();
    for (bool zlib : {true, false}) {
        const Loaded r = Load(png, zlib);
        ASSERT_NE(r.image.BitsPointer(), nullptr) << PngOutcomeName(r.outcome);
        EXPECT_EQ(At(r.image, 1, 0), (Pixel{9, 9, 9, 255}));
        // The missing row counts as filter type 0 with samples of 0, which is opaque black for
        // grey.
        EXPECT_EQ(At(r.image, 1, 1), (Pixel{0, 0, 0, 255}));
    }
}

// Rows of every filter type over pseudo-random samples, laid out as the
// image's passes (one pass when not interlaced).
Bytes FilteredRows(const PngImageState& s, uint32_t seed) {
    Bytes raw;
    // Number 8 stands for the whole image. An image that is not interlaced starts there and ends
    // after that one turn; an interlaced one goes through 1 to 7 and leaves at the break below
    // before reaching 8.
    for (int pass = s.interlaceMethod == 1 ? 1 : 8; pass <= 8; ++pass) {
        const int32_t w = PassWidth(s, pass), h = PassHeight(s, pass);
        // A pass without pixels adds no bytes, so its rows must not get filter bytes either.
        if (w > 0 && h > 0)
            for (int32_t y = 0; y < h; ++y) {
                seed = seed * 1103515245u + 12345u;
                // The remainder keeps the filter type within 0 to 4. Any sample bytes may follow
                // it, since unfiltering wraps modulo 256, but the resulting picture is not known
                // in advance.
                raw.push_back(uint8_t((seed >> 16) % 5));
                for (int64_t x = 0; x < RowByteCount(s, w); ++x) {
                    seed = seed * 1103515245u + 12345u;
                    raw.push_back(uint8_t(x % 7 == 0 ? seed >> 24 : x / 5));  // noise in smooth ramps
                }
            }
        if (s.interlaceMethod != 1 || pass == 7) break;
    }
    return raw;
}

TEST(PngImageData, LargePicturesInManySmallChunksDecodeAlikeThroughZlibAndOurs) {
    // More data than one band of rows, in chunks of a few hundred bytes,
    // the inflate crosses chunks and bands everywhere.
    struct Case {
        int32_t w, h;
        uint8_t depth, type, interlace;
    };
    for (const Case& c : {Case{700, 400, 8, 2, 0}, Case{301, 299, 16, 6, 1}, Case{1000, 700, 1, 0, 1}}) {
        // Filled by hand with the values that go into the header below, because the pass and row
        // sizes in FilteredRows are worked out from it. If the two disagreed, the data would not
        // fit the picture.
        PngImageState s;
        s.width = c.w;
        s.height = c.h;
        s.bitDepth = c.depth;
        s.colourType = PngColourType(c.type);
        s.interlaceMethod = c.interlace;
        const Bytes z = PngWriter::Compress(FilteredRows(s, uint32_t(c.w)));
        PngWriter w;
        w.Header(c.w, c.h, c.depth, c.type, c.interlace);
        // The position moves on by the old n before n changes. The sizes go 1, 10, 73, 514 and
        // then round again, as 514 * 7 + 3 = 3601 leaves 1 modulo 900. None is 0, so the loop
        // ends, and the min in the body trims the last chunk to what is left.
        for (size_t at = 0, n = 1; at < z.size(); at += n, n = (n * 7 + 3) % 900)
            w.Chunk("IDAT", Bytes(z.begin() + long(at), z.begin() + long(std::min(z.size(), at + n))));
        const Bytes png = w.End().Bytes();
        const Loaded own = Load(png, false);
        const Loaded viaZlib = Load(png, true);
        // Both pictures must exist before the comparison, as memcmp may not be given a null
        // pointer.
        ASSERT_NE(own.image.BitsPointer(), nullptr) << c.w << ": " << PngOutcomeName(own.outcome);
        ASSERT_NE(viaZlib.image.BitsPointer(), nullptr) << c.w;
        // Compares every pixel of the two pictures. This shows that the two inflaters agree, not
        // that the colours are right; the tests with known samples cover that.
        EXPECT_EQ(std::memcmp(own.image.BitsPointer(), viaZlib.image.BitsPointer(), size_t(c.w) * size_t(c.h) * 4), 0)
            << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace imaging
