// Our checksums against zlib's: every length around the vector and folding
// steps, running values continued across splits, and the portable forms.
#include "Checksums.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace imaging {
namespace {

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}

TEST(Checksums, AgreeWithZlibAtEveryLengthAndSplit) {
    // All 0xFF bytes drive the Adler sums to their largest values.
    for (const auto& data : {RandomBytes(70000, 1), std::vector<uint8_t>(70000, 0xFF)}) {
        for (size_t n :
             {size_t(0), size_t(1), size_t(15), size_t(16), size_t(31), size_t(63), size_t(64), size_t(65), size_t(127),
              size_t(200), size_t(5552), size_t(16383), size_t(16385), size_t(33000), size_t(70000)}) {
            // From an odd address where there is room for one.
            const std::span<const uint8_t> part(data.data() + (n + 3 <= data.size() ? 3 : 0), n);
            const uint32_t crc = uint32_t(crc32(0, part.data(), uInt(part.size())));
            const uint32_t adler = uint32_t(adler32(1, part.data(), uInt(part.size())));
            EXPECT_EQ(Crc32(0, part), crc) << n;
            EXPECT_EQ(Crc32Portable(0, part), crc) << n;
            EXPECT_EQ(Adler32(1, part), adler) << n;
            EXPECT_EQ(Adler32Portable(1, part), adler) << n;
            // Continued from a running value, split at an odd place.
            const size_t cut = n / 3;
            EXPECT_EQ(Crc32(Crc32(0, part.first(cut)), part.subspan(cut)), crc) << n;
            EXPECT_EQ(Adler32(Adler32(1, part.first(cut)), part.subspan(cut)), adler) << n;
        }
    }
}

}  // namespace
}  // namespace imaging
