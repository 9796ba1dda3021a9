/*
 * Chunk calls append finished chunks to one byte vector that starts with the PNG signature, and
 * return the writer so they chain: Header, ImageData, End, then Bytes for a copy of the result.
 * Neither the order nor the field values are checked, so a test can also build malformed files by
 * leaving out, repeating or misordering calls.
 */
#pragma once
// Builds small PNG files chunk by chunk for tests, with good, zero or wrong
// CRCs. Test-only; uses zlib for the image data and the CRCs.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace imaging::testing {

enum class Crc { Good, Zero, Bad };

class PngWriter {
public:
    PngWriter() : bytes_{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A} {}

    PngWriter& Chunk(const std::string& type, const std::vector<uint8_t>& data, Crc crc = Crc::Good) {
        Put32(uint32_t(data.size()));
        const size_t start = bytes_.size();
        bytes_.insert(bytes_.end(), type.begin(), type.end());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        // The CRC covers type and data but not the length, which is why start is taken after the
        // length is written.
        uint32_t value = uint32_t(crc32(0L, bytes_.data() + start, uInt(bytes_.size() - start)));
        if (crc == Crc::Zero) value = 0;
        // The mask is nonzero, so the result differs from the right CRC whatever the data.
        if (crc == Crc::Bad) value ^= 0x01020304;
        Put32(value);
        return *this;
    }
    PngWriter& Header(int32_t width, int32_t height, uint8_t depth, uint8_t colourType, uint8_t interlace = 0,
                      Crc crc = Crc::Good) {
        std::vector<uint8_t> h;
        for (uint32_t v : {uint32_t(width), uint32_t(height)})
            for (int s = 24; s >= 0; s -= 8) h.push_back(uint8_t(v >> s));
        // The two zeros are the compression and filter methods.
        h.insert(h.end(), {depth, colourType, 0, 0, interlace});
        return Chunk("IHDR", h, crc);
    }
    // Compresses `raw` (rows with their filter bytes) into `pieces` IDAT chunks.
    PngWriter& ImageData(const std::vector<uint8_t>& raw, int pieces = 1, Crc crc = Crc::Good) {
        const std::vector<uint8_t> z = Compress(raw);
        // Rounds up, so pieces is an upper limit and must be at least 1: 10 bytes in 4 pieces give
        // chunks of 3, 3, 3 and 1, while 5 bytes give only 2, 2 and 1.
        const size_t step = (z.size() + size_t(pieces) - 1) / size_t(pieces);
        for (size_t at = 0; at < z.size(); at += step) {
            const size_t n = std::min(step, z.size() - at);
            Chunk("IDAT", std::vector<uint8_t>(z.begin() + long(at), z.begin() + long(at + n)), crc);
        }
        return *this;
    }
    PngWriter& End() { return Chunk("IEND", {}); }
    std::vector<uint8_t> Bytes() const { return bytes_; }

    static std::vector<uint8_t> Compress(const std::vector<uint8_t>& raw) {
        uLongf size = compressBound(uLong(raw.size()));
        std::vector<uint8_t> z(size);
        // size goes in as the buffer's capacity and comes back as the compressed length.
        compress2(z.data(), &size, raw.data(), uLong(raw.size()), 6);
        z.resize(size);
        return z;
    }

private:
    void Put32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes_.push_back(uint8_t(v >> s));
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace imaging::testing
