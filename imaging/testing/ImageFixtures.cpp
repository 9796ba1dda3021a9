/*
 * Builds GIF, icon and cursor bytes in memory, so that a test can set single fields, including
 * values a well-formed file would not have. Everything is appended to a growing byte vector
 * through two little-endian writers. A GIF grows in call order: header, optional global table,
 * then extensions and pictures, then the trailer. Picture indices pass through the LZW coder and
 * the sub-block cutter on the way. Icon files are assembled from finished entry data, whose sizes
 * determine the directory's offsets.
 */
#include "RepositoryFiles.h"
#include "ImageFixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

namespace imaging::testing {
namespace {

// Low byte first; bits above the lowest 16 are dropped.
void Put16(Bytes& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Code size of a colour table of `count` entries: 2 ^ (s + 1) >= count.
int TableSizeCode(size_t count) {
    // Three colours give s = 1, a table of 4; zero or one colour still gives the smallest table,
    // 2. The result fits the three-bit size field up to 256 colours.
    int s = 0;
    while ((size_t{2} << s) < count) ++s;
    return s;
}

void PutTable(Bytes& out, const std::vector<Rgb>& colours) {
    const size_t slots = size_t{2} << TableSizeCode(colours.size());
    for (size_t i = 0; i < slots; ++i) {
        // Slots past the given colours are filled with black, because a reader takes the table's
        // length from the size code alone.
        const Rgb c = i < colours.size() ? colours[i] : Rgb{0, 0, 0};
        out.insert(out.end(), {c.r, c.g, c.b});
    }
}

// Packs variable-width codes from the lowest bit up, as GIF's LZW needs. Codes 4, 1 and 6 at three
// bits each give the byte 0x8C and leave one bit, a 1, waiting.
class BitWriter {
public:
    void Put(uint32_t code, int width) {
        // Fewer than 8 bits wait between calls, so 12-bit codes fit the 32-bit buffer easily. The
        // code must not exceed its width, or it would alter the bits of the next one.
        buffer_ |= code << count_;
        count_ += width;
        while (count_ >= 8) {
            bytes_.push_back(uint8_t(buffer_));
            buffer_ >>= 8;
            count_ -= 8;
        }
    }
    Bytes Finish() {
        // The last byte's unused high bits stay zero. The leftover is not cleared, so call this
        // once.
        if (count_ > 0) bytes_.push_back(uint8_t(buffer_));
        return bytes_;
    }

private:
    Bytes bytes_;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

}  // namespace

std::filesystem::path TestDataDir() { return tests::RepositoryPath("testdata"); }

Bytes ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // An unreadable file and an empty one look the same to the caller.
    if (!in) return {};
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Greedy matching: the longest known string is held in prefix and sent only when the next index
// does not extend it. Indices must be below the clear code. With a minimum code size of 2, the
// indices 1, 1, 1 become the codes 4 (clear), 1, 6, 5 (end).
Bytes LzwEncode(const Bytes& indices, int minCodeSize, bool clearWhenFull) {
    const uint32_t clear = 1u << minCodeSize;
    const uint32_t end = clear + 1;
    BitWriter out;
    std::map<uint32_t, uint32_t> table;  // (prefix << 8 | byte) -> code
    int codeSize = minCodeSize + 1;
    uint32_t next = clear + 2;
    out.Put(clear, codeSize);
    if (indices.empty()) {
        out.Put(end, codeSize);
        return out.Finish();
    }
    uint32_t prefix = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        // A prefix has at most 12 bits and an index 8, so keys cannot collide.
        const uint32_t key = (prefix << 8) | indices[i];
        const auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.Put(prefix, codeSize);
        if (next < 4096) {
            table[key] = next++;
            // The decoder defines each code one step later than we do.
            if (next > (1u << codeSize) && codeSize < 12) ++codeSize;
        } else if (clearWhenFull) {
            // The clear code still goes out at the old width; only then do both sides start again
            // with short codes.
            out.Put(clear, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            next = clear + 2;
        }
        // The index that broke the match has not been sent yet, so it starts the next string.
        prefix = indices[i];
    }
    out.Put(prefix, codeSize);
    out.Put(end, codeSize);
    return out.Finish();
}

Bytes SubBlocks(const Bytes& data) {
    Bytes out;
    // 300 bytes become blocks of 255 and 45; empty data gives just the terminator.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    return out;
}

GifBuilder::GifBuilder(uint16_t screenWidth, uint16_t screenHeight, const std::string& signature) {
    bytes_.insert(bytes_.end(), signature.begin(), signature.end());
    Put16(bytes_, screenWidth);
    Put16(bytes_, screenHeight);
    bytes_.insert(bytes_.end(), {0, 0, 0});  // packed (no table yet), background, aspect
}

GifBuilder& GifBuilder::GlobalTable(const std::vector<Rgb>& colours) {
    // Byte 10 is the packed field, after a six-character signature and two 16-bit sizes. Call this
    // straight after construction, since the table must directly follow the header.
    bytes_[10] = uint8_t(0x80 | TableSizeCode(colours.size()));
    PutTable(bytes_, colours);
    return *this;
}

GifBuilder& GifBuilder::GraphicControl(bool transparent, uint8_t index) {
    // The delay is 10 hundredths of a second. The index is written even when the transparency flag
    // is off.
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, uint8_t(transparent ? 1 : 0), 10, 0, index, 0});
    return *this;
}

GifBuilder& GifBuilder::Comment(const std::string& text) {
    bytes_.insert(bytes_.end(), {0x21, 0xFE});
    const Bytes blocks = SubBlocks(Bytes(text.begin(), text.end()));
    bytes_.insert(bytes_.end(), blocks.begin(), blocks.end());
    return *this;
}

GifBuilder& GifBuilder::Looping() {
    const std::string id = "NETSCAPE2.0";
    bytes_.insert(bytes_.end(), {0x21, 0xFF, 11});
    bytes_.insert(bytes_.end(), id.begin(), id.end());
    // A three-byte sub-block: id 1, then a 16-bit loop count where 0 means forever, then the
    // terminator.
    bytes_.insert(bytes_.end(), {3, 1, 0, 0, 0});
    return *this;
}

GifBuilder& GifBuilder::Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, const Bytes& indices,
                              const std::vector<Rgb>& localTable, bool interlaced, int minCodeSize) {
    bytes_.push_back(0x2C);
    Put16(bytes_, left);
    Put16(bytes_, top);
    Put16(bytes_, width);
    Put16(bytes_, height);
    uint8_t packed = interlaced ? 0x40 : 0;
    if (!localTable.empty()) packed |= uint8_t(0x80 | TableSizeCode(localTable.size()));
    bytes_.push_back(packed);
    if (!localTable.empty()) PutTable(bytes_, localTable);

    Bytes order;
    if (interlaced) {
        // Rows are stored in four passes; a height of 8 gives the order 0, 4, 2, 6, 1, 3, 5, 7.
        static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < height; y += kStep[pass])
                order.insert(order.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
    } else {
        order = indices;
    }
    // Zero means derive the size from the highest index: 5 needs 3 bits. GIF allows no less than
    // 2, even for two colours.
    if (minCodeSize == 0) {
        uint8_t highest = 0;
        for (uint8_t i : indices) highest = std::max(highest, i);
        minCodeSize = 2;
        while ((1 << minCodeSize) <= highest) ++minCodeSize;
    }
    bytes_.push_back(uint8_t(minCodeSize));
    const Bytes blocks = SubBlocks(LzwEncode(order, minCodeSize));
    bytes_.insert(bytes_.end(), blocks.begin(), blocks.end());
    return *this;
}

GifBuilder& GifBuilder::Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

GifBuilder& GifBuilder::Trailer() {
    bytes_.push_back(0x3B);
    return *this;
}

Bytes DibEntry(int width, int height, uint16_t bitCount, const std::vector<uint32_t>& palette, const IndexAt& colour,
               const MaskAt& mask) {
    Bytes out;
    Put32(out, 40);
    Put32(out, uint32_t(width));
    Put32(out, uint32_t(height * 2));
    Put16(out, 1);
    Put16(out, bitCount);
    for (int i = 0; i < 6; ++i) Put32(out, 0);  // compression, sizes, resolutions, colours
    if (bitCount <= 8) {
        // The header's colour count is 0, which means a full table, so missing entries are padded
        // with zero.
        for (size_t i = 0; i < (size_t{1} << bitCount); ++i) Put32(out, i < palette.size() ? palette[i] : 0);
    }
    // Rows are padded to four bytes: 9 pixels at 4 bits are 36 bits, so 8 bytes.
    const size_t rowBytes = ((size_t(width) * bitCount + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = colour(x, y);
            switch (bitCount) {
                case 1:
                case 4:
                case 8: {
                    const size_t bit = size_t(x) * bitCount;
                    // The leftmost pixel takes the highest bits: at 4 bits, x = 0 shifts by 4 and
                    // x = 1 by 0. The index must fit the bit count, or it spills into its
                    // neighbour.
                    row[bit / 8] |= uint8_t(v << (8 - bitCount - bit % 8));
                    break;
                }
                case 16:
                    row[2 * x] = uint8_t(v);
                    row[2 * x + 1] = uint8_t(v >> 8);
                    break;
                default:
                    // Bytes go out as B, G, R; the alpha byte follows only at 32 bits.
                    for (int c = 0; c < bitCount / 8; ++c) row[size_t(x) * (bitCount / 8) + c] = uint8_t(v >> (8 * c));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    const size_t maskRowBytes = ((size_t(width) + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        Bytes row(maskRowBytes, 0);
        for (int x = 0; x < width; ++x)
            if (mask(x, y)) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes IconFile(uint16_t type, const std::vector<IconEntrySpec>& entries) {
    Bytes out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, uint16_t(entries.size()));
    // Data starts after the 6-byte header and 16 bytes per entry, so at 38 for two entries.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (const IconEntrySpec& e : entries) {
        out.insert(out.end(), {e.width, e.height, 0, 0});
        Put16(out, e.planes);
        Put16(out, e.bitCount);
        Put32(out, uint32_t(e.data.size()));
        // An override changes only this field; the running offset still advances by the real size,
        // so later entries stay correct.
        Put32(out, e.offsetOverride >= 0 ? uint32_t(e.offsetOverride) : offset);
        offset += uint32_t(e.data.size());
    }
    for (const IconEntrySpec& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

std::array<uint8_t, 4> PixelAt(const uint8_t* bits, int width, int x, int y) {
    // Rows of 32-bit pixels need no padding, so the width alone gives the stride. Coordinates are
    // not checked.
    const uint8_t* p = bits + (size_t(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace imaging::testing
