/*
 * Checks the row padding, byte swap and empty-array helpers against fixed expected values and a
 * swap round trip.
 */
#include "mdlParsers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace imaging {
namespace {

TEST(AlignedRowBytes, PadsRowsToFourBytes) {
    struct Case {
        uint8_t bits;
        int32_t count;
        int64_t bytes;
    };
    // {1, 33} spills one bit into a second 32-bit word, hence 8 bytes; zero bits give 0 because 0
    // + 31 masks to 0.
    const Case cases[] = {
        {1, 1, 4},
        {1, 16, 4},
        {4, 3, 4},
        {8, 4, 4},
        {8, 5, 8},
        {24, 5, 16},
        {32, 7, 28},
        {0, 100, 0},
        {1, 33, 8},
        // A header's largest width must not overflow.
        {255, INT32_MAX, (((int64_t{255} * INT32_MAX + 31) & ~int64_t{31}) / 8)},
    };
    // The cast prints the bits as a number; a uint8_t would stream as a character.
    for (const Case& c : cases) EXPECT_EQ(AlignedRowBytes(c.bits, c.count), c.bytes) << int(c.bits) << " x " << c.count;
}

TEST(SwapByteOrder, ReversesTheFourBytes) {
    const uint8_t bigEndian13[4] = {0, 0, 0, 13};
    uint32_t asRead = 0;
    std::memcpy(&asRead, bigEndian13, 4);  // little-endian host: 0x0D000000
    EXPECT_EQ(SwapByteOrder(asRead), 13u);
    EXPECT_EQ(SwapByteOrder(0x12345678u), 0x78563412u);
    // Swapping twice must restore the input.
    for (uint32_t v : {0u, 1u, 0x80000000u, 0x000000FFu, 0xFFFFFFFFu, 0xDEADBEEFu})
        EXPECT_EQ(SwapByteOrder(SwapByteOrder(v)), v);
    EXPECT_EQ(SwapByteOrder(0x000000FFu), 0xFF000000u);  // high bit set in the result
}

TEST(ArrayIsEmpty, OnlyAnArrayWithoutBytesIsEmpty) {
    std::vector<uint8_t> none;
    // The single byte is zero: emptiness depends on size, not content.
    std::vector<uint8_t> one(1, 0);
    EXPECT_TRUE(ArrayIsEmpty(none));
    EXPECT_FALSE(ArrayIsEmpty(one));
}

}  // namespace
}  // namespace imaging
