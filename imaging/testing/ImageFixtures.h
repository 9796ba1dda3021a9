#pragma once
// Small icon, cursor and GIF files made field by field for the tests, and
// access to the repository's test images (testdata/).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace imaging::testing {

using Bytes = std::vector<uint8_t>;

// testdata/ as the build saw it (see imaging/CMakeLists.txt).
std::filesystem::path TestDataDir();
// The file's bytes; empty when it cannot be read.
Bytes ReadFileBytes(const std::filesystem::path& path);

// ---- GIF ------------------------------------------------------------------

struct Rgb {
    uint8_t r, g, b;
};

// LZW code stream for `indices` (no sub-block framing). Starts with a clear
// code and ends with the end code. When the table fills it sends another
// clear code, or with `clearWhenFull` false goes on with 12-bit codes and no
// new entries (the "deferred clear" some encoders use).
Bytes LzwEncode(const Bytes& indices, int minCodeSize, bool clearWhenFull = true);
// `data` cut into sub-blocks of at most 255 bytes, ended by a 0 size byte.
Bytes SubBlocks(const Bytes& data);

class GifBuilder {
public:
    GifBuilder(uint16_t screenWidth, uint16_t screenHeight, const std::string& signature = "GIF89a");

    GifBuilder& GlobalTable(const std::vector<Rgb>& colours);  // size rounded up to a power of 2
    GifBuilder& GraphicControl(bool transparent, uint8_t index);
    GifBuilder& Comment(const std::string& text);
    GifBuilder& Looping();  // NETSCAPE2.0 application extension
    // `indices` in picture order (top row first), width * height of them.
    GifBuilder& Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, const Bytes& indices,
                      const std::vector<Rgb>& localTable = {}, bool interlaced = false, int minCodeSize = 0);
    GifBuilder& Raw(const Bytes& bytes);
    GifBuilder& Trailer();

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// ---- Icons and cursors -----------------------------------------------------

// Pixel of a test image, by column x and memory row y (0 = bottom row).
using IndexAt = std::function<uint32_t(int x, int y)>;  // palette index, or 0xAARRGGBB
using MaskAt = std::function<bool(int x, int y)>;       // true: transparent

// One bitmap entry's data: 40-byte header (height counting both blocks), a
// full colour table for 1, 4 and 8 bits, colour rows, AND mask rows.
Bytes DibEntry(int width, int height, uint16_t bitCount, const std::vector<uint32_t>& palette, const IndexAt& colour,
               const MaskAt& mask);

struct IconEntrySpec {
    uint8_t width;      // 0 means 256
    uint8_t height;     // 0 means 256
    uint16_t planes;    // cursor: hotspot x
    uint16_t bitCount;  // cursor: hotspot y
    Bytes data;
    int64_t offsetOverride = -1;  // place the entry's offset field here instead
};

// A directory (reserved 0, `type`, the entries' count), the entries, then
// their data in order.
Bytes IconFile(uint16_t type, const std::vector<IconEntrySpec>& entries);

// Pixel (B, G, R, A) of an image's memory row y.
std::array<uint8_t, 4> PixelAt(const uint8_t* bits, int width, int x, int y);

}  // namespace imaging::testing
