#include "LZWDecoder.h"

#include <array>
#include <memory>

#include "ByteView.h"

namespace imaging {
namespace {

// GIF codes are at most 12 bits wide, so the string table has 4096 entries.
constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// Reads codes least-significant bit first from the data sub-blocks (a size
// byte, that many bytes, repeated; a size of 0 ends the chain). A chain that
// runs off the end of the block simply ends there.
class SubBlockBitReader {
public:
    SubBlockBitReader(std::span<const uint8_t> block, size_t pos) : block_(block), pos_(pos) {}

    // The next code of `width` bits, or -1 when the data has run out.
    int Read(int width) {
        while (count_ < width) {
            int byte = NextByte();
            if (byte < 0) return -1;
            buffer_ |= uint32_t(byte) << count_;
            count_ += 8;
        }
        const int code = int(buffer_ & ((1u << width) - 1));
        buffer_ >>= width;
        count_ -= width;
        return code;
    }

private:
    int NextByte() {
        if (remaining_ == 0) {
            if (ended_ || pos_ >= block_.size()) return -1;
            remaining_ = block_[pos_++];
            if (remaining_ == 0) {
                ended_ = true;
                return -1;
            }
        }
        if (pos_ >= block_.size()) return -1;
        --remaining_;
        return block_[pos_++];
    }

    std::span<const uint8_t> block_;
    size_t pos_;
    size_t remaining_ = 0;
    bool ended_ = false;
    uint32_t buffer_ = 0;
    int count_ = 0;
};

// Places decoded indices in picture order, row by row, following the four
// interlace passes when the frame is interlaced.
class PixelSink {
public:
    PixelSink(IndexedBitmap& frame, bool interlaced) : frame_(frame), interlaced_(interlaced) { RowStart(); }

    bool Full() const { return full_; }

    void Put(uint8_t index) {
        if (full_) return;
        row_[x_] = index;
        if (++x_ < uint32_t(frame_.width)) return;
        x_ = 0;
        NextRow();
    }

private:
    static constexpr int kPassStart[4] = {0, 4, 2, 1};
    static constexpr int kPassStep[4] = {8, 8, 4, 2};

    void NextRow() {
        if (!interlaced_) {
            ++y_;
        } else {
            y_ += kPassStep[pass_];
            while (y_ >= frame_.height) {
                if (++pass_ >= 4) break;
                y_ = kPassStart[pass_];
            }
        }
        if (y_ >= frame_.height || pass_ >= 4) {
            full_ = true;
            return;
        }
        RowStart();
    }

    void RowStart() {
        // Picture row y sits at memory row height - 1 - y (bottom-up).
        const uint64_t memoryRow = uint64_t(frame_.height - 1 - y_);
        row_ = frame_.bits.data() + memoryRow * frame_.rowBytes;
    }

    IndexedBitmap& frame_;
    bool interlaced_;
    int pass_ = 0;
    int32_t y_ = 0;
    uint32_t x_ = 0;
    uint8_t* row_ = nullptr;
    bool full_ = false;
};

// The LZW string table: each code is a shorter code plus one last byte.
struct StringTable {
    std::array<uint16_t, kTableSize> prefix{};
    std::array<uint8_t, kTableSize> suffix{};
    std::array<uint8_t, kTableSize> first{};
    std::array<uint16_t, kTableSize> length{};
};

// Writes the string of `code` to the sink (the table is walked from the last
// byte back, so the bytes are gathered first). Returns the string's first byte.
uint8_t EmitString(const StringTable& table, int code, PixelSink& sink, std::array<uint8_t, kTableSize>& scratch) {
    const int n = table.length[code];
    for (int i = n - 1; i >= 0; --i) {
        scratch[size_t(i)] = table.suffix[code];
        code = table.prefix[code];
    }
    for (int i = 0; i < n && !sink.Full(); ++i) sink.Put(scratch[size_t(i)]);
    return scratch[0];
}

void DecodeLZW(SubBlockBitReader& reader, int minCodeSize, PixelSink& sink) {
    auto table = std::make_unique<StringTable>();
    auto scratch = std::make_unique<std::array<uint8_t, kTableSize>>();
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int i = 0; i < clearCode; ++i) {
        table->suffix[i] = uint8_t(i);
        table->first[i] = uint8_t(i);
        table->length[i] = 1;
    }

    int codeSize = minCodeSize + 1;
    int next = clearCode + 2;
    int previous = -1;
    while (!sink.Full()) {
        const int code = reader.Read(codeSize);
        if (code < 0 || code == endCode) return;
        if (code == clearCode) {
            codeSize = minCodeSize + 1;
            next = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a reset must be a plain index.
            if (code > clearCode) return;
            EmitString(*table, code, sink, *scratch);
            previous = code;
            continue;
        }
        uint8_t firstByte;
        if (code < next) {
            firstByte = EmitString(*table, code, sink, *scratch);
        } else if (code == next) {
            // The code being defined right now: previous string plus its own
            // first byte.
            firstByte = table->first[previous];
            EmitString(*table, previous, sink, *scratch);
            if (!sink.Full()) sink.Put(firstByte);
        } else {
            return;  // a code that is not defined yet: the data is damaged
        }
        if (next < kTableSize) {
            table->prefix[next] = uint16_t(previous);
            table->suffix[next] = firstByte;
            table->first[next] = table->first[previous];
            table->length[next] = uint16_t(table->length[previous] + 1);
            ++next;
            if (next == (1 << codeSize) && codeSize < kMaxCodeBits) ++codeSize;
        }
        previous = code;
    }
}

}  // namespace

bool DecodeGIFImageBlock(std::span<const uint8_t> block, IndexedBitmap& frame, uint64_t maxPixels) {
    ByteView view(block);
    if (view.U8(0) != 0x2C) return false;
    const int32_t width = view.U16(5);
    const int32_t height = view.U16(7);
    const uint8_t packed = view.U8(9);
    if (!view.ok() || width == 0 || height == 0) return false;
    if (uint64_t(width) * uint64_t(height) > maxPixels) return false;

    int64_t pos = 10;
    if (packed & 0x80) pos += 3 * (int64_t{2} << (packed & 7));
    const int minCodeSize = view.U8(pos);
    if (!view.ok() || minCodeSize < 2 || minCodeSize > 8) return false;

    IndexedBitmap out;
    out.width = width;
    out.height = height;
    out.bitsPerPixel = 8;
    out.rowBytes = DibRowBytes(8, uint64_t(width));
    out.bits.assign(size_t(out.rowBytes * uint64_t(height)), 0);

    SubBlockBitReader reader(block, size_t(pos + 1));
    PixelSink sink(out, (packed & 0x40) != 0);
    DecodeLZW(reader, minCodeSize, sink);
    frame = std::move(out);
    return true;
}

}  // namespace imaging
