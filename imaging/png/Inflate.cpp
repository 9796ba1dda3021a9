#include "Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace imaging {
namespace {

// ---------------------------------------------------------------------------
// Decode-table entries, one 32-bit word each:
//   bits  0..7   bits the entry consumes: the code length, or for a subtable
//                link the root bits of the table
//   bits  8..11  extra bits following the code (length and distance codes);
//                for a subtable link: the index bits of the subtable
//   bits 12..15  kind (below)
//   bits 16..31  literal byte, length or distance base, or subtable offset
// Codes are always complete here, so every entry is filled.
// ---------------------------------------------------------------------------
enum Kind : uint32_t {
    kLiteral = 0,
    kLength = 1,
    kEndOfBlock = 2,
    kSubtable = 3,
    kBadSymbol = 4,  // literal/length symbols 286 and 287
    kDistance = 5,
};

constexpr uint32_t Entry(uint32_t kind, uint32_t value, uint32_t extra, uint32_t length = 0) {
    return (value << 16) | (kind << 12) | (extra << 8) | length;
}
inline uint32_t EntryLength(uint32_t e) { return e & 0xFF; }
inline uint32_t EntryExtra(uint32_t e) { return (e >> 8) & 0xF; }
inline uint32_t EntryKind(uint32_t e) { return (e >> 12) & 0xF; }
inline uint32_t EntryValue(uint32_t e) { return e >> 16; }

constexpr int kMaxCodeLength = 15;
constexpr int kLitLenSymbols = 288;
constexpr int kDistanceSymbols = 32;
constexpr int kCodeLengthSymbols = 19;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Codes 30 and 31 continue the series; they are valid here (the output is
// one flat buffer, not a 32 KiB window).
constexpr uint16_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};

// Table sizes: the root table plus at most one subtable per long code, each
// of at most 2^(15 - root) entries.
constexpr int kLitLenRootBits = 10;
constexpr int kDistanceRootBits = 8;
constexpr int kCodeLengthRootBits = 7;
constexpr int kLitLenTableSize = (1 << kLitLenRootBits) + kLitLenSymbols * (1 << (kMaxCodeLength - kLitLenRootBits));
constexpr int kDistanceTableSize =
    (1 << kDistanceRootBits) + kDistanceSymbols * (1 << (kMaxCodeLength - kDistanceRootBits));
constexpr int kCodeLengthTableSize = 1 << kCodeLengthRootBits;

struct Payloads {
    std::array<uint32_t, kLitLenSymbols> litLen{};
    std::array<uint32_t, kDistanceSymbols> distance{};
    std::array<uint32_t, kCodeLengthSymbols> codeLength{};
    Payloads() {
        for (int s = 0; s < 256; ++s) litLen[s] = Entry(kLiteral, uint32_t(s), 0);
        litLen[256] = Entry(kEndOfBlock, 0, 0);
        for (int s = 257; s < 286; ++s) litLen[s] = Entry(kLength, kLengthBase[s - 257], kLengthExtra[s - 257]);
        litLen[286] = litLen[287] = Entry(kBadSymbol, 0, 0);
        for (int s = 0; s < kDistanceSymbols; ++s) distance[s] = Entry(kDistance, kDistanceBase[s], kDistanceExtra[s]);
        for (int s = 0; s < kCodeLengthSymbols; ++s) codeLength[s] = Entry(kLiteral, uint32_t(s), 0);
    }
};
const Payloads& SymbolPayloads() {
    static const Payloads payloads;
    return payloads;
}

uint32_t ReverseBits(uint32_t code, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r = (r << 1) | ((code >> i) & 1);
    return r;
}

struct DecodeTable {
    uint32_t* entries = nullptr;
    int rootBits = 0;  // index bits of the root table: min(wanted root, longest code)
    uint64_t rootMask = 0;
    int minLength = 0;
    int maxLength = 0;
};

// Builds the table for a canonical code. Answers false for an incomplete or
// over-subscribed code (also for one without any code at all).
bool BuildTable(DecodeTable& table, uint32_t* storage, const uint8_t* lengths, int count, const uint32_t* payloads,
                int wantedRootBits) {
    int lengthCount[kMaxCodeLength + 1] = {};
    for (int s = 0; s < count; ++s) ++lengthCount[lengths[s]];
    int maxLength = 0, minLength = 16;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
        if (lengthCount[len] == 0) continue;
        maxLength = len;
        minLength = std::min(minLength, len);
    }
    int left = 1;
    for (int len = 1; len <= maxLength; ++len) {
        left = 2 * left - lengthCount[len];
        if (left < 0) return false;
    }
    if (left != 0) return false;

    // Symbols sorted by code length, then by value: canonical order.
    int offsets[kMaxCodeLength + 2] = {};
    for (int len = 1; len <= kMaxCodeLength; ++len) offsets[len + 1] = offsets[len] + lengthCount[len];
    uint16_t sorted[kLitLenSymbols];
    for (int s = 0; s < count; ++s)
        if (lengths[s]) sorted[offsets[lengths[s]]++] = uint16_t(s);
    const int symbolCount = offsets[kMaxCodeLength + 1];

    const int root = std::min(wantedRootBits, maxLength);
    const uint32_t rootSize = 1u << root;
    int remaining[kMaxCodeLength + 1];
    std::copy(std::begin(lengthCount), std::end(lengthCount), remaining);
    uint32_t nextSubtable = rootSize;
    uint32_t currentPrefix = UINT32_MAX;
    uint32_t subtableOffset = 0;
    uint32_t code = 0;
    int codeLength = 0;
    for (int i = 0; i < symbolCount; ++i) {
        const int symbol = sorted[i];
        const int len = lengths[symbol];
        // Canonical code: next code of this length (RFC 1951 3.2.2, computed
        // incrementally over the sorted symbols).
        if (i == 0) {
            code = 0;
            codeLength = len;
        } else {
            code = (code + 1) << (len - codeLength);
            codeLength = len;
        }
        const uint32_t reversed = ReverseBits(code, len);
        const uint32_t payload = payloads[symbol];
        if (len <= root) {
            for (uint32_t index = reversed; index < rootSize; index += 1u << len) storage[index] = payload | uint32_t(len);
        } else {
            const uint32_t prefix = reversed & (rootSize - 1);
            if (prefix != currentPrefix) {
                // Subtable just large enough for the codes that share this prefix.
                int subBits = len - root;
                int slots = 1 << subBits;
                while (subBits + root < maxLength) {
                    slots -= remaining[subBits + root];
                    if (slots <= 0) break;
                    ++subBits;
                    slots <<= 1;
                }
                currentPrefix = prefix;
                subtableOffset = nextSubtable;
                nextSubtable += 1u << subBits;
                storage[prefix] = Entry(kSubtable, subtableOffset, uint32_t(subBits), uint32_t(root));
            }
            const uint32_t subBits = EntryExtra(storage[prefix]);
            const uint32_t subLength = uint32_t(len - root);
            for (uint32_t index = reversed >> root; index < (1u << subBits); index += 1u << subLength)
                storage[subtableOffset + index] = payload | subLength;
        }
        --remaining[len];
    }
    table.entries = storage;
    table.rootBits = root;
    table.rootMask = rootSize - 1;
    table.minLength = minLength;
    table.maxLength = maxLength;
    return true;
}

inline uint64_t Load64LE(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

class InflateDecoder {
public:
    InflateDecoder(std::span<uint8_t> output, std::span<const uint8_t> input)
        : outBegin_(output.data()),
          out_(output.data()),
          outEnd_(output.data() + output.size()),
          inBegin_(input.data()),
          inEnd_(input.data() + input.size()),
          inputLength_(int64_t(input.size())) {
        // The zlib header is skipped unchecked; a stream shorter than it
        // simply reads as zero bits.
        const size_t skip = std::min<size_t>(2, input.size());
        in_ = inBegin_ + skip;
        overrun_ = int64_t(2 - skip);
        lazyPosition_ = 2;
    }

    InflateResult Run() {
        InflateResult result;
        result.ok = DecodeBlocks();
        result.produced = int32_t(out_ - outBegin_);
        return result;
    }

private:
    // ---- bit reader: 64-bit buffer, at least 56 valid bits after Refill ----
    void Refill() {
        if (inEnd_ - in_ >= 8) {
            bitBuffer_ |= Load64LE(in_) << bitCount_;
            in_ += (63 - bitCount_) >> 3;
            bitCount_ |= 56;
        } else {
            while (bitCount_ < 56) {
                uint64_t byte = 0;
                if (in_ < inEnd_)
                    byte = *in_++;
                else
                    ++overrun_;  // past the end the stream reads as zero bits
                bitBuffer_ |= byte << bitCount_;
                bitCount_ += 8;
            }
        }
    }
    uint32_t Bits(unsigned n) {  // n <= 32, bits available
        const uint32_t v = uint32_t(bitBuffer_ & ((uint64_t{1} << n) - 1));
        bitBuffer_ >>= n;
        bitCount_ -= n;
        return v;
    }
    uint32_t GetBits(unsigned n) {
        if (bitCount_ < n) Refill();
        return Bits(n);
    }
    // Bits consumed so far, counted from input index 0 (zero bits past the
    // end included).
    int64_t ConsumedBits() const { return (int64_t(in_ - inBegin_) + overrun_) * 8 - int64_t(bitCount_); }

    // A symbol decode of the byte-wise reference reader first loads bytes up
    // to `maxLength` bits ahead (never past the input's end); the stored
    // block's length test depends on how far that went.
    void NoteLookAhead(int64_t consumedBits, int maxLength) {
        lookAheadBits_ = std::max(lookAheadBits_, consumedBits + maxLength);
    }

    uint32_t Decode(const DecodeTable& t) {  // needs 15 valid bits
        uint32_t e = t.entries[bitBuffer_ & t.rootMask];
        if (EntryKind(e) == kSubtable) {
            bitBuffer_ >>= t.rootBits;
            bitCount_ -= unsigned(t.rootBits);
            e = t.entries[EntryValue(e) + (bitBuffer_ & ((1u << EntryExtra(e)) - 1))];
        }
        bitBuffer_ >>= EntryLength(e);
        bitCount_ -= EntryLength(e);
        return e;
    }

    bool DecodeBlocks() {
        for (;;) {
            const uint32_t final = GetBits(1);
            const uint32_t type = GetBits(2);
            bool ok = false;
            switch (type) {
                case 0: ok = StoredBlock(); break;
                case 1: ok = BuildFixedTables() && HuffmanBlock(); break;
                case 2: ok = BuildDynamicTables() && HuffmanBlock(); break;
                default: ok = false; break;
            }
            if (!ok) return false;
            if (final) return true;
        }
    }

    bool StoredBlock() {
        const int64_t consumed = ConsumedBits();
        // Where the byte-wise reader's input position stands now.
        int64_t lazy = std::max(lazyPosition_, (consumed + 7) / 8);
        lazy = std::max(lazy, std::min(inputLength_, (lookAheadBits_ + 7) / 8));
        if (inputLength_ - lazy < 5) return false;
        const int64_t position = (consumed + 7) / 8;  // partly used byte dropped
        const uint8_t* p = inBegin_ + position;
        const uint32_t len = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        const uint32_t nlen = uint32_t(p[2]) | uint32_t(p[3]) << 8;
        if (len != (~nlen & 0xFFFF)) return false;
        if (int64_t(len) > inputLength_ - position - 4) return false;
        if (int64_t(len) > outEnd_ - out_) return false;
        // An empty stored block may come before any output exists (no buffer
        // yet), and memcpy must not be handed a null pointer even for 0 bytes.
        if (len != 0) std::memcpy(out_, p + 4, len);
        out_ += len;
        in_ = p + 4 + len;
        overrun_ = 0;
        bitBuffer_ = 0;
        bitCount_ = 0;
        lazyPosition_ = position + 4 + len;
        return true;
    }

    // The fixed codes never change: built once per process and shared
    // (read-only) by every call and every fixed block.
    struct FixedTables {
        uint32_t litLenStorage[kLitLenTableSize];
        uint32_t distanceStorage[kDistanceTableSize];
        DecodeTable litLen, distance;
        bool ok = false;
        FixedTables() {
            uint8_t lengths[kLitLenSymbols];
            std::fill(lengths, lengths + 144, 8);
            std::fill(lengths + 144, lengths + 256, 9);
            std::fill(lengths + 256, lengths + 280, 7);
            std::fill(lengths + 280, lengths + 288, 8);
            uint8_t distanceLengths[kDistanceSymbols];
            std::fill(std::begin(distanceLengths), std::end(distanceLengths), 5);
            ok = BuildTable(litLen, litLenStorage, lengths, kLitLenSymbols, SymbolPayloads().litLen.data(),
                            kLitLenRootBits) &&
                 BuildTable(distance, distanceStorage, distanceLengths, kDistanceSymbols,
                            SymbolPayloads().distance.data(), kDistanceRootBits);
        }
    };

    bool BuildFixedTables() {
        static const FixedTables fixed;
        if (!fixed.ok) return false;
        litLen_ = &fixed.litLen;
        distance_ = &fixed.distance;
        return true;
    }

    bool BuildDynamicTables() {
        if (bitCount_ < 14) Refill();
        const int hlit = int(Bits(5));
        const int hdist = int(Bits(5));
        const int hclen = int(Bits(4));
        uint8_t codeLengthLengths[kCodeLengthSymbols] = {};
        for (int i = 0; i < hclen + 4; ++i) codeLengthLengths[kCodeLengthOrder[i]] = uint8_t(GetBits(3));
        DecodeTable codeLengthTable;
        if (!BuildTable(codeLengthTable, tables_->codeLength, codeLengthLengths, kCodeLengthSymbols,
                        SymbolPayloads().codeLength.data(), kCodeLengthRootBits))
            return false;

        const int n = hlit + hdist + 258;
        uint8_t lengths[kLitLenSymbols + kDistanceSymbols];
        int i = 0;
        while (i < n) {
            if (bitCount_ < 32) Refill();
            NoteLookAhead(ConsumedBits(), codeLengthTable.maxLength);
            const uint32_t symbol = EntryValue(Decode(codeLengthTable));
            if (symbol < 16) {
                lengths[i++] = uint8_t(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return false;
                value = lengths[i - 1];
                repeat = 3 + int(Bits(2));
            } else if (symbol == 17) {
                repeat = 3 + int(Bits(3));
            } else {
                repeat = 11 + int(Bits(7));
            }
            if (repeat > n - i) return false;
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        if (!BuildTable(dynamicLitLen_, tables_->litLen, lengths, hlit + 257, SymbolPayloads().litLen.data(),
                        kLitLenRootBits) ||
            !BuildTable(dynamicDistance_, tables_->distance, lengths + hlit + 257, hdist + 1,
                        SymbolPayloads().distance.data(), kDistanceRootBits))
            return false;
        litLen_ = &dynamicLitLen_;
        distance_ = &dynamicDistance_;
        return true;
    }

    // The hot loop keeps the reader and the output position in locals: byte
    // stores through the output pointer could otherwise alias the members
    // and force a reload after every literal.
    bool HuffmanBlock() {
        const DecodeTable& lit = *litLen_;
        const DecodeTable& dist = *distance_;
        const uint32_t* const litTable = lit.entries;
        const uint64_t litMask = lit.rootMask;
        const uint32_t* const distTable = dist.entries;
        const uint64_t distMask = dist.rootMask;

        uint64_t bitBuffer = bitBuffer_;
        unsigned bitCount = bitCount_;
        const uint8_t* in = in_;
        uint8_t* out = out_;
        uint8_t* const outBegin = outBegin_;
        uint8_t* const outEnd = outEnd_;
        const uint8_t* const inEnd = inEnd_;
        int64_t overrun = overrun_;
        int64_t lastDistanceDecode = -1;
        int64_t endOfBlockDecode = -1;
        bool ok = false;

        const auto refill = [&]() {
            if (inEnd - in >= 8) {
                bitBuffer |= Load64LE(in) << bitCount;
                in += (63 - bitCount) >> 3;
                bitCount |= 56;
            } else {
                while (bitCount < 56) {
                    uint64_t byte = 0;
                    if (in < inEnd)
                        byte = *in++;
                    else
                        ++overrun;  // past the end the stream reads as zero bits
                    bitBuffer |= byte << bitCount;
                    bitCount += 8;
                }
            }
        };
        const auto consumed = [&]() { return (int64_t(in - inBegin_) + overrun) * 8 - int64_t(bitCount); };
        const auto drop = [&](unsigned n) {
            bitBuffer >>= n;
            bitCount -= n;
        };
        const auto bits = [&](unsigned n) {
            const uint32_t v = uint32_t(bitBuffer & ((uint64_t{1} << n) - 1));
            drop(n);
            return v;
        };

        for (;;) {
            // 49 bits cover a length code, its extra bits, a distance code and
            // its extra bits: 15 + 5 + 15 + 14.
            // Branch-free top-up while 8 input bytes remain; near the end the
            // byte-wise one (with zero bits past the end).
            if (inEnd - in >= 8) {
                bitBuffer |= Load64LE(in) << bitCount;
                in += (63 - bitCount) >> 3;
                bitCount |= 56;
            } else if (bitCount < 49) {
                refill();
            }
            uint32_t e = litTable[bitBuffer & litMask];
            if (EntryKind(e) == kLiteral) {
                // Up to three literals per refill: 3 x 15 bits < 56.
                drop(EntryLength(e));
                if (out == outEnd) break;
                *out++ = uint8_t(EntryValue(e));
                e = litTable[bitBuffer & litMask];
                if (EntryKind(e) != kLiteral) continue;
                drop(EntryLength(e));
                if (out == outEnd) break;
                *out++ = uint8_t(EntryValue(e));
                e = litTable[bitBuffer & litMask];
                if (EntryKind(e) != kLiteral) continue;
                drop(EntryLength(e));
                if (out == outEnd) break;
                *out++ = uint8_t(EntryValue(e));
                continue;
            }
            const int64_t beforeSymbol = EntryKind(e) == kLength ? 0 : consumed();
            if (EntryKind(e) == kSubtable) {
                drop(unsigned(lit.rootBits));
                e = litTable[EntryValue(e) + (bitBuffer & ((1u << EntryExtra(e)) - 1))];
            }
            drop(EntryLength(e));
            const uint32_t kind = EntryKind(e);
            if (kind == kLiteral) {
                if (out == outEnd) break;
                *out++ = uint8_t(EntryValue(e));
                continue;
            }
            if (kind == kEndOfBlock) {
                endOfBlockDecode = beforeSymbol;
                ok = true;
                break;
            }
            if (kind != kLength) break;  // symbols 286 and 287
            const uint32_t length = EntryValue(e) + bits(EntryExtra(e));

            lastDistanceDecode = consumed();
            uint32_t d = distTable[bitBuffer & distMask];
            if (EntryKind(d) == kSubtable) {
                drop(unsigned(dist.rootBits));
                d = distTable[EntryValue(d) + (bitBuffer & ((1u << EntryExtra(d)) - 1))];
            }
            drop(EntryLength(d));
            const uint32_t distance = EntryValue(d) + bits(EntryExtra(d));
            if (distance > uint64_t(out - outBegin)) break;
            if (length > uint64_t(outEnd - out)) break;

            const uint8_t* src = out - distance;
            uint8_t* const end = out + length;
            if (outEnd - end >= 8) {
                // Word-wise copy; may write up to 7 bytes past the end.
                if (distance >= 8) {
                    do {
                        uint64_t w;
                        std::memcpy(&w, src, 8);
                        std::memcpy(out, &w, 8);
                        src += 8;
                        out += 8;
                    } while (out < end);
                } else if (distance == 1) {
                    std::memset(out, *src, length);
                } else {
                    // Short period: write the first period byte by byte,
                    // then whole words whose source lies a multiple of the
                    // period behind (at least 8 bytes).
                    const uint32_t period = distance * (8 / distance + (8 % distance ? 1 : 0));
                    uint32_t k = 0;
                    for (; k < period && k < length; ++k) out[k] = src[k];
                    for (; k < length; k += 8) {
                        uint64_t w;
                        std::memcpy(&w, out + k - period, 8);
                        std::memcpy(out + k, &w, 8);
                    }
                }
            } else {
                for (uint32_t k = 0; k < length; ++k) out[k] = src[k];
            }
            out = end;
        }

        if (endOfBlockDecode >= 0) NoteLookAhead(endOfBlockDecode, lit.maxLength);
        if (lastDistanceDecode >= 0) NoteLookAhead(lastDistanceDecode, dist.maxLength);
        bitBuffer_ = bitBuffer;
        bitCount_ = bitCount;
        in_ = in;
        out_ = out;
        overrun_ = overrun;
        return ok;
    }

    struct TableStorage {
        uint32_t litLen[kLitLenTableSize];
        uint32_t distance[kDistanceTableSize];
        uint32_t codeLength[kCodeLengthTableSize];
    };

    uint8_t* const outBegin_;
    uint8_t* out_;
    uint8_t* const outEnd_;
    const uint8_t* const inBegin_;
    const uint8_t* in_;
    const uint8_t* const inEnd_;
    const int64_t inputLength_;
    int64_t overrun_ = 0;
    uint64_t bitBuffer_ = 0;
    unsigned bitCount_ = 0;

    int64_t lazyPosition_ = 0;    // input position fixed by the start or a stored block
    int64_t lookAheadBits_ = 0;   // furthest bit a symbol decode looked at

    // Not zeroed: a complete code fills every entry it can reach.
    std::unique_ptr<TableStorage> tables_{new TableStorage};
    DecodeTable dynamicLitLen_, dynamicDistance_;
    const DecodeTable* litLen_ = nullptr;
    const DecodeTable* distance_ = nullptr;
};

}  // namespace

InflateResult Inflate(std::span<uint8_t> output, std::span<const uint8_t> input) {
    if (output.size() > size_t(INT32_MAX)) return {};
    InflateDecoder decoder(output, input);
    return decoder.Run();
}

}  // namespace imaging
