#include "Inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "Checksums.h"
#include "CpuFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define INFLATE_HAS_BMI2_PATH 1
#include <immintrin.h>
#else
#define INFLATE_HAS_BMI2_PATH 0
#endif
#if defined(__GNUC__) || defined(__clang__)
#define INFLATE_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define INFLATE_ALWAYS_INLINE inline
#endif

namespace imaging {
namespace {

// ---------------------------------------------------------------------------
// Decode-table entries, one 32-bit word each:
//   bits  0..5   bits the entry consumes: the code length; for length and
//                distance codes the code length plus the extra bits, so one
//                shift takes both; for two packed literals both codes; for a
//                subtable link the root bits of the table
//   bits  8..11  length and distance codes: the code length (where the extra
//                bits start); subtable link: the index bits of the subtable
//   bit  12      literal/length symbols 286 and 287 (fail when decoded)
//   bit  13      subtable link
//   bit  14      with bit 15: a second literal in bits 24..31; alone: end of
//                block
//   bit  15      literal
//   bits 16..31  literal byte(s), length or distance base, subtable offset
// A length or distance entry has none of bits 12..15 set. Codes are always
// complete here, so every entry is filled.
// ---------------------------------------------------------------------------
constexpr uint32_t kBadSymbol = 1u << 12;
constexpr uint32_t kSubtable = 1u << 13;
constexpr uint32_t kEndOfBlock = 1u << 14;
constexpr uint32_t kPair = 1u << 14;
constexpr uint32_t kLiteral = 1u << 15;
constexpr uint32_t kNotLengthMask = kBadSymbol | kSubtable | kEndOfBlock | kLiteral;

// What a symbol decodes to, before its code length is known; the table
// builder adds the length to bits 0..5 and 8..11 (EntryWithLength).
constexpr uint32_t Payload(uint32_t flags, uint32_t value, uint32_t extra = 0) { return (value << 16) | flags | extra; }
constexpr uint32_t EntryWithLength(uint32_t payload, uint32_t length) { return payload + length * 0x101; }
inline unsigned EntryBits(uint32_t e) { return e & 63; }
inline unsigned EntryCodeLength(uint32_t e) { return (e >> 8) & 15; }
inline uint32_t EntryValue(uint32_t e) { return e >> 16; }
// The extra bits of a length or distance entry, from the bit buffer as it was
// before the entry's bits were dropped.
// (Bits 12..15 of such an entry are clear, so bits 8..13 are the code
// length: the shift needs no mask of its own.)
inline uint32_t EntryExtraValue(uint64_t saved, uint32_t e) {
    return uint32_t((saved & ((uint64_t{1} << EntryBits(e)) - 1)) >> ((e >> 8) & 63));
}

constexpr int kMaxCodeLength = 15;
constexpr int kLitLenSymbols = 288;
constexpr int kDistanceSymbols = 32;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMaxCodeLengthCodeLength = 7;  // 3-bit lengths
constexpr int kMaxMatchLength = 258;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Codes 30 and 31 continue the series; they are valid here (the output is
// one flat buffer, not a 32 KiB window).
constexpr uint16_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                          11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr int kMaxLengthExtra = 5;
constexpr int kMaxDistanceExtra = 14;
static_assert(kMaxCodeLength + kMaxDistanceExtra < 64 && kMaxCodeLength + kMaxLengthExtra < 64,
              "code plus extra bits fit the entry's 6-bit count");

// Root table index bits. (An 11- or 12-bit literal/length root fits more
// literal pairs but measured slower: the table outgrows the first-level
// cache next to the output.) Distance codes of text and long images run to
// 9 or 10 bits: a 10-bit root spares them the subtable step, and a short
// code fills only 2^(its longest code) entries anyway.
constexpr int kLitLenRootBits = 10;
constexpr int kDistanceRootBits = 10;
// The code-length code never exceeds its root: no subtables.
constexpr int kCodeLengthRootBits = kMaxCodeLengthCodeLength;

// Table sizes. A subtable is made for each root prefix that long codes
// share, so there are at most as many subtables as symbols with a code
// longer than the root, and a subtable has at most 2^(15 - root) entries.
constexpr int TableBound(int rootBits, int symbols) {
    return (1 << rootBits) + symbols * (1 << (kMaxCodeLength - rootBits));
}
constexpr int kLitLenTableSize = TableBound(kLitLenRootBits, kLitLenSymbols);
constexpr int kDistanceTableSize = TableBound(kDistanceRootBits, kDistanceSymbols);
constexpr int kCodeLengthTableSize = 1 << kCodeLengthRootBits;
static_assert(kLitLenTableSize == 1024 + 288 * 32, "10-bit root: 288 subtables of at most 32 entries");
static_assert(kDistanceTableSize == 1024 + 32 * 32, "10-bit root: 32 subtables of at most 32 entries");
static_assert(kCodeLengthTableSize == 128, "code-length codes are at most 7 bits: root only");
// The subtable offset lives in the entry's 16-bit value field.
static_assert(kLitLenTableSize <= 0xFFFF && kDistanceTableSize <= 0xFFFF, "subtable offsets fit 16 bits");

struct Payloads {
    std::array<uint32_t, kLitLenSymbols> litLen{};
    std::array<uint32_t, kDistanceSymbols> distance{};
    std::array<uint32_t, kCodeLengthSymbols> codeLength{};
    Payloads() {
        for (int s = 0; s < 256; ++s) litLen[s] = Payload(kLiteral, uint32_t(s));
        litLen[256] = Payload(kEndOfBlock, 0);
        for (int s = 257; s < 286; ++s) litLen[s] = Payload(0, kLengthBase[s - 257], kLengthExtra[s - 257]);
        litLen[286] = litLen[287] = Payload(kBadSymbol, 0);
        for (int s = 0; s < kDistanceSymbols; ++s) distance[s] = Payload(0, kDistanceBase[s], kDistanceExtra[s]);
        for (int s = 0; s < kCodeLengthSymbols; ++s) codeLength[s] = Payload(kLiteral, uint32_t(s));
    }
};
const Payloads& SymbolPayloads() {
    static const Payloads payloads;
    return payloads;
}

struct ByteReversal {
    uint8_t table[256];
    constexpr ByteReversal() : table() {
        for (int b = 0; b < 256; ++b) {
            int r = 0;
            for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1) << (7 - i);
            table[b] = uint8_t(r);
        }
    }
};
constexpr ByteReversal kByteReversal;

// The low n bits of code, reversed (n <= 16).
inline uint32_t ReverseBits(uint32_t code, int n) {
    const uint32_t r16 = uint32_t(kByteReversal.table[code & 0xFF]) << 8 | kByteReversal.table[(code >> 8) & 0xFF];
    return r16 >> (16 - n);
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
    // Four sets of counters: consecutive symbols often share a length, and
    // one counter would make every increment wait for the previous one.
    int counts[4][kMaxCodeLength + 1] = {};
    int s = 0;
    for (; s + 4 <= count; s += 4) {
        ++counts[0][lengths[s]];
        ++counts[1][lengths[s + 1]];
        ++counts[2][lengths[s + 2]];
        ++counts[3][lengths[s + 3]];
    }
    for (; s < count; ++s) ++counts[0][lengths[s]];
    int lengthCount[kMaxCodeLength + 1];
    for (int len = 0; len <= kMaxCodeLength; ++len)
        lengthCount[len] = counts[0][len] + counts[1][len] + counts[2][len] + counts[3][len];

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
    for (int sym = 0; sym < count; ++sym)
        if (lengths[sym]) sorted[offsets[lengths[sym]]++] = uint16_t(sym);
    const int symbolCount = offsets[kMaxCodeLength + 1];

    const int root = std::min(wantedRootBits, maxLength);
    const uint32_t rootSize = 1u << root;
    int remaining[kMaxCodeLength + 1];
    std::copy(std::begin(lengthCount), std::end(lengthCount), remaining);
    uint32_t nextSubtable = rootSize;
    uint32_t currentPrefix = UINT32_MAX;
    uint32_t subtableOffset = 0;
    uint32_t subtableBits = 0;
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
            const uint32_t entry = EntryWithLength(payload, uint32_t(len));
            for (uint32_t index = reversed; index < rootSize; index += 1u << len) storage[index] = entry;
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
                subtableBits = uint32_t(subBits);
                nextSubtable += 1u << subBits;
                storage[prefix] = Payload(kSubtable, subtableOffset) | subtableBits << 8 | uint32_t(root);
            }
            const uint32_t subLength = uint32_t(len - root);
            const uint32_t entry = EntryWithLength(payload, subLength);
            for (uint32_t index = reversed >> root; index < (1u << subtableBits); index += 1u << subLength)
                storage[subtableOffset + index] = entry;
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

// Turns root entries of a literal followed by another literal whose code
// also lies inside the root index into one entry that writes both. Walks
// downwards: the second look-up (index >> n) reads an entry not yet changed.
void PackLiteralPairsPlain(DecodeTable& table) {
    uint32_t* const entries = table.entries;
    const unsigned root = unsigned(table.rootBits);
    // Without branches: whether an entry packs is a coin toss on mixed
    // codes, and mispredictions would cost more than the few operations.
    for (uint32_t index = (1u << root); index-- > 0;) {
        const uint32_t first = entries[index];
        const unsigned n1 = EntryBits(first);
        const uint32_t second = entries[index >> n1];
        const unsigned n = n1 + EntryBits(second);
        const uint32_t pair = (first & 0x00FF0000u) | (second & 0x00FF0000u) << 8 | kLiteral | kPair | n;
        const bool packs = (first & second & kLiteral) && n <= root;
        entries[index] = packs ? pair : first;
    }
}

#if INFLATE_HAS_BMI2_PATH
// The same, eight entries a step, the steps walking downwards too. A second
// look-up reads index >> n (n >= 1), at most (base + 7) / 2: from base 8 on
// that lies in a lower step, not yet changed; in the lowest step the gather
// reads before the step stores.
__attribute__((target("avx2"))) void PackLiteralPairsAvx2(DecodeTable& table) {
    uint32_t* const entries = table.entries;
    const unsigned root = unsigned(table.rootBits);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i bitsMask = _mm256_set1_epi32(63);
    const __m256i byteMask = _mm256_set1_epi32(0x00FF0000);
    const __m256i literal = _mm256_set1_epi32(int(kLiteral));
    const __m256i pairFlags = _mm256_set1_epi32(int(kLiteral | kPair));
    const __m256i rootPlusOne = _mm256_set1_epi32(int(root + 1));
    for (int base = (1 << root) - 8; base >= 0; base -= 8) {
        const __m256i index = _mm256_add_epi32(_mm256_set1_epi32(base), lanes);
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + base));
        const __m256i n1 = _mm256_and_si256(first, bitsMask);
        const __m256i second =
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(entries), _mm256_srlv_epi32(index, n1), 4);
        const __m256i n = _mm256_add_epi32(n1, _mm256_and_si256(second, bitsMask));
        const __m256i bytes = _mm256_or_si256(_mm256_and_si256(first, byteMask),
                                              _mm256_slli_epi32(_mm256_and_si256(second, byteMask), 8));
        const __m256i pair = _mm256_or_si256(bytes, _mm256_or_si256(pairFlags, n));
        const __m256i bothLiterals =
            _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_and_si256(first, second), literal), literal);
        const __m256i fits = _mm256_cmpgt_epi32(rootPlusOne, n);
        const __m256i packs = _mm256_and_si256(bothLiterals, fits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + base), _mm256_blendv_epi8(first, pair, packs));
    }
}
#endif

void PackLiteralPairs(DecodeTable& table) {
#if INFLATE_HAS_BMI2_PATH
    // Tables of fewer than eight root entries take the plain walk.
    if (table.rootBits >= 3 && Cpu().avx2) return PackLiteralPairsAvx2(table);
#endif
    PackLiteralPairsPlain(table);
}

inline uint64_t Load64LE(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}
inline void Store64LE(uint8_t* p, uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    std::memcpy(p, &v, 8);
}
inline void Copy8(uint8_t* dst, const uint8_t* src) {
    uint64_t w;
    std::memcpy(&w, src, 8);
    std::memcpy(dst, &w, 8);
}
// Writes the one or two literal bytes of a literal entry (the second byte
// goes out in any case; room for it is kept) and answers the new position.
inline uint8_t* StoreLiterals(uint8_t* out, uint32_t e) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    out[0] = uint8_t(e >> 16);
    out[1] = uint8_t(e >> 24);
#else
    const uint16_t both = uint16_t(e >> 16);
    std::memcpy(out, &both, 2);
#endif
    // Bits 14 and 15 of a literal entry read 2 for one byte, 3 for two.
    return out + ((e >> 14) & 3) - 1;
}
// One 16-byte load and store (a vector register where there is one).
inline void Copy16(uint8_t* dst, const uint8_t* src) {
    struct Block {
        uint8_t b[16];
    } w;
    std::memcpy(&w, src, 16);
    std::memcpy(dst, &w, 16);
}

#if INFLATE_HAS_BMI2_PATH
// Periods below 16 bytes as one 16-byte register of the repeating pattern
// (pshufb with i mod period), stored at every whole number of periods that
// fits in 16 bytes: long matches of short periods (pixels of 6 or 8 bytes)
// then go out 16 bytes a store, none waiting for the one before it.
struct PatternIndices {
    alignas(16) uint8_t index[16][16];
    uint8_t step[16];
    constexpr PatternIndices() : index(), step() {
        for (int d = 1; d < 16; ++d) {
            for (int i = 0; i < 16; ++i) index[d][i] = uint8_t(i % d);
            step[d] = uint8_t(16 - 16 % d);
        }
    }
};
constexpr PatternIndices kPatternIndices;

// The load reaches up to 15 bytes past the output written so far and the
// last store up to 15 bytes past `end`, both inside the room kept.
__attribute__((target("ssse3"))) inline void RepeatPattern(uint8_t* out, uint32_t distance, uint8_t* end) {
    const __m128i period = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out - distance));
    const __m128i pattern =
        _mm_shuffle_epi8(period, _mm_load_si128(reinterpret_cast<const __m128i*>(kPatternIndices.index[distance])));
    const uint32_t step = kPatternIndices.step[distance];
    for (uint8_t* p = out; p < end; p += step) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pattern);
}
#endif

// Matches of periods below 16 bytes without the byte shuffle: periods 8 to
// 15 in 8-byte moves, 1 as a broadcast byte, 2 to 7 as one word of the
// repeating pattern made in a register from the period's bytes (copied byte
// by byte and read back, it would wait for eight stores), stored at every
// whole number of periods that fits in 8 bytes. The load reaches past the
// output written so far, inside the room kept.
inline void CopyShortPeriod(uint8_t* out, const uint8_t* src, uint32_t distance, uint8_t* end) {
    if (distance >= 8) {
        do {
            Copy8(out, src);
            src += 8;
            out += 8;
        } while (out < end);
    } else if (distance == 1) {
        const uint64_t w = uint64_t(*src) * 0x0101010101010101ull;
        do {
            std::memcpy(out, &w, 8);
            out += 8;
        } while (out < end);
    } else {
        const unsigned shift = 8 * distance;
        uint64_t w = Load64LE(src) & ((uint64_t{1} << shift) - 1);
        w |= w << shift;
        if (distance < 4) w |= w << (2 * shift);
        static constexpr uint8_t kWholePeriods[8] = {0, 0, 8, 6, 8, 5, 6, 7};  // 8 - 8 % d
        const uint32_t step = kWholePeriods[distance];
        for (uint8_t* p = out; p < end; p += step) Store64LE(p, w);
    }
}

// A decode that consumes more than this many zero bytes past the end of the
// input fails: a cut stream gets the few bits it may be missing, but a
// stream cannot go on producing output from nothing.
constexpr int64_t kZeroBytesPastEnd = 4;
// The Huffman loop stops at once when the reader has loaded this many bytes
// past the end: with at most 63 bits in the buffer, the bits consumed are
// then certainly beyond the limit above.
constexpr int64_t kOverrunStop = kZeroBytesPastEnd + 9;
static_assert((kOverrunStop - 8) * 8 > kZeroBytesPastEnd * 8, "the stop lies beyond the accepted overrun");

class InputPieces;

// LSB-first bit reader over the input; after Refill at least 56 bits are
// valid. Copied into locals by the Huffman loop (a plain struct, so the
// compiler keeps its fields in registers).
//
// The stream may lie in several pieces (the data of consecutive IDAT
// chunks). The reader walks one region at a time: a stretch of one piece,
// or a small copy of the bytes where one piece meets the next. Only Refill
// moves to the next region, when fewer than eight bytes of this one are
// left; the word refills of the fast loop stay inside the region.
struct BitReader {
    uint64_t buffer = 0;
    unsigned count = 0;
    const uint8_t* in = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* begin = nullptr;  // start of the region
    int64_t start = 0;               // its position in the stream
    int64_t overrun = 0;             // zero bytes loaded past the end
    // Where the next region comes from; null in the region that holds the
    // end of the stream.
    InputPieces* pieces = nullptr;

    // Needs 8 readable input bytes. Branch-free: loads a whole word, keeps
    // the bytes that fit and advances by them.
    void RefillWord() {
        buffer |= Load64LE(in) << count;
        in += (63 - count) >> 3;
        count |= 56;
    }
    inline void Refill();
    void Drop(unsigned n) {
        buffer >>= n;
        count -= n;
    }
    // The fast loop's drop: subtracts the whole entry from the count, whose
    // low six bits stay right (the entry's bit count is in its low six bits
    // and never exceeds the count), so neither the shift nor the subtraction
    // needs the field taken out first. CleanCount() drops the borrows.
    void DropEntry(uint32_t e) {
        buffer >>= (e & 63);
        count -= e;
    }
    // RefillWord for a count whose bits above the low six may be garbage.
    void RefillWordLoose() {
        buffer |= Load64LE(in) << (count & 63);
        in += (~count & 63) >> 3;
        count |= 56;
    }
    void CleanCount() { count &= 63; }
    uint32_t Bits(unsigned n) {  // n <= 32, bits available
        const uint32_t v = uint32_t(buffer & ((uint64_t{1} << n) - 1));
        Drop(n);
        return v;
    }
    uint32_t GetBits(unsigned n) {
        if (count < n) Refill();
        return Bits(n);
    }
    // Stream position of the next byte to load.
    int64_t Position() const { return start + (in - begin); }
    // Bits consumed so far, counted from the start of the stream (zero bits
    // past the end included).
    int64_t ConsumedBits() const { return (Position() + overrun) * 8 - int64_t(count); }
    // Bits consumed up to a point `at` of this region with `bits` loaded.
    int64_t ConsumedBitsAt(const uint8_t* at, unsigned bits) const {
        return (start + (at - begin) + overrun) * 8 - int64_t(bits);
    }
};

// The pieces of the stream, and the regions the reader walks over them.
class InputPieces {
public:
    explicit InputPieces(std::span<const std::span<const uint8_t>> pieces) : pieces_(pieces) {
        starts_.reserve(pieces.size() + 1);
        int64_t at = 0;
        for (const auto& piece : pieces) {
            starts_.push_back(at);
            at += int64_t(piece.size());
        }
        starts_.push_back(at);
        total_ = at;
    }
    int64_t Total() const { return total_; }

    // Points the reader at stream position `position` (its bits untouched):
    // the piece itself where enough of it is left or it holds the end,
    // otherwise a copy of the next bytes across the pieces.
    void Place(BitReader& r, int64_t position) {
        if (position >= total_) {
            r.begin = r.in = r.end = stitch_;
            r.start = position;
            r.pieces = nullptr;
            return;
        }
        const size_t k = PieceAt(position);
        const int64_t pieceEnd = starts_[k + 1];
        if (pieceEnd == total_ || pieceEnd - position >= kDirectBytes) {
            r.begin = pieces_[k].data();
            r.start = starts_[k];
            r.in = r.begin + (position - starts_[k]);
            r.end = r.begin + pieces_[k].size();
            r.pieces = pieceEnd == total_ ? nullptr : this;
            return;
        }
        const int64_t n = std::min<int64_t>(kStitchBytes, total_ - position);
        Copy(stitch_, position, n);
        r.begin = r.in = stitch_;
        r.end = stitch_ + n;
        r.start = position;
        r.pieces = position + n == total_ ? nullptr : this;
    }

    // Copies n bytes of the stream from `position` (all inside it).
    void Copy(uint8_t* dst, int64_t position, int64_t n) {
        while (n > 0) {
            const size_t k = PieceAt(position);
            const int64_t offset = position - starts_[k];
            const int64_t take = std::min<int64_t>(n, int64_t(pieces_[k].size()) - offset);
            std::memcpy(dst, pieces_[k].data() + offset, size_t(take));
            dst += take;
            position += take;
            n -= take;
        }
    }

private:
    // A region inside a piece keeps at least this many bytes; fewer are
    // copied together with what follows.
    static constexpr int64_t kDirectBytes = 64;
    static constexpr int64_t kStitchBytes = 64;

    // The piece holding `position` (< total); empty pieces hold nothing.
    size_t PieceAt(int64_t position) {
        if (position < starts_[hint_]) hint_ = 0;
        while (starts_[hint_ + 1] <= position) ++hint_;
        return hint_;
    }

    std::span<const std::span<const uint8_t>> pieces_;
    std::vector<int64_t> starts_;
    int64_t total_ = 0;
    size_t hint_ = 0;
    uint8_t stitch_[kStitchBytes] = {};
};

void BitReader::Refill() {
    if (end - in < 8 && pieces) pieces->Place(*this, Position());
    if (end - in >= 8) {
        RefillWord();
        return;
    }
    while (count < 56) {
        uint64_t byte = 0;
        if (in < end)
            byte = *in++;
        else
            ++overrun;  // past the end the stream reads as zero bits
        buffer |= byte << count;
        count += 8;
    }
}

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

// The decoder of both forms: Inflate() into the caller's flat buffer, and
// InflateStream into a window that slides over the output.
class InflateDecoder {
public:
    enum class Step { Done, MoreOutput, Failed };

    // Flat: the whole output in the caller's buffer.
    InflateDecoder(std::span<uint8_t> output, std::span<const std::span<const uint8_t>> pieces)
        : pieces_(pieces), capacity_(int64_t(output.size())) {
        outBegin_ = out_ = output.data();
        outEnd_ = outStop_ = output.data() + output.size();
        Start();
    }

    // Window: 64 KB of history (the farthest a distance reaches) plus
    // `bandBytes` of new output at a time.
    InflateDecoder(std::span<const std::span<const uint8_t>> pieces, int64_t capacity, int64_t bandBytes)
        : pieces_(pieces), capacity_(capacity), streaming_(true) {
        windowBytes_ = std::min<int64_t>(capacity, kHistoryBytes + bandBytes + kRoomSlack);
        window_.reset(new uint8_t[size_t(windowBytes_) + kInflateOvershoot]);
        outBegin_ = out_ = window_.get();
        SetEnds();
        Start();
    }

    InflateResult Run() {
        InflateResult result;
        result.ok = Continue(0) == Step::Done;
        result.produced = int32_t(out_ - outBegin_);
        return result;
    }

    // Flat, with the Adler-32 checked: the decode stops every `bandBytes`
    // so that each band is summed while it is still in the cache.
    InflateResult RunChecked(int64_t bandBytes) {
        checkAdler_ = true;
        Step step;
        // A Huffman block paused at the stop goes on (even with the output
        // full: its end-of-block code may still follow); MoreOutput without
        // that pause is a stored block wanting more room than there is.
        do {
            outStop_ = outEnd_ - out_ > bandBytes ? out_ + bandBytes : outEnd_;
            step = Continue(0);
        } while (step == Step::MoreOutput && suspended_);
        InflateResult result;
        result.ok = step == Step::Done;
        result.produced = int32_t(out_ - outBegin_);
        return result;
    }

    // Goes on decoding; `keepFrom` is the first output byte the caller still
    // needs (the window keeps it and the history before the output end).
    Step Continue(int64_t keepFrom) {
        if (stage_ == Stage::Failed) return Step::Failed;
        if (stage_ == Stage::Finished) return Step::Done;
        if (streaming_) Slide(keepFrom);
        const Step step = DecodeBlocks();
        if (step == Step::Failed) stage_ = Stage::Failed;
        if (checkAdler_ && step != Step::Failed) {
            adler_ = Adler32(adler_, std::span<const uint8_t>(At(adlerPosition_), size_t(Produced() - adlerPosition_)));
            adlerPosition_ = Produced();
            if (step == Step::Done && !TrailerMatches()) {
                failure_ = InflateStream::Failure::Checksum;
                stage_ = Stage::Failed;
                return Step::Failed;
            }
        }
        return step;
    }

    int64_t Produced() const { return outBase_ + (out_ - outBegin_); }
    const uint8_t* At(int64_t position) const { return outBegin_ + (position - outBase_); }
    InflateStream::Failure Failure() const { return failure_; }
    void CheckAdler(bool on) { checkAdler_ = on; }
    // The stream fails as soon as what is left of it cannot give `bytes`.
    void MustFill(int64_t bytes) {
        refuseUnbacked_ = true;
        mustFill_ = bytes;
    }

private:
    static constexpr int64_t kHistoryBytes = 65536;  // distance codes 30 and 31 reach 65536 back
    // Room kept past the point where a window decode stops: one symbol's
    // output and the word copies' overrun, as the fast loop keeps.
    static constexpr int64_t kRoomSlack = 512;

    enum class Stage { BlockHeader, Huffman, Stored, Finished, Failed };

    void Start() {
        // The zlib header is skipped unchecked; a stream shorter than it
        // simply reads as zero bits.
        const int64_t skip = std::min<int64_t>(2, pieces_.Total());
        pieces_.Place(reader_, skip);
        reader_.overrun = 2 - skip;
        lazyPosition_ = 2;
    }

    // Where the window decode stops and how far it may write.
    void SetEnds() {
        const int64_t left = capacity_ - outBase_;  // the whole output's end, from the window start
        if (left <= windowBytes_) {
            outEnd_ = outStop_ = outBegin_ + left;  // the rest fits: no stop before the end
        } else {
            outEnd_ = outBegin_ + windowBytes_;
            outStop_ = outEnd_ - kRoomSlack;
        }
    }

    // Moves what is still needed to the window's start once the stop is near.
    void Slide(int64_t keepFrom) {
        if (outStop_ == outEnd_ || outStop_ - out_ > (windowBytes_ - kHistoryBytes) / 2) return;
        const int64_t produced = Produced();
        const int64_t from = std::max(outBase_, std::min(keepFrom, produced - kHistoryBytes));
        std::memmove(outBegin_, At(from), size_t(produced - from));
        outBase_ = from;
        out_ = outBegin_ + (produced - from);
        SetEnds();
    }

    // Read after the final block: the Adler-32 of the output, big-endian,
    // from the next whole byte. A stream without it is not judged.
    bool TrailerMatches() {
        const int64_t at = (reader_.ConsumedBits() + 7) / 8;
        if (at + 4 > pieces_.Total()) return true;
        uint8_t stored[4];
        pieces_.Copy(stored, at, 4);
        return BigEndian32(stored) == adler_;
    }

    // A symbol decode of the byte-wise reference reader first loads bytes up
    // to `maxLength` bits ahead (never past the input's end); the stored
    // block's length test depends on how far that went.
    void NoteLookAhead(int64_t consumedBits, int maxLength) {
        lookAheadBits_ = std::max(lookAheadBits_, consumedBits + maxLength);
    }

    static uint32_t Decode(BitReader& r, const DecodeTable& t) {  // needs 15 valid bits
        uint32_t e = t.entries[r.buffer & t.rootMask];
        if (e & kSubtable) {
            r.Drop(unsigned(t.rootBits));
            e = t.entries[EntryValue(e) + (r.buffer & ((1u << EntryCodeLength(e)) - 1))];
        }
        r.Drop(EntryBits(e));
        return e;
    }

    Step DecodeBlocks() {
        for (;;) {
            switch (stage_) {
                case Stage::BlockHeader: {
                    if (refuseUnbacked_ && !Backed()) {
                        failure_ = InflateStream::Failure::CannotFill;
                        return Step::Failed;
                    }
                    final_ = reader_.GetBits(1) != 0;
                    const uint32_t type = reader_.GetBits(2);
                    bool ok = false;
                    switch (type) {
                        case 0: ok = StoredBlockHeader(); break;
                        case 1: ok = BuildFixedTables(); break;
                        case 2: ok = BuildDynamicTables(); break;
                        default: ok = false; break;
                    }
                    if (!ok) return Step::Failed;
                    stage_ = type == 0 ? Stage::Stored : Stage::Huffman;
                    break;
                }
                case Stage::Stored:
                    if (!CopyStored()) return Step::MoreOutput;
                    if (!EndOfBlock()) return Step::Failed;
                    break;
                case Stage::Huffman:
                    suspended_ = false;
                    if (!RunHuffmanBlock()) return suspended_ ? Step::MoreOutput : Step::Failed;
                    if (!EndOfBlock()) return Step::Failed;
                    break;
                case Stage::Finished: return Step::Done;
                case Stage::Failed: return Step::Failed;
            }
        }
    }

    // After a block: the next header, or the end of a stream that did not
    // read more than the allowed zero bytes past its input.
    bool EndOfBlock() {
        if (!final_) {
            stage_ = Stage::BlockHeader;
            return true;
        }
        if (reader_.ConsumedBits() > (pieces_.Total() + kZeroBytesPastEnd) * 8) return false;
        stage_ = Stage::Finished;
        return true;
    }

    // Whether the input left could still fill the output: a block that
    // writes nothing (an empty stored or fixed block) backs nothing, so a
    // stream of them claiming a large picture is refused long before its
    // end instead of being padded with zeros.
    bool Backed() const {
        const int64_t left = std::max<int64_t>(0, pieces_.Total() - reader_.ConsumedBits() / 8);
        const int64_t missing = mustFill_ - Produced();
        return missing <= 0 || uint64_t(missing) <= uint64_t(left + int64_t(kInflateSlackBytes)) * kMaxInflateRatio;
    }

    bool StoredBlockHeader() {
        const int64_t inputLength = pieces_.Total();
        const int64_t consumed = reader_.ConsumedBits();
        // Where the byte-wise reader's input position stands now.
        int64_t lazy = std::max(lazyPosition_, (consumed + 7) / 8);
        lazy = std::max(lazy, std::min(inputLength, (lookAheadBits_ + 7) / 8));
        if (inputLength - lazy < 5) return false;
        const int64_t position = (consumed + 7) / 8;  // partly used byte dropped
        uint8_t p[4];
        pieces_.Copy(p, position, 4);
        const uint32_t len = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        const uint32_t nlen = uint32_t(p[2]) | uint32_t(p[3]) << 8;
        if (len != (~nlen & 0xFFFF)) return false;
        if (int64_t(len) > inputLength - position - 4) return false;
        if (int64_t(len) > capacity_ - Produced()) return false;
        storedFrom_ = position + 4;
        storedLeft_ = len;
        reader_.buffer = 0;
        reader_.count = 0;
        reader_.overrun = 0;
        pieces_.Place(reader_, position + 4 + len);
        lazyPosition_ = position + 4 + len;
        return true;
    }

    // Copies what fits of the stored block; false when the window is full.
    bool CopyStored() {
        const int64_t n = std::min<int64_t>(storedLeft_, outEnd_ - out_);
        // An empty stored block may come before any output exists (no buffer
        // yet), and memcpy must not be handed a null pointer even for 0 bytes.
        if (n > 0) pieces_.Copy(out_, storedFrom_, n);
        out_ += n;
        storedFrom_ += n;
        storedLeft_ -= n;
        return storedLeft_ == 0;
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

    // Output room from which a dynamic block gets the packed literal table:
    // below it, building the larger table costs more than pairs save.
    static constexpr int64_t kPackedTableMinOutput = 64 << 10;

    bool BuildDynamicTables() {
        BitReader& r = reader_;
        if (r.count < 14) r.Refill();
        const int hlit = int(r.Bits(5));
        const int hdist = int(r.Bits(5));
        const int hclen = int(r.Bits(4));
        uint8_t codeLengthLengths[kCodeLengthSymbols] = {};
        for (int i = 0; i < hclen + 4; ++i) codeLengthLengths[kCodeLengthOrder[i]] = uint8_t(r.GetBits(3));
        DecodeTable codeLengthTable;
        if (!BuildTable(codeLengthTable, tables_->codeLength, codeLengthLengths, kCodeLengthSymbols,
                        SymbolPayloads().codeLength.data(), kCodeLengthRootBits))
            return false;

        const int n = hlit + hdist + 258;
        uint8_t lengths[kLitLenSymbols + kDistanceSymbols];
        int i = 0;
        while (i < n) {
            if (r.count < 32) r.Refill();
            NoteLookAhead(r.ConsumedBits(), codeLengthTable.maxLength);
            const uint32_t symbol = EntryValue(Decode(r, codeLengthTable));
            if (symbol < 16) {
                lengths[i++] = uint8_t(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (i == 0) return false;
                value = lengths[i - 1];
                repeat = 3 + int(r.Bits(2));
            } else if (symbol == 17) {
                repeat = 3 + int(r.Bits(3));
            } else {
                repeat = 11 + int(r.Bits(7));
            }
            if (repeat > n - i) return false;
            std::fill(lengths + i, lengths + i + repeat, value);
            i += repeat;
        }
        const bool pack = capacity_ - Produced() >= kPackedTableMinOutput;
        if (!BuildTable(dynamicLitLen_, tables_->litLen, lengths, hlit + 257, SymbolPayloads().litLen.data(),
                        kLitLenRootBits) ||
            !BuildTable(dynamicDistance_, tables_->distance, lengths + hlit + 257, hdist + 1,
                        SymbolPayloads().distance.data(), kDistanceRootBits))
            return false;
        if (pack) PackLiteralPairs(dynamicLitLen_);
        litLen_ = &dynamicLitLen_;
        distance_ = &dynamicDistance_;
        return true;
    }

    bool RunHuffmanBlock() {
#if INFLATE_HAS_BMI2_PATH
        if (Cpu().bmi2) return HuffmanBlockBmi2();
#endif
        return HuffmanBlock();
    }

#if INFLATE_HAS_BMI2_PATH
    // The same loop compiled for processors with BMI2 (shifts and masks by a
    // register without the flag dependencies) and the SSSE3 byte shuffle
    // (every processor with BMI2 has it); chosen at run time, so the
    // programs still run on any x86-64.
    __attribute__((target("bmi2,ssse3"))) bool HuffmanBlockBmi2() { return HuffmanBlockBody<true>(); }
#endif
    bool HuffmanBlock() { return HuffmanBlockBody<false>(); }

    // Output room the fast loop keeps: one iteration writes at most a
    // longest match plus the word copy's overrun, or four literal bytes.
    static constexpr int64_t kFastOutputRoom = kMaxMatchLength + kInflateOvershoot + 16;
    static_assert(kRoomSlack >= kFastOutputRoom, "a window decode stops where the fast loop still has its room");
    // Input the fast loop keeps: two word refills per iteration, each
    // advancing at most 7 bytes and reading 8.
    static constexpr int64_t kFastInputRoom = 16;

    // The hot loop keeps the reader and the output position in locals: byte
    // stores through the output pointer could otherwise alias the members
    // and force a reload after every literal.
    // Inlined into both copies, so that each is compiled for its processor.
    // Answers true at the end of the block; false for a failure, or with
    // suspended_ set when the window is full.
    template <bool kShuffle>
    INFLATE_ALWAYS_INLINE bool HuffmanBlockBody() {
        const DecodeTable& lit = *litLen_;
        const DecodeTable& dist = *distance_;
        const uint32_t* const litTable = lit.entries;
        const uint64_t litMask = lit.rootMask;
        const unsigned litRoot = unsigned(lit.rootBits);
        const uint32_t* const distTable = dist.entries;
        const uint64_t distMask = dist.rootMask;
        const unsigned distRoot = unsigned(dist.rootBits);

        BitReader r = reader_;
        uint8_t* out = out_;
        uint8_t* const outBegin = outBegin_;
        uint8_t* const outEnd = outEnd_;
        uint8_t* const outStop = outStop_;
        const bool mayStop = outStop != outEnd;
        int64_t lastDistanceDecode = -1;
        int64_t endOfBlockDecode = -1;
        bool ok = false;
        bool done = false;

        for (;;) {
            // ---- fast loop: no output test per symbol, word refills only ----
            uint8_t* outFastEnd = outEnd - out > kFastOutputRoom ? std::min(outEnd - kFastOutputRoom, outStop) : out;
            // r.in < inFastEnd: at least kFastInputRoom bytes left in the
            // region (a pointer test; the bound is never before the reader).
            const uint8_t* const inFastEnd = r.end - std::min<int64_t>(r.end - r.in, kFastInputRoom - 1);
            if (out < outFastEnd && r.in < inFastEnd) {
                r.RefillWordLoose();
                const uint8_t* matchIn = nullptr;
                unsigned matchCount = 0;
                uint32_t e = litTable[r.buffer & litMask];  // preloaded: refills keep the low bits
                while (out < outFastEnd && r.in < inFastEnd) {
                    r.RefillWordLoose();  // 56 bits or more
                    if (e & kLiteral) {
                        // One or two bytes per entry; the second store is
                        // harmless for a single literal (room is kept).
                        r.DropEntry(e);
                        out = StoreLiterals(out, e);
                        e = litTable[r.buffer & litMask];  // 41 bits left
                        if (e & kLiteral) {
                            r.DropEntry(e);
                            out = StoreLiterals(out, e);
                            e = litTable[r.buffer & litMask];  // 26 bits left
                        }
                        continue;
                    }
                    if (e & kNotLengthMask) {
                        r.CleanCount();
                        const int64_t beforeSymbol = r.ConsumedBits();
                        if (e & kSubtable) {
                            r.Drop(litRoot);
                            e = litTable[EntryValue(e) + (r.buffer & ((1u << EntryCodeLength(e)) - 1))];
                        }
                        if (e & kLiteral) {  // subtables hold single literals only
                            r.DropEntry(e);
                            *out++ = uint8_t(e >> 16);
                            e = litTable[r.buffer & litMask];
                            continue;
                        }
                        if (e & kEndOfBlock) {
                            r.DropEntry(e);
                            endOfBlockDecode = beforeSymbol;
                            ok = done = true;
                            break;
                        }
                        if (e & kBadSymbol) {
                            done = true;
                            break;
                        }
                    }
                    // Length: code and extra bits in one drop, the extra bits
                    // taken from the saved buffer; at least 36 bits are left
                    // for the distance (15 + 14). The refill goes between the
                    // two, off the path from the distance entry to the next
                    // symbol's look-up: after the distance 27 bits or more
                    // remain, enough for that look-up.
                    uint64_t saved = r.buffer;
                    r.DropEntry(e);
                    const uint32_t length = EntryValue(e) + EntryExtraValue(saved, e);
                    // Where the distance code starts; turned into a bit
                    // position once, after the loop.
                    matchIn = r.in;
                    matchCount = r.count;
                    uint32_t d = distTable[r.buffer & distMask];
                    r.RefillWordLoose();  // keeps the low bits the look-up used
                    if (d & kSubtable) {
                        r.Drop(distRoot);
                        d = distTable[EntryValue(d) + (r.buffer & ((1u << EntryCodeLength(d)) - 1))];
                    }
                    saved = r.buffer;
                    r.DropEntry(d);
                    const uint32_t distance = EntryValue(d) + EntryExtraValue(saved, d);
                    e = litTable[r.buffer & litMask];  // the next symbol's entry loads during the copy
                    if (distance > uint64_t(out - outBegin)) {
                        done = true;
                        break;
                    }

                    const uint8_t* src = out - distance;
                    uint8_t* const end = out + length;
                    if (distance >= 16) {
                        do {
                            Copy16(out, src);
                            src += 16;
                            out += 16;
                        } while (out < end);
                    } else {
#if INFLATE_HAS_BMI2_PATH
                        if constexpr (kShuffle) {
                            RepeatPattern(out, distance, end);
                        } else
#endif
                        {
                            CopyShortPeriod(out, src, distance, end);
                        }
                    }
                    out = end;
                }
                r.CleanCount();
                if (matchIn) lastDistanceDecode = r.ConsumedBitsAt(matchIn, matchCount & 63);
            }

            // ---- careful loop: output test per symbol, byte-wise refills near
            // the end of the input, zero bits past it; back to the fast loop
            // once a new input region gives it room again ----
            bool retryFast = false;
            while (!done) {
                if (mayStop && out >= outStop) {
                    suspended_ = true;
                    done = true;
                    break;
                }
                if (r.count < 49) {
                    const uint8_t* const regionBefore = r.begin;
                    r.Refill();
                    if (r.overrun >= kOverrunStop) {
                        done = true;
                        break;
                    }
                    if (r.begin != regionBefore && r.end - r.in >= kFastInputRoom) {
                        retryFast = true;
                        break;
                    }
                }
                uint32_t e = litTable[r.buffer & litMask];
                // Only the end-of-block code needs its position (directly or
                // through a subtable).
                const bool maybeEnd = (e & kSubtable) || (e & (kLiteral | kEndOfBlock)) == kEndOfBlock;
                const int64_t beforeSymbol = maybeEnd ? r.ConsumedBits() : 0;
                if (e & kSubtable) {
                    r.Drop(litRoot);
                    e = litTable[EntryValue(e) + (r.buffer & ((1u << EntryCodeLength(e)) - 1))];
                }
                const uint64_t saved = r.buffer;
                r.Drop(EntryBits(e));
                if (e & kLiteral) {
                    if (out == outEnd) {
                        done = true;
                        break;
                    }
                    *out++ = uint8_t(e >> 16);
                    if (e & kPair) {
                        if (out == outEnd) {
                            done = true;
                            break;
                        }
                        *out++ = uint8_t(e >> 24);
                    }
                    continue;
                }
                if (e & kEndOfBlock) {
                    endOfBlockDecode = beforeSymbol;
                    ok = done = true;
                    break;
                }
                if (e & kBadSymbol) {
                    done = true;
                    break;
                }
                const uint32_t length = EntryValue(e) + EntryExtraValue(saved, e);

                lastDistanceDecode = r.ConsumedBits();
                uint32_t d = distTable[r.buffer & distMask];
                if (d & kSubtable) {
                    r.Drop(distRoot);
                    d = distTable[EntryValue(d) + (r.buffer & ((1u << EntryCodeLength(d)) - 1))];
                }
                const uint64_t savedD = r.buffer;
                r.Drop(EntryBits(d));
                const uint32_t distance = EntryValue(d) + EntryExtraValue(savedD, d);
                if (distance > uint64_t(out - outBegin) || length > uint64_t(outEnd - out)) {
                    done = true;
                    break;
                }
                const uint8_t* src = out - distance;
                for (uint32_t k = 0; k < length; ++k) out[k] = src[k];
                out += length;
            }
            if (!retryFast) break;
        }

        if (endOfBlockDecode >= 0) NoteLookAhead(endOfBlockDecode, lit.maxLength);
        if (lastDistanceDecode >= 0) NoteLookAhead(lastDistanceDecode, dist.maxLength);
        reader_ = r;
        out_ = out;
        return ok;
    }

    struct TableStorage {
        uint32_t litLen[kLitLenTableSize];
        uint32_t distance[kDistanceTableSize];
        uint32_t codeLength[kCodeLengthTableSize];
    };

    InputPieces pieces_;
    const int64_t capacity_;  // the whole output
    const bool streaming_ = false;
    int64_t windowBytes_ = 0;
    std::unique_ptr<uint8_t[]> window_;

    uint8_t* outBegin_ = nullptr;  // output position outBase_
    uint8_t* out_ = nullptr;
    uint8_t* outEnd_ = nullptr;   // nothing is written past it
    uint8_t* outStop_ = nullptr;  // a window decode stops here (outEnd_: never)
    int64_t outBase_ = 0;
    BitReader reader_;

    Stage stage_ = Stage::BlockHeader;
    bool final_ = false;
    bool suspended_ = false;
    int64_t storedFrom_ = 0;
    int64_t storedLeft_ = 0;

    bool checkAdler_ = false;
    bool refuseUnbacked_ = false;
    int64_t mustFill_ = 0;
    uint32_t adler_ = 1;
    int64_t adlerPosition_ = 0;
    InflateStream::Failure failure_ = InflateStream::Failure::Data;

    int64_t lazyPosition_ = 0;   // input position fixed by the start or a stored block
    int64_t lookAheadBits_ = 0;  // furthest bit a symbol decode looked at

    // Not zeroed: a complete code fills every entry it can reach.
    std::unique_ptr<TableStorage> tables_{new TableStorage};
    DecodeTable dynamicLitLen_, dynamicDistance_;
    const DecodeTable* litLen_ = nullptr;
    const DecodeTable* distance_ = nullptr;
};

InflateResult Inflate(std::span<uint8_t> output, std::span<const uint8_t> input) {
    if (output.size() > size_t(INT32_MAX)) return {};
    const std::span<const uint8_t> pieces[1] = {input};
    InflateDecoder decoder(output, pieces);
    return decoder.Run();
}

InflateResult InflateChecked(std::span<uint8_t> output, std::span<const uint8_t> input, int64_t bandBytes) {
    if (output.size() > size_t(INT32_MAX)) return {};
    const std::span<const uint8_t> pieces[1] = {input};
    InflateDecoder decoder(output, pieces);
    return decoder.RunChecked(std::max<int64_t>(bandBytes, 1));
}

InflateStream::InflateStream(std::span<const std::span<const uint8_t>> pieces, int64_t capacity, int64_t mustFill,
                             int64_t bandBytes)
    : decoder_(new InflateDecoder(pieces, capacity, std::max<int64_t>(bandBytes, 1))) {
    decoder_->CheckAdler(true);
    decoder_->MustFill(std::min(mustFill, capacity));
}
InflateStream::~InflateStream() = default;

InflateStream::Status InflateStream::Decode(int64_t keepFrom) {
    switch (decoder_->Continue(keepFrom)) {
        case InflateDecoder::Step::Done: return Status::Done;
        case InflateDecoder::Step::MoreOutput: return Status::MoreOutput;
        case InflateDecoder::Step::Failed: break;
    }
    return Status::Failed;
}
int64_t InflateStream::Produced() const { return decoder_->Produced(); }
const uint8_t* InflateStream::At(int64_t position) const { return decoder_->At(position); }
InflateStream::Failure InflateStream::Why() const { return decoder_->Failure(); }

}  // namespace imaging
