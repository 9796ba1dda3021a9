#pragma once
// Helpers shared by the imaging tests: bitmaps built byte by byte and the
// location of the shared test images.
#include "RepositoryFiles.h"
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace imaging::testing {

struct Pixel {
    uint8_t b, g, r, a;
    bool operator==(const Pixel&) const = default;
};

inline void PutLE(std::vector<uint8_t>& out, size_t at, uint32_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

// A bitmap file with a 54-byte header. `rowsTopDown` lists the picture's
// rows from the top; they are stored bottom-up unless `topDown`, which
// writes a negative height and the rows in the order given. 32-bit rows
// need no padding; 24-bit rows are padded to four bytes.
inline std::vector<uint8_t> MakeBitmap(int32_t width, const std::vector<std::vector<Pixel>>& rowsTopDown,
                                       bool topDown = false, uint16_t bits = 32) {
    const int32_t height = int32_t(rowsTopDown.size());
    const size_t rowBytes = ((size_t(width) * bits + 31) & ~size_t(31)) / 8;
    std::vector<uint8_t> out(54 + rowBytes * size_t(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    PutLE(out, 2, uint32_t(out.size()), 4);
    PutLE(out, 10, 54, 4);
    PutLE(out, 14, 40, 4);
    PutLE(out, 18, uint32_t(width), 4);
    PutLE(out, 22, uint32_t(topDown ? -height : height), 4);
    PutLE(out, 26, 1, 2);
    PutLE(out, 28, bits, 2);
    PutLE(out, 34, uint32_t(rowBytes * size_t(height)), 4);
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        const auto& row = rowsTopDown[size_t(topDown ? fileRow : height - 1 - fileRow)];
        uint8_t* dst = out.data() + 54 + size_t(fileRow) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            const Pixel& p = row[size_t(x)];
            if (bits == 32) {
                dst[x * 4 + 0] = p.b;
                dst[x * 4 + 1] = p.g;
                dst[x * 4 + 2] = p.r;
                dst[x * 4 + 3] = p.a;
            } else {
                dst[x * 3 + 0] = p.b;
                dst[x * 3 + 1] = p.g;
                dst[x * 3 + 2] = p.r;
            }
        }
    }
    return out;
}

// The pixel at (x, y), y counted from the picture's top, of bottom-up memory.
inline Pixel PixelAt(const uint8_t* bits, int32_t width, int32_t height, int32_t x, int32_t y) {
    const uint8_t* p = bits + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

// The repository's test images (testdata/), as UTF-8.
inline std::string TestDataFileUtf8(const std::string& relative) {
    const std::u8string path = tests::RepositoryPath(("testdata/" + relative).c_str()).u8string();
    return std::string(path.begin(), path.end());
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace imaging::testing
