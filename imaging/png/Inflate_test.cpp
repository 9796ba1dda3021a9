// What our inflate accepts and refuses, and that it agrees byte for byte with
// zlib on streams both accept.
#include "Inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "DeflateTestWriter.h"

namespace imaging {
namespace {

using testing::DeflateWriter;
using Bytes = std::vector<uint8_t>;

struct Decoded {
    bool ok;
    Bytes bytes;
};

Decoded InflateInto(const Bytes& stream, size_t capacity) {
    Bytes out(capacity, 0);
    const InflateResult r = Inflate(out, stream);
    out.resize(size_t(r.produced));
    return {r.ok, out};
}

Bytes ZlibCompress(const Bytes& data, int level) {
    uLongf size = compressBound(uLong(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), uLong(data.size()), level), Z_OK);
    out.resize(size);
    return out;
}

// Data with the mix of runs, repeats and noise that image rows have.
Bytes SampleData(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t r = rng() % 100;
        if (i > 300 && r < 40)
            data[i] = data[i - 1 - rng() % 3];
        else if (i > 70000 && r < 55)
            data[i] = data[i - 65000 + rng() % 100];
        else if (r < 80)
            data[i] = uint8_t(i / 97);
        else
            data[i] = uint8_t(rng());
    }
    return data;
}

TEST(Inflate, MatchesZlibAtEveryLevel) {
    for (size_t n : {size_t(0), size_t(1), size_t(100), size_t(70000), size_t(300000)}) {
        const Bytes data = SampleData(n, uint32_t(n));
        for (int level = 0; level <= 9; ++level) {
            const Decoded d = InflateInto(ZlibCompress(data, level), data.size());
            ASSERT_TRUE(d.ok) << "size " << n << " level " << level;
            EXPECT_EQ(d.bytes, data) << "size " << n << " level " << level;
        }
    }
}

TEST(Inflate, RepeatsOfEveryShortPeriod) {
    // Back-references whose distance is shorter than the word copies (the
    // pattern is built in a register), around them and at the word sizes,
    // amid noise so that the decoder is in its fast loop.
    std::mt19937 rng(7);
    for (size_t period = 1; period <= 33; ++period) {
        Bytes data(600);
        for (uint8_t& b : data) b = uint8_t(rng());
        for (size_t i = 0; i < 2000; ++i) data.push_back(data[data.size() - period]);
        for (int i = 0; i < 600; ++i) data.push_back(uint8_t(rng()));
        for (int level : {1, 9}) {
            const Decoded d = InflateInto(ZlibCompress(data, level), data.size());
            ASSERT_TRUE(d.ok) << "period " << period << " level " << level;
            EXPECT_EQ(d.bytes, data) << "period " << period << " level " << level;
        }
    }
}

TEST(Inflate, StoredBlockAndItsLengthCheck) {
    DeflateWriter good;
    good.StoredBlock(true, {1, 2, 3, 4, 5});
    good.Byte(0xAA);  // stands in for the Adler-32
    Decoded d = InflateInto(good.Finish(), 5);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, (Bytes{1, 2, 3, 4, 5}));

    DeflateWriter bad;
    bad.StoredBlock(true, {1, 2, 3, 4, 5}, /*badNlen=*/true);
    bad.Byte(0xAA);
    EXPECT_FALSE(InflateInto(bad.Finish(), 5).ok);
}

TEST(Inflate, HeaderAndAdlerAreNotChecked) {
    Bytes stream = ZlibCompress(Bytes(1000, 7), 6);
    stream[0] = stream[1] = 0;
    stream[stream.size() - 1] ^= 0xFF;
    const Decoded d = InflateInto(stream, 1000);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, Bytes(1000, 7));
}

TEST(InflateChecked, AgreesWithInflateAndJudgesTheAdler) {
    // Stored and Huffman blocks across band stops of several sizes; the
    // stream as written, with its Adler-32 broken, and with it cut off.
    const Bytes data = SampleData(300000, 3);
    enum class Trailer { Kept, Broken, Missing };
    struct Case {
        int level;
        int64_t band;
        Trailer trailer;
        bool ok;
    };
    const Case cases[] = {
        {6, kInflateCheckedBand, Trailer::Kept, true},
        {0, 1000, Trailer::Kept, true},
        {1, 1, Trailer::Kept, true},
        {9, 65536, Trailer::Kept, true},
        {6, 4096, Trailer::Broken, false},
        {0, 70000, Trailer::Broken, false},
        {6, 4096, Trailer::Missing, true},
    };
    for (const Case& c : cases) {
        Bytes stream = ZlibCompress(data, c.level);
        if (c.trailer == Trailer::Broken) stream[stream.size() - 2] ^= 0x10;
        if (c.trailer == Trailer::Missing) stream.resize(stream.size() - 4);
        Bytes out(data.size());
        const InflateResult r = InflateChecked(out, stream, c.band);
        EXPECT_EQ(r.ok, c.ok) << "level " << c.level << " band " << c.band;
        ASSERT_EQ(r.produced, int32_t(data.size())) << "level " << c.level << " band " << c.band;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin())) << "level " << c.level << " band " << c.band;
    }
}

TEST(InflateChecked, RefusesWhatInflateRefuses) {
    // Output one byte short (a stored and a Huffman stream), and an empty
    // output for an empty stream, which both accept.
    const Bytes data = SampleData(5000, 4);
    for (int level : {0, 6}) {
        const Bytes stream = ZlibCompress(data, level);
        Bytes out(data.size() - 1);
        EXPECT_FALSE(Inflate(out, stream).ok) << level;
        EXPECT_FALSE(InflateChecked(out, stream, 1000).ok) << level;
    }
    const Bytes empty = ZlibCompress({}, 6);
    EXPECT_TRUE(Inflate({}, empty).ok);
    EXPECT_TRUE(InflateChecked({}, empty).ok);
}

// Fixed block: literal 'A', then a back-reference of the given length and
// distance code 0 (distance 1) or the given code with zero extra bits.
Bytes LiteralThenMatch(int lengthSymbol, int distanceCode, int distanceExtraBits = 0) {
    DeflateWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.FixedSymbol('A');
    w.FixedSymbol(lengthSymbol);
    w.FixedDistance(distanceCode);
    w.Bits(0, distanceExtraBits);
    w.FixedSymbol(256);
    return w.Finish();
}

TEST(Inflate, BackReferences) {
    // Symbol 264 is length 10; distance code 0 is distance 1.
    Decoded d = InflateInto(LiteralThenMatch(264, 0), 11);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, Bytes(11, 'A'));
    // Distance code 1 is distance 2, one byte more than written.
    EXPECT_FALSE(InflateInto(LiteralThenMatch(264, 1), 11).ok);
    // A back-reference that would run past the capacity is refused.
    EXPECT_FALSE(InflateInto(LiteralThenMatch(264, 0), 10).ok);
}

TEST(Inflate, DistanceCodes30And31AreValidWhenOutputIsLongEnough) {
    // 40000 stored bytes, then a fixed block copying 3 bytes from distance
    // 32769 (code 30, extra 0).
    Bytes data(40000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    DeflateWriter w;
    w.StoredBlock(false, Bytes(data.begin(), data.begin() + 30000));
    w.StoredBlock(false, Bytes(data.begin() + 30000, data.end()));
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.FixedSymbol(257);  // length 3
    w.FixedDistance(30);
    w.Bits(0, 14);
    w.FixedSymbol(256);
    const Decoded d = InflateInto(w.Finish(), 40003);
    ASSERT_TRUE(d.ok);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(d.bytes[40000 + k], data[40000 - 32769 + k]);
    // Code 31 (49153) reaches before the start of these 40000 bytes.
    DeflateWriter far;
    far.StoredBlock(false, Bytes(data.begin(), data.begin() + 30000));
    far.StoredBlock(false, Bytes(data.begin() + 30000, data.end()));
    far.Bits(1, 1);
    far.Bits(1, 2);
    far.FixedSymbol(257);
    far.FixedDistance(31);
    far.Bits(0, 14);
    far.FixedSymbol(256);
    EXPECT_FALSE(InflateInto(far.Finish(), 40003).ok);
}

TEST(Inflate, SymbolsAboveLength258FailWhenDecoded) {
    DeflateWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.FixedSymbol(286);
    w.FixedSymbol(256);
    EXPECT_FALSE(InflateInto(w.Finish(), 100).ok);
}

TEST(Inflate, TwoFixedBlocksShareTheFixedCodes) {
    DeflateWriter w;
    for (int block = 0; block < 2; ++block) {
        w.Bits(block == 1 ? 1 : 0, 1);
        w.Bits(1, 2);
        for (char c : std::string("abc")) w.FixedSymbol(c);
        w.FixedSymbol(256);
    }
    const Decoded d = InflateInto(w.Finish(), 6);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(std::string(d.bytes.begin(), d.bytes.end()), "abcabc");
}

TEST(Inflate, ExactCapacityAndOneLiteralMore) {
    DeflateWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    for (int i = 0; i < 5; ++i) w.FixedSymbol('x');
    w.FixedSymbol(256);
    EXPECT_TRUE(InflateInto(w.Finish(), 5).ok);
    EXPECT_FALSE(InflateInto(w.Finish(), 4).ok);
}

TEST(Inflate, CutStreamsReadZeroBitsButStoredDataMustBeThere) {
    // Final fixed block with one literal, cut right after it: the zero bits
    // that follow are the 7-bit end-of-block code.
    DeflateWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    w.FixedSymbol('Q');
    const Decoded d = InflateInto(w.Finish(), 10);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, Bytes{'Q'});

    // Stored block that promises 10 bytes and carries 5 (and more than five
    // bytes after its header so only the data check can refuse it).
    DeflateWriter s;
    s.StoredBlock(true, Bytes(10, 9));
    Bytes cut = s.Finish();
    cut.resize(cut.size() - 5);
    EXPECT_FALSE(InflateInto(cut, 10).ok);
}

TEST(Inflate, ZeroBitsPastTheEndAreFewNotEndless) {
    // A few missing zero bits are read: a fixed block whose last symbols
    // (length 115 at distance 1, then the end of block) are all zero bits
    // after their first two, cut after the last one bit.
    DeflateWriter cut;
    cut.Bits(1, 1);
    cut.Bits(1, 2);
    cut.FixedSymbol('A');
    for (int i = 0; i < 3; ++i) {
        cut.FixedSymbol(280);  // 11000000: length 115, 4 extra bits
        cut.Bits(0, 4);
        cut.FixedDistance(0);
    }
    cut.FixedSymbol(256);
    Bytes stream = cut.Finish();
    const size_t full = stream.size();
    while (stream.back() == 0) stream.pop_back();
    ASSERT_GE(full - stream.size(), 2u);
    const Decoded d = InflateInto(stream, 1000);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, Bytes(1 + 3 * 115, 'A'));

    // But not endlessly: a code in which zero bits are a match of 258 at
    // distance 1 would otherwise turn every two missing bits into 258 bytes
    // until the output is full.
    std::vector<uint8_t> lit(286, 0);
    lit[0] = 2;
    lit[256] = 2;
    lit[285] = 1;
    DeflateWriter bomb;
    bomb.DynamicHeader(true, lit, {1, 1});
    const auto codes = DeflateWriter::CanonicalCodes(lit);
    ASSERT_EQ(codes[285], 0u);
    bomb.Code(codes[0], 2);
    bomb.Code(codes[285], 1);
    bomb.Code(0, 1);  // distance 1
    Bytes out(size_t(4) << 20);
    const InflateResult r = Inflate(out, bomb.Finish());
    EXPECT_FALSE(r.ok);
    EXPECT_LT(r.produced, 1 + 258 * 64);
}

TEST(Inflate, StoredBlockNeedsFiveBytesFromTheReaderPosition) {
    // An empty final stored block: header bit byte, LEN/NLEN = 4 bytes. With
    // nothing after it only four bytes remain where the reader stands.
    DeflateWriter w;
    w.StoredBlock(true, {});
    const Bytes exact = w.Finish();
    EXPECT_FALSE(InflateInto(exact, 0).ok);
    Bytes withTrailer = exact;
    withTrailer.push_back(0);
    EXPECT_TRUE(InflateInto(withTrailer, 0).ok);
}

// Dynamic block with a literal/length code in which 256 has a 1-bit code and
// the longest code has 15 bits. The reference reader looks 15 bits ahead
// when it decodes 256, which can move its position a byte further than the
// bits actually used; the stored block behind it is judged from there.
Bytes LongLookAheadThenStored(int trailingBytes) {
    std::vector<uint8_t> lit(257, 0);
    // Lengths 1 (symbol 256), 2 ('a'), 3 ('b'), ... 14, then two of 15:
    // 1/2 + 1/4 + ... + 1/2^14 + 2/2^15 = 1, complete.
    lit[256] = 1;
    for (int i = 0; i < 13; ++i) lit[size_t('a' + i)] = uint8_t(2 + i);
    lit['A'] = 15;
    lit['B'] = 15;
    std::vector<uint8_t> dist = {1, 1};
    DeflateWriter w;
    w.DynamicHeader(false, lit, dist);
    const auto codes = DeflateWriter::CanonicalCodes(lit);
    w.Code(codes[256], 1);
    w.StoredBlock(true, {});
    Bytes stream = w.Finish();
    stream.insert(stream.end(), size_t(trailingBytes), 0);
    return stream;
}

TEST(Inflate, StoredBlockLengthTestCountsTheDecoderLookAhead) {
    // Find how many trailing bytes the naive rule (five bytes after the
    // consumed bits) would need, and check that the look-ahead asks for
    // exactly one byte more in this layout.
    int firstAccepted = -1;
    for (int extra = 0; extra < 6 && firstAccepted < 0; ++extra)
        if (InflateInto(LongLookAheadThenStored(extra), 0).ok) firstAccepted = extra;
    // After LEN/NLEN, the naive rule would accept one trailing byte; the
    // reference reader has already loaded one more byte, so two are needed.
    EXPECT_EQ(firstAccepted, 2);
}

TEST(Inflate, RefusedCodes) {
    const auto block = [](std::vector<uint8_t> lit, std::vector<uint8_t> dist) {
        DeflateWriter w;
        w.DynamicHeader(true, lit, dist);
        const auto codes = DeflateWriter::CanonicalCodes(lit);
        w.Code(codes[256], lit[256]);
        return w.Finish();
    };
    std::vector<uint8_t> lit(257, 0);
    lit['a'] = 1;
    lit[256] = 1;
    // Complete literal code and two one-bit distance codes: accepted.
    EXPECT_TRUE(InflateInto(block(lit, {1, 1}), 10).ok);
    // A single one-bit distance code (RFC 1951 allows it; we do not).
    EXPECT_FALSE(InflateInto(block(lit, {1}), 10).ok);
    // No distance code at all.
    EXPECT_FALSE(InflateInto(block(lit, {0}), 10).ok);
    // Incomplete literal code.
    std::vector<uint8_t> incomplete = lit;
    incomplete['a'] = 2;
    EXPECT_FALSE(InflateInto(block(incomplete, {1, 1}), 10).ok);
    // Over-subscribed literal code.
    std::vector<uint8_t> over = lit;
    over['b'] = 1;
    EXPECT_FALSE(InflateInto(block(over, {1, 1}), 10).ok);
    // Block type 3.
    DeflateWriter t3;
    t3.Bits(1, 1);
    t3.Bits(3, 2);
    t3.Byte(0);
    EXPECT_FALSE(InflateInto(t3.Finish(), 10).ok);
}

// Dynamic block whose code lengths are sent with repeat codes 16 and 18.
Bytes RepeatCodeStream(bool repeatFirst, bool repeatPastEnd) {
    DeflateWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(0, 5);  // HLIT: 257 literal/length codes
    w.Bits(1, 5);  // HDIST: 2 distance codes
    w.Bits(15, 4);
    // Code-length code: lengths 2 for {0, 1, 16, 18}, four 2-bit codes.
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (int i = 0; i < 19; ++i) {
        const int s = order[i];
        w.Bits((s == 0 || s == 1 || s == 16 || s == 18) ? 2 : 0, 3);
    }
    // Canonical codes: 0 -> 00, 1 -> 01, 16 -> 10, 18 -> 11.
    auto sym = [&](int s) { w.Code(s == 0 ? 0 : s == 1 ? 1 : s == 16 ? 2 : 3, 2); };
    if (repeatFirst) {
        sym(16);
        w.Bits(0, 2);
    }
    // 259 lengths: literal 'a' (97) and 256 get 1, distances 0 and 1 get 1.
    sym(18), w.Bits(97 - 11, 7);   // 0..96 zero
    sym(1);                        // 97
    sym(18), w.Bits(127 - 11, 7);  // 98..224
    sym(18), w.Bits(31 - 11, 7);   // 225..255
    sym(1);                        // 256
    sym(1);                        // distance 0
    if (repeatPastEnd) {
        sym(16);  // repeat the 1 three times: two past the end
        w.Bits(0, 2);
    } else {
        sym(1);
    }
    w.Code(1, 1);  // 256 has code 1 ('a' has 0)
    return w.Finish();
}

TEST(Inflate, RepeatCodeRules) {
    EXPECT_TRUE(InflateInto(RepeatCodeStream(false, false), 10).ok);
    EXPECT_FALSE(InflateInto(RepeatCodeStream(true, false), 10).ok);
    EXPECT_FALSE(InflateInto(RepeatCodeStream(false, true), 10).ok);
}

TEST(Inflate, GarbageNeverEscapesTheBuffers) {
    // Random streams: whatever the answer, produced never exceeds the
    // capacity (the sanitizers and fuzzers look at the memory side).
    std::mt19937 rng(1234);
    for (int i = 0; i < 2000; ++i) {
        Bytes stream(size_t(rng() % 64));
        for (auto& b : stream) b = uint8_t(rng());
        const size_t capacity = rng() % 300;
        Bytes out(capacity);
        const InflateResult r = Inflate(out, stream);
        EXPECT_LE(size_t(r.produced), capacity);
    }
}

}  // namespace
}  // namespace imaging
