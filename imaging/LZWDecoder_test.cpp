// The GIF frame decoder: LZW round trips against the test encoder, interlaced
// row order, and what it makes of blocks that are not frames or are damaged.
#include "LZWDecoder.h"

#include <gtest/gtest.h>

#include <random>

#include "ImageFixtures.h"

namespace imaging {
namespace {

using testing::Bytes;

// An image block: descriptor, optional local table, code size, sub-blocks.
Bytes ImageBlock(uint16_t width, uint16_t height, int minCodeSize, const Bytes& codeStream, bool interlaced = false) {
    // Width sits at offsets 5 and 6, height at 7 and 8, low byte first, the packed byte at 9 and
    // the code size at 10. The tests below patch blocks at these offsets, so moving a byte here
    // breaks them. Bit 0x40 of the packed byte marks an interlaced frame.
    Bytes block = {0x2C,
                   0,
                   0,
                   0,
                   0,
                   uint8_t(width),
                   uint8_t(width >> 8),
                   uint8_t(height),
                   uint8_t(height >> 8),
                   uint8_t(interlaced ? 0x40 : 0),
                   uint8_t(minCodeSize)};
    const Bytes blocks = testing::SubBlocks(codeStream);
    block.insert(block.end(), blocks.begin(), blocks.end());
    return block;
}

// Indices of the decoded frame in picture order (top row first).
Bytes PictureOrder(const IndexedBitmap& frame) {
    Bytes out;
    for (int32_t y = 0; y < frame.height; ++y) {
        // Memory holds the bottom row first, so picture row 0 of a frame of height 3 is read from
        // memory row 2. Copying width bytes instead of rowBytes drops the padding, which lets the
        // result compare equal to the plain list of indices.
        const uint8_t* row = frame.bits.data() + uint64_t(frame.height - 1 - y) * frame.rowBytes;
        out.insert(out.end(), row, row + frame.width);
    }
    return out;
}

Bytes RandomIndices(size_t count, int bits, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes out(count);
    // The mask keeps the low bits: 2 bits give values 0 to 3. The fixed seed repeats the same
    // picture on every run.
    for (auto& v : out) v = uint8_t(rng() & ((1u << bits) - 1));
    return out;
}

struct RoundTrip {
    const char* what;
    uint16_t width, height;
    int minCodeSize;
    Bytes indices;
    // False has the encoder go on without a clear code once the table is full; the decoder must
    // then keep reading 12-bit codes and add no more strings.
    bool clearWhenFull;
};

TEST(LZWDecoder, DecodesWhatTheEncoderWrote) {
    const RoundTrip cases[] = {
        {"one pixel", 1, 1, 2, {3}, true},
        {"one colour: every code is the one being defined", 40, 30, 2, Bytes(1200, 1), true},
        {"two-bit random", 17, 9, 2, RandomIndices(17 * 9, 2, 1), true},
        {"two colours at code size 2", 8, 8, 2, RandomIndices(64, 1, 2), true},
        {"eight-bit random fills the table several times", 200, 100, 8, RandomIndices(20000, 8, 3), true},
        {"four-bit random", 64, 64, 4, RandomIndices(4096, 4, 4), true},
        {"full table without a clear code", 150, 100, 8, RandomIndices(15000, 8, 5), false},
        {"width not a multiple of four", 5, 3, 3, RandomIndices(15, 3, 6), true},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes block =
            ImageBlock(c.width, c.height, c.minCodeSize, testing::LzwEncode(c.indices, c.minCodeSize, c.clearWhenFull));
        IndexedBitmap frame;
        ASSERT_TRUE(DecodeGIFImageBlock(block, frame));
        EXPECT_EQ(frame.width, c.width);
        EXPECT_EQ(frame.height, c.height);
        EXPECT_EQ(frame.bitsPerPixel, 8);
        // Rows are padded to four bytes, so width 5 takes 8 bytes a row.
        EXPECT_EQ(frame.rowBytes % 4, 0u);
        EXPECT_EQ(PictureOrder(frame), c.indices);
    }
}

TEST(LZWDecoder, InterlacedRowsComeOutInPictureOrder) {
    // Each row holds its own number, so any misplaced row shows.
    for (uint16_t height : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33}) {
        SCOPED_TRACE(height);
        const uint16_t width = 3;
        Bytes picture;
        for (int y = 0; y < height; ++y) picture.insert(picture.end(), width, uint8_t(y));
        Bytes transmitted;  // rows in the order of the four passes
        // Height 5 sends rows 0, 4, 2, 1, 3. At height 1 the last three passes are empty, and the
        // decoder has to step over them to finish.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < height; y += step) transmitted.insert(transmitted.end(), width, uint8_t(y));
        const Bytes block = ImageBlock(width, height, 8, testing::LzwEncode(transmitted, 8), true);
        IndexedBitmap frame;
        ASSERT_TRUE(DecodeGIFImageBlock(block, frame));
        EXPECT_EQ(PictureOrder(frame), picture);
    }
}

TEST(LZWDecoder, SkipsTheLocalColourTable) {
    Bytes block = ImageBlock(2, 1, 2, testing::LzwEncode({1, 2}, 2));
    block[9] = 0x81;  // local table of 4 entries
    // Twelve filler bytes, 3 for each of the 4 entries, go in ahead of the code size. A decoder
    // that failed to skip them would read 0xEE as the code size and refuse the block.
    block.insert(block.begin() + 10, 12, 0xEE);
    IndexedBitmap frame;
    ASSERT_TRUE(DecodeGIFImageBlock(block, frame));
    EXPECT_EQ(PictureOrder(frame), (Bytes{1, 2}));
}

TEST(LZWDecoder, RefusesBlocksThatCannotBeFrames) {
    const Bytes good = ImageBlock(2, 2, 2, testing::LzwEncode({0, 1, 2, 3}, 2));
    struct Case {
        const char* what;
        Bytes block;
    };
    // Changes one byte in a copy of the good block. Writing 0 at offset 5 or 7 is enough for a
    // size of 0, as the high bytes are already 0.
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not an image descriptor", with(0, 0x21)},
        {"width 0", with(5, 0)},
        {"height 0", with(7, 0)},
        {"code size 1", with(10, 1)},
        {"code size 9", with(10, 9)},
        {"cut inside the descriptor", Bytes(good.begin(), good.begin() + 9)},
        {"no code size byte", Bytes(good.begin(), good.begin() + 10)},
        {"local table past the end", with(9, 0x87)},
        {"65535 x 65535: too large to allocate", ImageBlock(65535, 65535, 2, testing::LzwEncode({0}, 2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedBitmap frame;
        // A marker value: a refused call must not write to the caller's frame, not even its size.
        frame.width = 77;
        EXPECT_FALSE(DecodeGIFImageBlock(c.block, frame));
        EXPECT_EQ(frame.width, 77) << "frame must stay untouched";
    }
}

TEST(LZWDecoder, DamagedDataKeepsWhatDecodedAndZeroesTheRest) {
    const Bytes indices = {1, 2, 3, 1, 2, 3, 3, 3, 1};
    const Bytes codes = testing::LzwEncode(indices, 2);
    struct Case {
        const char* what;
        Bytes block;
        size_t decoded;  // pixels known to decode
        // False where no pixels are left over, or where the data may still hold codes beyond the
        // pixels checked.
        bool restZero;   // the data stops right after them
    };
    // Two 3-bit codes (clear, then literal 1), then code 7, which is not
    // defined yet (the next free code is 6).
    Bytes undefined = ImageBlock(3, 3, 2, {});
    undefined.pop_back();  // drop the empty chain's terminator
    // Codes are packed from the lowest bit up: 4, 1 and 7 make 460, stored as bytes 204 and 1. The
    // leading 2 is the sub-block's size and the last 0 ends the chain.
    undefined.insert(undefined.end(), {2, uint8_t(4 | (1 << 3) | (7 << 6)), uint8_t(7 >> 2), 0});
    Bytes noTerminator = ImageBlock(3, 3, 2, codes);
    noTerminator.pop_back();
    Bytes cutShort = ImageBlock(3, 3, 2, Bytes(codes.begin(), codes.begin() + 2));
    const Case cases[] = {
        {"undefined code", undefined, 1, true},
        {"sub-block chain without its terminator", noTerminator, 9, false},
        {"code stream cut short", cutShort, 2, false},
        {"no data at all", ImageBlock(3, 3, 2, {}), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IndexedBitmap frame;
        // Damage in the LZW data still counts as success; only the pixels show where decoding
        // stopped.
        ASSERT_TRUE(DecodeGIFImageBlock(c.block, frame));
        const Bytes got = PictureOrder(frame);
        ASSERT_EQ(got.size(), indices.size());
        for (size_t i = 0; i < c.decoded; ++i) EXPECT_EQ(got[i], indices[i]) << i;
        if (c.restZero) {
            for (size_t i = c.decoded; i < got.size(); ++i) EXPECT_EQ(got[i], 0) << i;
        }
    }
}

TEST(LZWDecoder, ExtraDataAfterTheLastPixelIsIgnored) {
    // Seven indices for a frame of four pixels: the decoder must stop at the fourth.
    Bytes more = {1, 2, 3, 1, 1, 1, 1};
    const Bytes block = ImageBlock(2, 2, 2, testing::LzwEncode(more, 2));
    IndexedBitmap frame;
    ASSERT_TRUE(DecodeGIFImageBlock(block, frame));
    EXPECT_EQ(PictureOrder(frame), (Bytes{1, 2, 3, 1}));
}

}  // namespace
}  // namespace imaging
