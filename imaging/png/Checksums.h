#pragma once
// The two checksums of PNG data, computed by our own code so that they are
// verified whether zlib is switched on or not: the CRC-32 of every chunk and
// the Adler-32 of the decompressed image data.
//
// Both continue a running value the way zlib's crc32() and adler32() do:
// Crc32(0, a + b) == Crc32(Crc32(0, a), b), Adler32(1, a + b) ==
// Adler32(Adler32(1, a), b). On x86-64 they pick, once per process, a
// carry-less-multiply CRC and an SSSE3 or AVX2 Adler-32 when the processor
// has them; elsewhere table-driven and plain loops.
#include <cstdint>
#include <span>

namespace imaging {

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes);
uint32_t Adler32(uint32_t adler, std::span<const uint8_t> bytes);

// The portable forms on their own, for tests that compare the fast ones
// with them.
uint32_t Crc32Portable(uint32_t crc, std::span<const uint8_t> bytes);
uint32_t Adler32Portable(uint32_t adler, std::span<const uint8_t> bytes);

}  // namespace imaging
