// Fuzz target for our inflate.
//
// Input: a zlib stream; or, when it starts with the PNG signature, a PNG file
// whose IDAT chunk data (gathered in order, CRCs not checked) is the stream.
// The PNG form lets the PngSuite seed this target with real image data.
//
// Checks beyond the sanitizers: the produced count stays inside the
// capacity, and whenever zlib also accepts the stream, both give the same
// bytes.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Inflate.h"

namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<uint8_t> IdatOf(const uint8_t* data, size_t size) {
    std::vector<uint8_t> idat;
    size_t pos = 8;
    while (size - pos >= 12) {
        const uint32_t length = BigEndian32(data + pos);
        if (length > size - pos - 12) break;
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            idat.insert(idat.end(), data + pos + 8, data + pos + 8 + length);
        pos += 12 + size_t(length);
    }
    return idat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> stream;
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0)
        stream = IdatOf(data, size);
    else
        stream.assign(data, data + size);

    // Deflate expands at most 1032:1; past the end the stream reads as zero
    // bits, so leave room for that too but keep runs short.
    const size_t capacity = std::min<size_t>(stream.size() * 1032 + 1024, size_t(256) << 10);
    std::vector<uint8_t> ours(capacity);
    const imaging::InflateResult r = imaging::Inflate(ours, stream);
    if (r.produced < 0 || size_t(r.produced) > capacity) std::abort();

    std::vector<uint8_t> theirs(capacity);
    uLongf theirSize = uLongf(capacity);
    const int zr = uncompress(theirs.data(), &theirSize, stream.data(), uLong(stream.size()));
    if (zr == Z_OK && r.ok) {
        if (theirSize != uLongf(r.produced) || std::memcmp(theirs.data(), ours.data(), theirSize) != 0) std::abort();
    }
    return 0;
}
