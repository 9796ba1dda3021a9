/*
 * Prepares checked PNG bytes for a decoder that is costly to feed: one function cuts the text
 * chunks out by walking the chunk list, the others work out the decoder's memory use from the IHDR
 * fields and compare it with the configured limit. They share no state and can be called in either
 * order.
 */
#include "PngForPlatform.h"

#include <cstring>

#include "LibrarySwitches.h"

namespace imaging {
namespace {

uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkOverhead = 12;  // length, type, CRC

bool IsTextChunk(const uint8_t* type) {
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
}

}  // namespace

std::vector<uint8_t> PngWithoutTextChunks(std::span<const uint8_t> png) {
    std::vector<uint8_t> kept;
    size_t p = kSignatureBytes;
    bool anyText = false;
    // This bound also keeps the subtraction on the next lines from wrapping below zero.
    while (p + kChunkOverhead <= png.size()) {
        const uint64_t length = BE32(png.data() + p);
        if (length > png.size() - p - kChunkOverhead) break;  // the rest is not walked: kept as it is
        const size_t end = p + kChunkOverhead + size_t(length);
        if (IsTextChunk(png.data() + p + 4)) {
            // Copying starts only at the first text chunk, with everything before it; a PNG
            // without one costs no allocation.
            if (!anyText) kept.assign(png.begin(), png.begin() + std::ptrdiff_t(p));
            anyText = true;
        } else if (anyText) {
            kept.insert(kept.end(), png.begin() + std::ptrdiff_t(p), png.begin() + std::ptrdiff_t(end));
        }
        p = end;
    }
    // Adds what the walk did not cover, such as trailing bytes or a chunk whose length overruns
    // the data.
    if (anyText) kept.insert(kept.end(), png.begin() + std::ptrdiff_t(p), png.end());
    return kept;
}

uint64_t PlatformPngWorkingBytes(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t interlace) {
    const uint64_t pixels = uint64_t(width) * height;
    const uint64_t platformBytes = bitDepth == 16 ? 8 : 4;
    const bool secondCopy = interlace != 0 || bitDepth == 16;
    // An interlaced 16-bit picture takes 4 + 8 + 8 = 20 bytes a pixel, a plain 8-bit one 4 + 4 =
    // 8.
    return pixels * (4 + platformBytes + (secondCopy ? platformBytes : 0));
}

bool PlatformPngFitsTheLimit(std::span<const uint8_t> png) {
    // 29 is 8 signature bytes, 4 of length, 4 of type and 13 of IHDR data, so ihdr[12] is the last
    // byte read.
    if (png.size() < 29 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    const uint8_t* ihdr = png.data() + 16;
    return PlatformPngWorkingBytes(BE32(ihdr), BE32(ihdr + 4), ihdr[8], ihdr[12]) <= Switches().maxImageBytes;
}

}  // namespace imaging
