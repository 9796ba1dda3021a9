/*
 * Turns a 32-bit image into the bytes of a bitmap file held in memory. The header is built first,
 * because that step also rejects unusable sizes before any output is allocated. Header and pixels
 * are then copied into a buffer sized once for both.
 */
#include "BitmapFile.h"

#include <cstring>
#include <new>

namespace imaging {

namespace {

// Lowest byte first: 19778 is 0x4D42, so 0x42 ('B') lands at offset 0 and 0x4D ('M') at offset 1.
void PutLE(std::array<uint8_t, kBitmapHeaderBytes>& h, size_t at, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) h[at + i] = uint8_t(value >> (8 * i));
}

}  // namespace

bool BuildBitmapFileHeader(int32_t width, int32_t height, std::array<uint8_t, kBitmapHeaderBytes>& header) {
    if (width <= 0 || height <= 0) return false;
    // Widened before multiplying: even the largest int32 sizes give a product just below 2^64, so
    // neither it nor the added 54 bytes can wrap before the limit test.
    const uint64_t imageBytes = uint64_t(width) * uint64_t(height) * 4u;
    if (imageBytes + kBitmapHeaderBytes > UINT32_MAX) return false;
    header.fill(0);
    PutLE(header, 0, 19778, 2);  // "BM"
    PutLE(header, 2, uint32_t(imageBytes + kBitmapHeaderBytes), 4);
    PutLE(header, 10, kBitmapHeaderBytes, 4);  // pixels follow the header
    PutLE(header, 14, 40, 4);                  // BITMAPINFOHEADER
    PutLE(header, 18, uint32_t(width), 4);
    PutLE(header, 22, uint32_t(height), 4);  // positive: rows bottom-up
    PutLE(header, 26, 1, 2);                 // planes
    PutLE(header, 28, 32, 2);                // bits per pixel
    PutLE(header, 30, 0, 4);                 // BI_RGB
    PutLE(header, 34, uint32_t(imageBytes), 4);
    return true;
}

bool WriteBitmapFile(const HostImage& image, std::vector<uint8_t>& out) {
    std::array<uint8_t, kBitmapHeaderBytes> header;
    if (!image.BitsPointer() || !BuildBitmapFileHeader(image.Width(), image.Height(), header)) {
        out.clear();
        return false;
    }
    const size_t pixelBytes = size_t(image.ScanWidth()) * size_t(image.Height());
    try {
        out.resize(kBitmapHeaderBytes + pixelBytes);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    std::memcpy(out.data(), header.data(), kBitmapHeaderBytes);
    std::memcpy(out.data() + kBitmapHeaderBytes, image.BitsPointer(), pixelBytes);
    return true;
}

}  // namespace imaging
