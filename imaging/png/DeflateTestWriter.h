#pragma once
// Builds deflate streams bit by bit for tests: hand-made blocks reach the
// cases an encoder never produces (incomplete codes, far distances, cut
// streams). Test-only.
#include <cstdint>
#include <vector>

namespace imaging::testing {

class DeflateWriter {
public:
    // zlib header 78 9C unless told otherwise.
    explicit DeflateWriter(bool zlibHeader = true) {
        if (zlibHeader) bytes_ = {0x78, 0x9C};
    }

    void Bits(uint32_t value, int n) {  // LSB first
        for (int i = 0; i < n; ++i) Bit((value >> i) & 1);
    }
    // A Huffman code: canonical code `code` of `length` bits, sent MSB first.
    void Code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    void AlignToByte() { bitPos_ = 0; }
    void Byte(uint8_t b) {
        AlignToByte();
        bytes_.push_back(b);
    }

    // Fixed Huffman code of a literal/length symbol, and a fixed distance.
    void FixedSymbol(int symbol) {
        if (symbol < 144)
            Code(0x30 + symbol, 8);
        else if (symbol < 256)
            Code(0x190 + symbol - 144, 9);
        else if (symbol < 280)
            Code(symbol - 256, 7);
        else
            Code(0xC0 + symbol - 280, 8);
    }
    void FixedDistance(int code) { Code(uint32_t(code), 5); }

    void StoredBlock(bool final, const std::vector<uint8_t>& data, bool badNlen = false) {
        Bits(final ? 1 : 0, 1);
        Bits(0, 2);
        AlignToByte();
        const uint16_t len = uint16_t(data.size());
        const uint16_t nlen = uint16_t(badNlen ? len : ~len);
        for (uint8_t b : {uint8_t(len), uint8_t(len >> 8), uint8_t(nlen), uint8_t(nlen >> 8)}) bytes_.push_back(b);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }

    // Header of a dynamic block whose code lengths are sent as plain
    // symbols 0..15 with a code-length code in which every used length
    // symbol gets 5 bits (complete only with exactly 32 used: we instead use
    // lengths 4 for the 16 symbols 0..15, which is complete).
    // litLengths: HLIT + 257 entries; distLengths: HDIST + 1 entries.
    void DynamicHeader(bool final, const std::vector<uint8_t>& litLengths, const std::vector<uint8_t>& distLengths) {
        Bits(final ? 1 : 0, 1);
        Bits(2, 2);
        Bits(uint32_t(litLengths.size() - 257), 5);
        Bits(uint32_t(distLengths.size() - 1), 5);
        // HCLEN = 15 -> all 19 code-length lengths sent; symbols 0..15 get
        // length 4 (16 codes of 4 bits: complete), 16..18 length 0.
        Bits(15, 4);
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        for (int i = 0; i < 19; ++i) Bits(order[i] < 16 ? 4 : 0, 3);
        // With all 16 symbols at length 4, symbol s has canonical code s.
        for (uint8_t l : litLengths) Code(l, 4);
        for (uint8_t l : distLengths) Code(l, 4);
    }

    // Canonical codes for lengths (RFC 1951 3.2.2).
    static std::vector<uint32_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
        int count[16] = {};
        for (uint8_t l : lengths) ++count[l];
        count[0] = 0;
        uint32_t next[16] = {};
        uint32_t code = 0;
        for (int bits = 1; bits < 16; ++bits) {
            code = (code + uint32_t(count[bits - 1])) << 1;
            next[bits] = code;
        }
        std::vector<uint32_t> codes(lengths.size());
        for (size_t s = 0; s < lengths.size(); ++s)
            if (lengths[s]) codes[s] = next[lengths[s]]++;
        return codes;
    }

    std::vector<uint8_t> Finish() const { return bytes_; }

private:
    void Bit(uint32_t b) {
        if (bitPos_ == 0) bytes_.push_back(0);
        bytes_.back() |= uint8_t(b << bitPos_);
        bitPos_ = (bitPos_ + 1) & 7;
    }
    std::vector<uint8_t> bytes_;
    int bitPos_ = 0;
};

}  // namespace imaging::testing
