#pragma once
// Our own decoder for the LZW data of one GIF frame.
//
// The GIF parser once had the system's picture loader decode its one-frame
// GIF and then read the loader's 8-bit palette bits. Under Wine that loader
// returns a device-dependent bitmap without those bits, so the frame is
// decoded here instead, into the same indexed form, on every platform.
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

// One palette index per pixel. Rows are in memory order like the host image's
// (the first row is the bottom row of the picture) and each row is padded to
// a multiple of four bytes, as in an 8-bit DIB.
struct IndexedBitmap {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t bitsPerPixel = 8;
    uint64_t rowBytes = 0;
    std::vector<uint8_t> bits;
};

// A frame above this many pixels is refused rather than allocated: its host
// image alone would take a quarter of a gigabyte.
inline constexpr uint64_t kMaxGIFFramePixels = uint64_t{1} << 26;

// Decodes a GIF image block: the 10-byte descriptor (0x2C, left, top, width,
// height, packed byte), the local colour table when the packed byte announces
// one, the LZW minimum code size, then the data sub-blocks.
//
// Refuses (false, `frame` untouched) a block that cannot hold a frame: no
// descriptor, a width or height of 0, more than `maxPixels`, or a
// minimum code size outside 2 to 8 (the sizes GIF defines;
// indices must fit 8 bits). Damaged LZW
// data is not refused: decoding stops where the data goes wrong or ends, and
// every pixel not reached keeps index 0. Interlaced frames come out in
// picture order.
bool DecodeGIFImageBlock(std::span<const uint8_t> block, IndexedBitmap& frame, uint64_t maxPixels = kMaxGIFFramePixels);

}  // namespace imaging
