#pragma once
// Bounds-checked little-endian reads from a byte range that came from a file.
//
// Any read that would reach past the end yields 0 and clears ok() for good,
// so a parser can read a group of fields and test once afterwards instead of
// guarding every position by hand. Positions are 64-bit: offsets from a file
// plus sizes from the same file must not wrap before they are compared.
#include <cstdint>
#include <span>

namespace imaging {

class ByteView {
public:
    ByteView() = default;
    explicit ByteView(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t size() const { return bytes_.size(); }
    bool ok() const { return ok_; }
    std::span<const uint8_t> bytes() const { return bytes_; }

    // True when [pos, pos + count) lies inside the data (count may be 0).
    bool Has(int64_t pos, int64_t count) const {
        return pos >= 0 && count >= 0 && uint64_t(pos) <= size() && uint64_t(count) <= size() - uint64_t(pos);
    }

    uint8_t U8(int64_t pos) {
        if (!Has(pos, 1)) return Fail();
        return bytes_[size_t(pos)];
    }
    uint16_t U16(int64_t pos) {
        if (!Has(pos, 2)) return Fail();
        const uint8_t* b = bytes_.data() + pos;
        return uint16_t(b[0] | (b[1] << 8));
    }
    uint32_t U32(int64_t pos) {
        if (!Has(pos, 4)) return Fail();
        const uint8_t* b = bytes_.data() + pos;
        return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    }
    // The whole range, or an empty span (and ok() false) when it does not fit.
    std::span<const uint8_t> Range(int64_t pos, int64_t count) {
        if (!Has(pos, count)) {
            Fail();
            return {};
        }
        return bytes_.subspan(size_t(pos), size_t(count));
    }

private:
    uint8_t Fail() {
        ok_ = false;
        return 0;
    }

    std::span<const uint8_t> bytes_;
    bool ok_ = true;
};

// The caller's range [offset, offset + length) of an array, cut to the array:
// a range that runs past the end is never read beyond it.
inline std::span<const uint8_t> ClampedRange(std::span<const uint8_t> array, int64_t offset, int64_t length) {
    if (offset < 0 || length <= 0 || uint64_t(offset) >= array.size()) return {};
    const uint64_t available = array.size() - uint64_t(offset);
    const uint64_t count = uint64_t(length) < available ? uint64_t(length) : available;
    return array.subspan(size_t(offset), size_t(count));
}

// Bytes in one DIB row of `count` pixels at `bits` each, padded to four bytes.
// Wide enough for 256-pixel icon rows at 32 bits, and for any GIF width.
inline uint64_t DibRowBytes(uint64_t bits, uint64_t count) { return ((bits * count + 31) & ~uint64_t{31}) / 8; }

}  // namespace imaging
