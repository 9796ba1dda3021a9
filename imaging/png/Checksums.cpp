#include "Checksums.h"

#include "CpuFeatures.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CHECKSUMS_X86 1
#include <immintrin.h>
#else
#define CHECKSUMS_X86 0
#endif

namespace imaging {
namespace {

// ---- CRC-32 (the reflected polynomial 0xEDB88320 of PNG and zlib) ----------

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;

// Slice-by-8: table k gives the CRC contribution of a byte followed by k zero
// bytes, so eight bytes are folded in with eight independent look-ups.
struct CrcTables {
    uint32_t t[8][256];
    constexpr CrcTables() : t() {
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t c = b;
            for (int i = 0; i < 8; ++i) c = (c >> 1) ^ (kCrcPolynomial & (0u - (c & 1)));
            t[0][b] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF];
    }
};
constexpr CrcTables kCrc;

// The running register (already complemented) over `n` bytes.
uint32_t CrcTableRun(uint32_t c, const uint8_t* p, size_t n) {
    for (; n >= 8; n -= 8, p += 8) {
        uint32_t lo, hi;
        std::memcpy(&lo, p, 4);
        std::memcpy(&hi, p + 4, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        lo = __builtin_bswap32(lo);
        hi = __builtin_bswap32(hi);
#endif
        lo ^= c;
        c = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^ kCrc.t[4][lo >> 24] ^
            kCrc.t[3][hi & 0xFF] ^ kCrc.t[2][(hi >> 8) & 0xFF] ^ kCrc.t[1][(hi >> 16) & 0xFF] ^ kCrc.t[0][hi >> 24];
    }
    for (; n > 0; --n, ++p) c = kCrc.t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c;
}

#if CHECKSUMS_X86
// Carry-less multiplication folds the data 64 bytes at a time. A 16-byte
// block loaded little-endian holds, in bit i, the coefficient of x^(127 - i)
// of its polynomial (the first bit of the message is the highest power).
// Multiplying its two 64-bit halves by x^(distance + 64) and x^distance
// modulo the polynomial moves it `distance` bits further down the message,
// where it is added to the block found there. A carry-less product of two
// such reflected halves comes out multiplied by x once more, so the
// constants are x^(distance + 63) and x^(distance - 1) modulo P.
uint64_t ReflectedPowerOfX(int n) {
    // x^n mod P in ordinary bit order (bit j: coefficient of x^j) ...
    uint64_t r = 1;
    for (int i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (uint64_t{1} << 32)) r ^= 0x104C11DB7ull;
    }
    // ... then as a reflected 64-bit half (bit 63 - j: coefficient of x^j).
    uint64_t k = 0;
    for (int j = 0; j < 32; ++j)
        if (r >> j & 1) k |= uint64_t{1} << (63 - j);
    return k;
}

struct FoldConstants {
    uint64_t by4Low, by4High;  // 512 bits on
    uint64_t by1Low, by1High;  // 128 bits on
    FoldConstants()
        : by4Low(ReflectedPowerOfX(512 + 63)),
          by4High(ReflectedPowerOfX(512 - 1)),
          by1Low(ReflectedPowerOfX(128 + 63)),
          by1High(ReflectedPowerOfX(128 - 1)) {}
};

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i x, __m128i k, __m128i data) {
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), data);
}

// n >= 64. The register `c` is folded into the first four bytes; what the
// folding leaves is a 16-byte block congruent to everything read, which
// the table finishes together with the bytes that did not fill a block.
__attribute__((target("pclmul,sse2"))) uint32_t CrcFoldRun(uint32_t c, const uint8_t* p, size_t n) {
    static const FoldConstants k;
    const __m128i by4 = _mm_set_epi64x(int64_t(k.by4High), int64_t(k.by4Low));
    const __m128i by1 = _mm_set_epi64x(int64_t(k.by1High), int64_t(k.by1Low));
    const auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int32_t(c)));
    __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; n -= 64, p += 64) {
        x0 = Fold(x0, by4, load(p));
        x1 = Fold(x1, by4, load(p + 16));
        x2 = Fold(x2, by4, load(p + 32));
        x3 = Fold(x3, by4, load(p + 48));
    }
    x0 = Fold(x0, by1, x1);
    x0 = Fold(x0, by1, x2);
    x0 = Fold(x0, by1, x3);
    for (; n >= 16; n -= 16, p += 16) x0 = Fold(x0, by1, load(p));
    alignas(16) uint8_t block[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(block), x0);
    return CrcTableRun(CrcTableRun(0, block, 16), p, n);
}

#endif

// ---- Adler-32 ----------------------------------------------------------------

constexpr uint32_t kAdlerBase = 65521;
// Bytes after which the plain sums must be reduced before they overflow.
constexpr size_t kAdlerRun = 5552;

uint32_t AdlerPlain(uint32_t adler, const uint8_t* p, size_t n) {
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (n > 0) {
        const size_t run = n < kAdlerRun ? n : kAdlerRun;
        n -= run;
        for (size_t i = 0; i < run; ++i) {
            a += p[i];
            b += a;
        }
        p += run;
        a %= kAdlerBase;
        b %= kAdlerBase;
    }
    return b << 16 | a;
}

#if CHECKSUMS_X86
// Over a run of W-byte chunks c_0 .. c_(m-1) the second sum grows by
// n * a + sum over k of (W * (chunks after k) * sum(c_k) + sum over j of
// (W - j) * c_k[j]). The vector lanes keep sum(c_k) (psadbw), the running
// total of those sums before each chunk (whose W-fold is the first term),
// and the weighted bytes (pmaddubsw with W .. 1, then pmaddwd). Runs of
// 16 KB keep every 32-bit lane below overflow.
constexpr size_t kAdlerVectorRun = 16384;

inline uint32_t Combine(uint32_t adler, uint64_t bytes, uint64_t sums, uint64_t prefix, uint64_t weighted,
                        unsigned width) {
    uint64_t a = adler & 0xFFFF, b = adler >> 16;
    b = (b + bytes * a + width * prefix + weighted) % kAdlerBase;
    a = (a + sums) % kAdlerBase;
    return uint32_t(b << 16 | a);
}

__attribute__((target("ssse3"))) inline uint64_t HorizontalSum32(__m128i v) {
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return uint64_t(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
}

__attribute__((target("ssse3"))) uint32_t AdlerSsse3(uint32_t adler, const uint8_t* p, size_t n) {
    const __m128i weights = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    while (n >= 16) {
        const size_t run = (n < kAdlerVectorRun ? n : kAdlerVectorRun) & ~size_t(15);
        __m128i sums = zero, prefix = zero, weighted = zero;
        for (size_t i = 0; i < run; i += 16) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            prefix = _mm_add_epi32(prefix, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(c, zero));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(c, weights), ones));
        }
        adler = Combine(adler, run, HorizontalSum32(sums), HorizontalSum32(prefix), HorizontalSum32(weighted), 16);
        p += run;
        n -= run;
    }
    return AdlerPlain(adler, p, n);
}

__attribute__((target("avx2"))) inline uint64_t HorizontalSum32x8(__m256i v) {
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    uint64_t s = 0;
    for (uint32_t lane : lanes) s += lane;
    return s;
}

__attribute__((target("avx2"))) uint32_t AdlerAvx2(uint32_t adler, const uint8_t* p, size_t n) {
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                                             13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i zero = _mm256_setzero_si256();
    while (n >= 32) {
        const size_t run = (n < kAdlerVectorRun ? n : kAdlerVectorRun) & ~size_t(31);
        __m256i sums = zero, prefix = zero, weighted = zero;
        for (size_t i = 0; i < run; i += 32) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
            prefix = _mm256_add_epi32(prefix, sums);
            sums = _mm256_add_epi32(sums, _mm256_sad_epu8(c, zero));
            weighted = _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(c, weights), ones));
        }
        adler =
            Combine(adler, run, HorizontalSum32x8(sums), HorizontalSum32x8(prefix), HorizontalSum32x8(weighted), 32);
        p += run;
        n -= run;
    }
    return AdlerPlain(adler, p, n);
}
#endif

}  // namespace

uint32_t Crc32Portable(uint32_t crc, std::span<const uint8_t> bytes) {
    return ~CrcTableRun(~crc, bytes.data(), bytes.size());
}

uint32_t Adler32Portable(uint32_t adler, std::span<const uint8_t> bytes) {
    return AdlerPlain(adler, bytes.data(), bytes.size());
}

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes) {
#if CHECKSUMS_X86
    static const bool clmul = Cpu().pclmul;
    if (clmul && bytes.size() >= 64) return ~CrcFoldRun(~crc, bytes.data(), bytes.size());
#endif
    return Crc32Portable(crc, bytes);
}

uint32_t Adler32(uint32_t adler, std::span<const uint8_t> bytes) {
#if CHECKSUMS_X86
    static const int level = Cpu().avx2 ? 2 : Cpu().ssse3 ? 1 : 0;
    if (level == 2) return AdlerAvx2(adler, bytes.data(), bytes.size());
    if (level == 1) return AdlerSsse3(adler, bytes.data(), bytes.size());
#endif
    return Adler32Portable(adler, bytes);
}

}  // namespace imaging
