#include "PngScanlineDecoder.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace imaging {
namespace {

constexpr PassGeometry kPasses[8] = {
    {0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4}, {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}, {0, 0, 1, 1},
};

// ---- filters ---------------------------------------------------------------

// Sub and Average carry a dependency from each pixel to the next, so the
// compilers do not vectorise them; for three and four bytes a pixel one
// pixel goes through a vector register at a time, its left neighbour kept
// in a register. Up is written with explicit 16-byte steps: GCC at -O2 does
// not vectorise the plain loop (the rows may overlap as far as it knows).
// x86-64 always has SSE2; other targets take the plain loops.
#if defined(__SSE2__)
// One pixel of Bpp bytes at lanes 0.. of the result: its left neighbour's
// final bytes (`left`), the bytes above and its own filtered bytes. Lanes
// above Bpp carry garbage that never reaches the lanes below (byte lanes do
// not mix).
template <bool Average>
inline __m128i UnfilterOnePixel(__m128i left, __m128i above, __m128i x) {
    if constexpr (Average) {
        // The rounded-up average, less one where the sum is odd.
        const __m128i odd = _mm_and_si128(_mm_xor_si128(left, above), _mm_set1_epi8(1));
        return _mm_add_epi8(x, _mm_sub_epi8(_mm_avg_epu8(left, above), odd));
    } else {
        (void)above;
        return _mm_add_epi8(x, left);
    }
}

template <size_t Bpp, int K, bool Average>
inline __m128i UnfilterChunkPixel(__m128i& left, __m128i raw, __m128i above, __m128i result) {
    const __m128i keep = _mm_cvtsi32_si128(Bpp == 4 ? -1 : 0x00FFFFFF);
    left = UnfilterOnePixel<Average>(left, _mm_srli_si128(above, K * Bpp), _mm_srli_si128(raw, K * Bpp));
    return _mm_or_si128(result, _mm_slli_si128(_mm_and_si128(left, keep), K * Bpp));
}

// Four pixels of Bpp (3 or 4) bytes at a time: the filtered bytes are read
// before the results of the previous four are stored (a load overlapping a
// narrower store that is still in flight would stall), the four results go
// out in one store of 4 x Bpp bytes. Answers where the plain loop goes on.
template <size_t Bpp, bool Average>
size_t UnfilterPixels(uint8_t* row, const uint8_t* up, size_t n) {
    __m128i left = _mm_setzero_si128();
    __m128i above = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= n; i += 4 * Bpp) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        if constexpr (Average) above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
        __m128i result = _mm_setzero_si128();
        result = UnfilterChunkPixel<Bpp, 0, Average>(left, raw, above, result);
        result = UnfilterChunkPixel<Bpp, 1, Average>(left, raw, above, result);
        result = UnfilterChunkPixel<Bpp, 2, Average>(left, raw, above, result);
        result = UnfilterChunkPixel<Bpp, 3, Average>(left, raw, above, result);
        if constexpr (Bpp == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), result);
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), result);
            const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(result, 8));
            std::memcpy(row + i + 8, &last, 4);
        }
    }
    return i;
}
#endif

// Whole pixels, the left (and upper-left) bytes kept in registers: read
// back from the row, each byte would wait for the store just before it.
template <size_t Bpp, typename Predict>
void UnfilterCarried(uint8_t* row, const uint8_t* up, size_t n, Predict predict) {
    unsigned left[Bpp] = {}, upLeft[Bpp] = {};
    for (size_t i = 0; i + Bpp <= n; i += Bpp)
        for (size_t k = 0; k < Bpp; ++k) {
            const unsigned above = up[i + k];
            left[k] = uint8_t(row[i + k] + predict(left[k], above, upLeft[k]));
            row[i + k] = uint8_t(left[k]);
            upLeft[k] = above;
        }
}

// Runs UnfilterCarried for one or two bytes a pixel; false for other layouts.
template <typename Predict>
bool UnfilterNarrow(uint8_t* row, const uint8_t* up, size_t n, size_t bpp, Predict predict) {
    if (bpp == 1) {
        UnfilterCarried<1>(row, up, n, predict);
        return true;
    }
    if (bpp == 2 && n % 2 == 0) {
        UnfilterCarried<2>(row, up, n, predict);
        return true;
    }
    return false;
}

void UnfilterSub(uint8_t* row, size_t n, size_t bpp) {
    if (UnfilterNarrow(row, row, n, bpp, [](unsigned a, unsigned, unsigned) { return a; })) return;
    size_t i = bpp;
#if defined(__SSE2__)
    if (bpp == 3) i = std::max(i, UnfilterPixels<3, false>(row, nullptr, n));
    if (bpp == 4) i = std::max(i, UnfilterPixels<4, false>(row, nullptr, n));
#endif
    for (; i < n; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
}

void UnfilterUp(uint8_t* row, const uint8_t* up, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(x, b));
    }
#endif
    for (; i < n; ++i) row[i] = uint8_t(row[i] + up[i]);
}

void UnfilterAverage(uint8_t* row, const uint8_t* up, size_t n, size_t bpp) {
    const auto average = [](unsigned a, unsigned b, unsigned) { return (a + b) >> 1; };
    if (UnfilterNarrow(row, up, n, bpp, average)) return;
    // Three bytes a pixel: the left pixel kept in registers beats the
    // vector step, which spends its time moving one pixel's lanes about.
    if (bpp == 3 && n % 3 == 0) return UnfilterCarried<3>(row, up, n, average);
    size_t i = 0;
#if defined(__SSE2__)
    if (bpp == 3) i = UnfilterPixels<3, true>(row, up, n);
    if (bpp == 4) i = UnfilterPixels<4, true>(row, up, n);
#endif
    for (; i < std::min(bpp, n); ++i) row[i] = uint8_t(row[i] + (up[i] >> 1));
    for (; i < n; ++i) row[i] = uint8_t(row[i] + ((unsigned(row[i - bpp]) + up[i]) >> 1));
}

inline uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return uint8_t(a);
    if (pb <= pc) return uint8_t(b);
    return uint8_t(c);
}

// Same choice as Paeth(), written with selects instead of branches: on
// noisy rows the branches mispredict about every other byte.
inline int PaethSelect(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return (pa <= pb && pa <= pc) ? a : bc;
}

void UnfilterPaeth(uint8_t* row, const uint8_t* up, size_t n, size_t bpp) {
    const auto predict = [](unsigned a, unsigned b, unsigned c) {
        return unsigned(PaethSelect(int(a), int(b), int(c)));
    };
    if (UnfilterNarrow(row, up, n, bpp, predict)) return;
    if (n % bpp == 0) {  // whole pixels: the common layouts get unrolled loops
        switch (bpp) {
            case 3: return UnfilterCarried<3>(row, up, n, predict);
            case 4: return UnfilterCarried<4>(row, up, n, predict);
            default: break;
        }
    }
    const size_t head = std::min(bpp, n);
    for (size_t i = 0; i < head; ++i) row[i] = uint8_t(row[i] + up[i]);  // left and upper-left are 0
    for (size_t i = bpp; i < n; ++i) row[i] = uint8_t(row[i] + PaethSelect(row[i - bpp], up[i], up[i - bpp]));
}

// Reverses the filter of one row (filter byte first) in place. `up` is the
// restored previous row without its filter byte, or all zeros. Answers false
// for a filter type above 4 (the row is left as it is).
bool UnfilterRow(uint8_t* rowWithFilter, const uint8_t* up, size_t n, size_t bpp) {
    uint8_t* row = rowWithFilter + 1;
    switch (rowWithFilter[0]) {
        case 0: return true;
        case 1: UnfilterSub(row, n, bpp); return true;
        case 2: UnfilterUp(row, up, n); return true;
        case 3: UnfilterAverage(row, up, n, bpp); return true;
        case 4: UnfilterPaeth(row, up, n, bpp); return true;
        default: return false;
    }
}

// ---- pixels ----------------------------------------------------------------

// Every pixel is written, a transparent one as four zeros: the host's
// memory need not be cleared first.
inline void PutPixel(uint8_t* dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 0) r = g = b = 0;
    if (a != 255) {
        r = a * r / 255;
        g = a * g / 255;
        b = a * b / 255;
    }
    dst[0] = uint8_t(b);
    dst[1] = uint8_t(g);
    dst[2] = uint8_t(r);
    dst[3] = uint8_t(a);
}

// Premultiplied BGRA of every sample value 0..255 for grey and palette
// samples (and for the bit depths below 8 of colour types the PNG standard
// does not allow there, which read as palette colours).
std::array<uint32_t, 256> SampleColours(const PngImageState& s) {
    std::array<uint32_t, 256> table{};
    const size_t entries = s.palette.size() / 3;
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0, g = 0, b = 0;
        if (i < entries) {
            r = s.palette[3 * i];
            g = s.palette[3 * i + 1];
            b = s.palette[3 * i + 2];
        }
        unsigned a = 255;
        if (s.colourType == PngColourType::Grey) {
            a = int32_t(i) == s.transparentKey ? 0 : 255;
        } else if (s.colourType == PngColourType::Palette && s.transparentKey != -1) {
            a = i < s.transparency.size() ? s.transparency[i] : 255;
        }
        uint8_t px[4] = {0, 0, 0, 0};
        PutPixel(px, r, g, b, a);
        table[i] = uint32_t(px[0]) | uint32_t(px[1]) << 8 | uint32_t(px[2]) << 16 | uint32_t(px[3]) << 24;
    }
    return table;
}

// Every pixel is stored, transparent ones as zeros: a test per pixel costs
// more than the store, and the host's memory need not be cleared first.
inline void PutPacked(uint8_t* dst, uint32_t bgra) {
    std::memcpy(dst, &bgra, 4);  // little-endian BGRA
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SCANLINE_HAS_SSSE3_PATH 1

// Four RGB pixels (12 bytes, 16 read) to opaque BGRA with one byte shuffle.
// Answers the pixels done; the caller finishes the row.
__attribute__((target("ssse3"))) int32_t Rgb8ToBgra(const uint8_t* src, int32_t count, uint8_t* dst) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
    int32_t x = 0;
    for (; x + 4 <= count; x += 4, src += 12, dst += 16) {
        const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_shuffle_epi8(rgb, order), opaque));
    }
    return x;
}

// Four RGBA pixels to premultiplied BGRA: c * a / 255 rounded down, exactly,
// as (x + 1 + (x >> 8)) >> 8 of x = c * a (alpha times 255 keeps alpha).
__attribute__((target("ssse3"))) int32_t Rgba8ToPremultipliedBgra(const uint8_t* src, int32_t count, uint8_t* dst) {
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i one = _mm_set1_epi16(1);
    const __m128i zero = _mm_setzero_si128();
    const auto premultiply = [&](__m128i px) {  // two pixels in 16-bit lanes
        __m128i a = _mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_or_si128(_mm_and_si128(a, colourLanes), alphaLane);
        const __m128i x = _mm_mullo_epi16(px, a);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
    int32_t x = 0;
    for (; x + 4 <= count; x += 4, src += 16, dst += 16) {
        const __m128i bgra = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src)), order);
        const __m128i low = premultiply(_mm_unpacklo_epi8(bgra, zero));
        const __m128i high = premultiply(_mm_unpackhi_epi8(bgra, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(low, high));
    }
    return x;
}

// 8-bit samples through the colour table, sixteen at a time: sixteen equal
// ones (the flat areas of diagrams and screenshots) as four stores of one
// colour; sixteen below 16 (the few colours of a diagram) by one byte
// shuffle of each colour byte's table (`planes`: byte j of the first sixteen
// colours) and three steps of interleaving; others one look-up each.
// Answers the pixels done; the caller finishes the row.
__attribute__((target("ssse3"))) int32_t PaletteRowSsse3(const uint8_t* src, int32_t count, uint8_t* dst,
                                                         const uint32_t* table, const uint8_t (*planes)[16]) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[0]));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[1]));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[2]));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[3]));
    const __m128i highNibble = _mm_set1_epi8(char(0xF0));
    const __m128i zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 16 <= count; x += 16, src += 16, dst += 64) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        __m128i* const out = reinterpret_cast<__m128i*>(dst);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(samples, _mm_set1_epi8(char(src[0])))) == 0xFFFF) {
            const __m128i colour = _mm_set1_epi32(int32_t(table[src[0]]));
            for (int k = 0; k < 4; ++k) _mm_storeu_si128(out + k, colour);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(samples, highNibble), zero)) == 0xFFFF) {
            const __m128i bs = _mm_shuffle_epi8(b, samples), gs = _mm_shuffle_epi8(g, samples);
            const __m128i rs = _mm_shuffle_epi8(r, samples), as = _mm_shuffle_epi8(a, samples);
            const __m128i bgLow = _mm_unpacklo_epi8(bs, gs), bgHigh = _mm_unpackhi_epi8(bs, gs);
            const __m128i raLow = _mm_unpacklo_epi8(rs, as), raHigh = _mm_unpackhi_epi8(rs, as);
            _mm_storeu_si128(out, _mm_unpacklo_epi16(bgLow, raLow));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bgLow, raLow));
            _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
            _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
        } else {
            for (int k = 0; k < 16; ++k) PutPacked(dst + 4 * k, table[src[k]]);
        }
    }
    return x;
}
#else
#define SCANLINE_HAS_SSSE3_PATH 0
#endif

}  // namespace

// Converts one row of `count` pixels from `src` (after the filter byte) into
// BGRA at dst, dst + step, dst + 2 * step ...
class RowConverter {
public:
    explicit RowConverter(const PngImageState& s) : s_(s) {
        const bool lookup =
            s.bitDepth < 8 || s.colourType == PngColourType::Grey || s.colourType == PngColourType::Palette;
        if (lookup && !(s.colourType == PngColourType::Grey && s.bitDepth == 16)) {
            table_ = SampleColours(s);
            useTable_ = true;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 16; ++i) planes_[j][i] = uint8_t(table_[size_t(i)] >> (8 * j));
        }
        rgbKey_ = s.colourType == PngColourType::Rgb && s.bitDepth == 8 && s.transparentKey != -1;
        // 16-bit grey and RGB compare the high bytes with tRNS bytes 0 (grey)
        // or 0, 2, 4 (R, G, B). A tRNS too short for that gives no transparency.
        grey16Key_ = s.colourType == PngColourType::Grey && s.bitDepth == 16 && !s.transparency.empty();
        rgb16Key_ = s.colourType == PngColourType::Rgb && s.bitDepth == 16 && s.transparency.size() >= 5;
    }

    void Convert(const uint8_t* src, int32_t count, uint8_t* dst, size_t step) const {
        if (useTable_) return ConvertSamples(src, count, dst, step);
        const int d = s_.bitDepth;
        switch (s_.colourType) {
            case PngColourType::Grey: {  // 16-bit grey
                const uint8_t t = grey16Key_ ? s_.transparency[0] : 0;
                for (int32_t x = 0; x < count; ++x, src += 2, dst += step) {
                    const unsigned a = (grey16Key_ && src[0] == t) ? 0 : 255;
                    PutPixel(dst, src[0], src[0], src[0], a);
                }
                return;
            }
            case PngColourType::Rgb:
                if (d == 8) return ConvertRgb8(src, count, dst, step);
                for (int32_t x = 0; x < count; ++x, src += 6, dst += step) {
                    const bool clear = rgb16Key_ && src[0] == s_.transparency[0] && src[2] == s_.transparency[2] &&
                                       src[4] == s_.transparency[4];
                    PutPixel(dst, src[0], src[2], src[4], clear ? 0 : 255);
                }
                return;
            case PngColourType::GreyAlpha:
                if (d == 8) {
                    for (int32_t x = 0; x < count; ++x, src += 2, dst += step)
                        PutPixel(dst, src[0], src[0], src[0], src[1]);
                } else {
                    for (int32_t x = 0; x < count; ++x, src += 4, dst += step)
                        PutPixel(dst, src[0], src[0], src[0], src[2]);
                }
                return;
            case PngColourType::RgbAlpha:
                if (d == 8) return ConvertRgba8(src, count, dst, step);
                for (int32_t x = 0; x < count; ++x, src += 8, dst += step)
                    PutPixel(dst, src[0], src[2], src[4], src[6]);
                return;
            default: return;
        }
    }

private:
    void ConvertSamples(const uint8_t* src, int32_t count, uint8_t* dst, size_t step) const {
        const int d = s_.bitDepth;
        if (d >= 8) {
            // 8 bits; 16-bit palette samples (not allowed by the PNG standard)
            // use their high byte.
            const size_t stride = size_t(d / 8);
#if defined(__SSE2__)
#if SCANLINE_HAS_SSSE3_PATH
            if (stride == 1 && step == 4 && Cpu().ssse3) {
                const int32_t done = PaletteRowSsse3(src, count, dst, table_.data(), planes_);
                src += done;
                dst += 4 * size_t(done);
                count -= done;
            }
#endif
            if (stride == 1 && step == 4) return ConvertRuns(src, count, dst);
#endif
            for (int32_t x = 0; x < count; ++x, src += stride, dst += step) PutPacked(dst, table_[*src]);
            return;
        }
        const unsigned mask = (1u << d) - 1;
        int shift = 8 - d;
        for (int32_t x = 0; x < count; ++x, dst += step) {
            PutPacked(dst, table_[(*src >> shift) & mask]);
            shift -= d;
            if (shift < 0) {
                shift = 8 - d;
                ++src;
            }
        }
    }

#if defined(__SSE2__)
    // 8-bit samples side by side: sixteen equal samples (the flat areas of
    // diagrams and screenshots) go out as four stores of one colour, the
    // rest one look-up each. Reads whole vectors within the row.
    void ConvertRuns(const uint8_t* src, int32_t count, uint8_t* dst) const {
        int32_t x = 0;
        for (; x + 16 <= count; x += 16, src += 16, dst += 64) {
            const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(samples, _mm_set1_epi8(char(src[0])))) == 0xFFFF) {
                const __m128i colour = _mm_set1_epi32(int32_t(table_[src[0]]));
                for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * k), colour);
            } else {
                for (int k = 0; k < 16; ++k) PutPacked(dst + 4 * k, table_[src[k]]);
            }
        }
        for (; x < count; ++x, ++src, dst += 4) PutPacked(dst, table_[*src]);
    }
#endif

    void ConvertRgb8(const uint8_t* src, int32_t count, uint8_t* dst, size_t step) const {
#if SCANLINE_HAS_SSSE3_PATH
        if (!rgbKey_ && step == 4 && Cpu().ssse3) {
            const int32_t done = Rgb8ToBgra(src, count, dst);
            src += 3 * size_t(done);
            dst += 4 * size_t(done);
            count -= done;
        }
#endif
        if (!rgbKey_) {
            for (int32_t x = 0; x < count; ++x, src += 3, dst += step) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = 255;
            }
            return;
        }
        const uint32_t key = uint32_t(s_.transparentKey);
        for (int32_t x = 0; x < count; ++x, src += 3, dst += step) {
            const uint32_t value = uint32_t(src[2]) | uint32_t(src[1]) << 8 | uint32_t(src[0]) << 16;
            const uint32_t bgra = value == key ? 0 : value | 0xFF000000u;
            std::memcpy(dst, &bgra, 4);  // little-endian BGRA
        }
    }

    void ConvertRgba8(const uint8_t* src, int32_t count, uint8_t* dst, size_t step) const {
#if SCANLINE_HAS_SSSE3_PATH
        if (step == 4 && Cpu().ssse3) {
            const int32_t done = Rgba8ToPremultipliedBgra(src, count, dst);
            src += 4 * size_t(done);
            dst += 4 * size_t(done);
            count -= done;
        }
#endif
        for (int32_t x = 0; x < count; ++x, src += 4, dst += step) {
            const unsigned a = src[3];
            if (a == 255) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
                dst[3] = 255;
            } else {
                dst[0] = uint8_t(a * src[2] / 255);
                dst[1] = uint8_t(a * src[1] / 255);
                dst[2] = uint8_t(a * src[0] / 255);
                dst[3] = uint8_t(a);
            }
        }
    }

    const PngImageState& s_;
    std::array<uint32_t, 256> table_{};
    uint8_t planes_[4][16] = {};  // byte j of the first sixteen colours, for the byte shuffle
    bool useTable_ = false;
    bool rgbKey_ = false;
    bool grey16Key_ = false;
    bool rgb16Key_ = false;
};

int BitsPerPixel(const PngImageState& s) {
    const int d = s.bitDepth;
    switch (s.colourType) {
        case PngColourType::Rgb: return 3 * d;
        case PngColourType::GreyAlpha: return 2 * d;
        case PngColourType::RgbAlpha: return 4 * d;
        default: return d;  // grey, palette
    }
}

int BytesPerPixel(const PngImageState& s) {
    const int whole = s.bitDepth / 8;
    int n = 1;
    switch (s.colourType) {
        case PngColourType::Grey: n = s.bitDepth == 16 ? 2 : 1; break;
        case PngColourType::Rgb: n = 3 * whole; break;
        case PngColourType::GreyAlpha: n = 2 * whole; break;
        case PngColourType::RgbAlpha: n = 4 * whole; break;
        default: n = 1; break;
    }
    return std::max(n, 1);  // bit depths the standard forbids for the type
}

int64_t RowByteCount(const PngImageState& s, int64_t pixels) {
    const int64_t bits = pixels * BitsPerPixel(s);
    if (bits > INT32_MAX || bits + 7 > INT32_MAX) return -1;
    return (bits + 7) / 8;
}

PassGeometry Pass(int pass) { return kPasses[pass - 1]; }

int32_t PassWidth(const PngImageState& s, int pass) {
    const PassGeometry g = kPasses[pass - 1];
    return s.width / g.columnStep + (g.firstColumn < s.width % g.columnStep ? 1 : 0);
}

int32_t PassHeight(const PngImageState& s, int pass) {
    const PassGeometry g = kPasses[pass - 1];
    return s.height / g.rowStep + (g.firstRow < s.height % g.rowStep ? 1 : 0);
}

int32_t ExpectedDataSize(const PngImageState& s) {
    const int first = s.interlaceMethod == 1 ? 1 : 8;
    const int last = s.interlaceMethod == 1 ? 7 : 8;
    int64_t total = 0;
    for (int pass = first; pass <= last; ++pass) {
        const int64_t rowBytes = RowByteCount(s, PassWidth(s, pass));
        if (rowBytes < 0 || rowBytes + 1 > INT32_MAX) return 0;
        const int64_t passBytes = (rowBytes + 1) * PassHeight(s, pass);
        if (passBytes > INT32_MAX) return 0;
        total += passBytes;
        if (total > INT32_MAX) return 0;
    }
    return int32_t(total);
}

void BuildDefaultPalette(PngImageState& s) {
    if ((s.colourType != PngColourType::Grey && s.colourType != PngColourType::Palette) || !s.palette.empty()) return;
    s.palette.assign(768, 0);
    if (s.colourType == PngColourType::Grey && s.bitDepth <= 8 && s.bitDepth > 0) {
        const int levels = (1 << s.bitDepth) - 1;
        for (int i = 1; i <= levels; ++i) {
            const uint8_t grey = uint8_t(i * (255 / levels));
            s.palette[3 * size_t(i)] = s.palette[3 * size_t(i) + 1] = s.palette[3 * size_t(i) + 2] = grey;
        }
    } else if (s.colourType == PngColourType::Palette && s.bitDepth == 1) {
        s.palette[3] = s.palette[4] = s.palette[5] = 255;
    }
}

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) { return Paeth(a, b, c); }

RowStream::RowStream(const PngImageState& s, HostImage& host) : s_(s), convert_(new RowConverter(s)) {
    if (host.BitsPointer() && host.Width() == s.width && host.Height() == s.height && RowByteCount(s, s.width) >= 0) {
        bits_ = host.BitsPointer();
        bpp_ = size_t(BytesPerPixel(s));
        StartPass(s.interlaceMethod == 1 ? 1 : 8);
    } else {
        failed_ = true;
    }
}

RowStream::~RowStream() = default;

int64_t RowStream::DataBytes(const PngImageState& s) {
    int64_t total = 0;
    for (int pass = s.interlaceMethod == 1 ? 1 : 8; pass <= 8; ++pass) {
        const int32_t w = PassWidth(s, pass), h = PassHeight(s, pass);
        if (w > 0 && h > 0) total += (RowByteCount(s, w) + 1) * h;
        if (s.interlaceMethod != 1 || pass == 7) break;
    }
    return total;
}

int64_t RowStream::LongestRow(const PngImageState& s) { return RowByteCount(s, s.width) + 1; }

// The next pass from `pass` on that has pixels; past the last one, 9.
void RowStream::StartPass(int pass) {
    for (; pass <= 8; ++pass) {
        columns_ = PassWidth(s_, pass);
        rows_ = PassHeight(s_, pass);
        if (columns_ > 0 && rows_ > 0) break;
        if (pass == 7) pass = 8;  // Adam7 ends with pass 7
    }
    pass_ = pass;
    if (pass > 8) return;
    row_ = 0;
    rowBytes_ = size_t(RowByteCount(s_, columns_));
    // The row above the first is all zeros.
    // 16 bytes more than the row: the converters read whole vectors.
    previous_.assign(rowBytes_ + 1 + 16, 0);
    current_.assign(rowBytes_ + 1 + 16, 0);
}

int64_t RowStream::Consume(const uint8_t* data, int64_t n) {
    int64_t used = 0;
    const size_t scan = size_t(s_.width) * 4;
    while (!failed_ && !Finished() && n - used >= int64_t(rowBytes_ + 1)) {
        const PassGeometry g = kPasses[pass_ - 1];
        uint8_t* row = current_.data();
        std::memcpy(row, data + used, rowBytes_ + 1);
        // An unknown filter type: the row is taken as it is, but fails an
        // interlaced image.
        if (!UnfilterRow(row, previous_.data() + 1, rowBytes_, bpp_) && pass_ != 8) {
            failed_ = true;
            break;
        }
        const int64_t y = int64_t(g.firstRow) + int64_t(row_) * g.rowStep;
        uint8_t* dst = bits_ + size_t(s_.height - 1 - y) * scan + size_t(g.firstColumn) * 4;
        // A row the same as the one above in its pass (diagrams and
        // screenshots are full of them) is the same pixels: one copy of the
        // host row just written instead of a conversion. Only where the pass
        // fills whole rows (the last Adam7 pass, or no interlacing).
        if (row_ > 0 && g.columnStep == 1 && std::memcmp(row + 1, previous_.data() + 1, rowBytes_) == 0)
            std::memcpy(dst, dst + scan * size_t(g.rowStep), scan);
        else
            convert_->Convert(row + 1, columns_, dst, size_t(g.columnStep) * 4);
        previous_.swap(current_);
        used += int64_t(rowBytes_ + 1);
        if (++row_ == rows_) StartPass(pass_ >= 7 ? 9 : pass_ + 1);
    }
    return used;
}

}  // namespace imaging
