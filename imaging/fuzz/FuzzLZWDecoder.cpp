// Fuzz target for the GIF frame decoder.
//
// Input: an image block (descriptor, local table, code size, sub-blocks); or,
// when it starts with "GIF", a GIF file whose first image block is found by
// skipping the header, the global table and the extensions, so that the
// shared test GIFs seed this target with real frames.
//
// Checks beyond the sanitizers: a decoded frame has the size its descriptor
// declares and rows padded to four bytes, and no index exceeds what the code
// size allows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "LZWDecoder.h"

namespace {

size_t FirstImageBlock(const uint8_t* data, size_t size) {
    if (size < 13) return size;
    size_t p = 13;
    if (data[10] & 0x80) p += 3 * (size_t{2} << (data[10] & 7));
    while (p + 1 < size && data[p] == 0x21) {
        p += 2;
        while (p < size && data[p] != 0) p += size_t(data[p]) + 1;
        ++p;
    }
    return p < size ? p : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t start = (size >= 3 && std::memcmp(data, "GIF", 3) == 0) ? FirstImageBlock(data, size) : 0;
    const std::span<const uint8_t> block(data + start, size - start);
    imaging::IndexedBitmap frame;
    if (!imaging::DecodeGIFImageBlock(block, frame, uint64_t{1} << 20)) {  // quick runs
        if (frame.width != 0 || !frame.bits.empty()) std::abort();
        return 0;
    }
    const int32_t width = block[5] | (block[6] << 8);
    const int32_t height = block[7] | (block[8] << 8);
    if (frame.width != width || frame.height != height || frame.rowBytes % 4 != 0 || frame.rowBytes < uint64_t(width) ||
        frame.bits.size() != frame.rowBytes * uint64_t(height))
        std::abort();
    size_t tableBytes = (block[9] & 0x80) ? 3 * (size_t{2} << (block[9] & 7)) : 0;
    const int codeSize = block[10 + tableBytes];
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (frame.bits[size_t(y) * frame.rowBytes + x] >= (1u << codeSize)) std::abort();
    return 0;
}
