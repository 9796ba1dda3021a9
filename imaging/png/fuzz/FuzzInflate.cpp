// Fuzz target for our inflate, checked against zlib on every input.
//
// Input: a zlib stream; or, when it starts with the PNG signature, a PNG file
// whose IDAT chunk data (gathered in order, CRCs not checked) is the stream.
// The PNG form lets the PngSuite seed this target with real image data.
//
// zlib's raw inflate decodes the same stream block by block (Z_BLOCK), with
// our deliberate differences made equal: the two header bytes are skipped
// unchecked, the Adler-32 is not read, and the input is followed by the
// zero bytes we read past its end. Then, beyond the sanitizers:
// - the produced count stays inside the capacity;
// - the bytes both wrote agree, and when both accept, all of them;
// - the verdicts agree, except where we differ from zlib on purpose:
//   we accept distance codes 30 and 31 and more than 286/30 code lengths
//   (zlib: "invalid distance code", "too many length or distance
//   symbols"); we refuse incomplete codes zlib takes (a lone one-bit code,
//   no distance code) and a stored block near the end of the input that our
//   five-byte rule does not let through. A refusal of ours must then fall
//   at the start of such a block.
//
// The same stream also goes through InflateStream, cut into pieces at
// places taken from the input and handed over in small bands: its bytes
// must be those of the one-buffer decode, and so must its verdict, but for
// a wrong Adler-32, which only it refuses; InflateChecked() must refuse the
// same streams.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "Inflate.h"

namespace {

// Zero bytes our inflate reads past the end of its input at most.
constexpr size_t kZeroBytesPastEnd = 4;

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::vector<uint8_t> IdatOf(const uint8_t* data, size_t size) {
    std::vector<uint8_t> idat;
    size_t pos = 8;
    while (size - pos >= 12) {
        const uint32_t length = BigEndian32(data + pos);
        if (length > size - pos - 12) break;
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            idat.insert(idat.end(), data + pos + 8, data + pos + 8 + length);
        pos += 12 + size_t(length);
    }
    return idat;
}

// Reads a block header of the raw stream from a bit position, to tell the
// blocks where we refuse on purpose what zlib accepts.
class HeaderReader {
public:
    HeaderReader(const std::vector<uint8_t>& raw, size_t bit) : raw_(raw), bit_(bit) {}

    uint32_t Bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++bit_) {
            const uint32_t b = bit_ / 8 < raw_.size() ? (raw_[bit_ / 8] >> (bit_ % 8)) & 1 : 0;
            v |= b << i;
        }
        return v;
    }
    size_t BytePosition() const { return (bit_ + 7) / 8; }

    // Canonical decode, one bit at a time, with counts per length and the
    // symbols in canonical order.
    int Decode(const int* count, const int* symbols, int maxLength) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= maxLength; ++len) {
            code |= int(Bits(1));
            if (code - count[len] < first) return symbols[index + code - first];
            index += count[len];
            first = (first + count[len]) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    const std::vector<uint8_t>& raw_;
    size_t bit_;
};

bool Complete(const uint8_t* lengths, int n) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    int left = 1;
    for (int len = 1; len <= 15; ++len) left = 2 * left - count[len];
    return left == 0;
}

// True for a block that zlib decoded but we refuse by design: a dynamic
// block with an incomplete literal/length or distance code, or a stored
// block whose data ends within three bytes of the input's end or beyond.
bool RefusedByDesign(const std::vector<uint8_t>& raw, size_t bit, size_t rawInputLength) {
    HeaderReader r(raw, bit);
    r.Bits(1);
    const uint32_t type = r.Bits(2);
    if (type == 0) {
        const size_t p = r.BytePosition();
        if (p + 4 > raw.size()) return true;
        const size_t len = raw[p] | size_t(raw[p + 1]) << 8;
        return p + 4 + len + 3 > rawInputLength;
    }
    if (type != 2) return false;
    const int hlit = int(r.Bits(5)) + 257, hdist = int(r.Bits(5)) + 1, hclen = int(r.Bits(4)) + 4;
    static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t clLengths[19] = {};
    for (int i = 0; i < hclen; ++i) clLengths[kOrder[i]] = uint8_t(r.Bits(3));
    int count[8] = {}, offsets[9] = {}, symbols[19];
    for (uint8_t l : clLengths) ++count[l];
    count[0] = 0;
    for (int len = 1; len < 8; ++len) offsets[len + 1] = offsets[len] + count[len];
    for (int s = 0; s < 19; ++s)
        if (clLengths[s]) symbols[offsets[clLengths[s]]++] = s;
    uint8_t lengths[320] = {};
    for (int i = 0; i < hlit + hdist;) {
        const int sym = r.Decode(count, symbols, 7);
        if (sym < 0) return false;
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        const uint8_t value = sym == 16 && i > 0 ? lengths[i - 1] : 0;
        const int repeat = sym == 16 ? 3 + int(r.Bits(2)) : sym == 17 ? 3 + int(r.Bits(3)) : 11 + int(r.Bits(7));
        for (int k = 0; k < repeat && i < hlit + hdist; ++k) lengths[i++] = value;
    }
    return !Complete(lengths, hlit) || !Complete(lengths + hlit, hdist);
}

// Decodes `stream` through InflateStream in pieces and bands and checks it
// against the one-buffer result.
void CompareWithPieces(const std::vector<uint8_t>& stream, size_t capacity, const std::vector<uint8_t>& ours,
                       const imaging::InflateResult& r) {
    uint32_t seed = 2166136261u;
    for (uint8_t b : stream) seed = (seed ^ b) * 16777619u;
    std::vector<std::span<const uint8_t>> pieces;
    for (size_t at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        // Mostly short pieces, now and then an empty or a long one.
        const size_t n =
            std::min(stream.size() - at, size_t((seed >> 16) % 7 == 0 ? (seed >> 8) % 3000 : (seed >> 16) % 40));
        pieces.emplace_back(stream.data() + at, n);
        at += n;
    }
    // Bands from 1 KB: each one moves 64 KB of history, and smaller ones
    // would spend the run doing that.
    const int64_t band = 1024 + int64_t((seed >> 4) % 8192);
    // A stream that decodes must never be judged unable to fill its own output.
    imaging::InflateStream z(pieces, int64_t(capacity), r.ok ? int64_t(r.produced) : 0, band);
    std::vector<uint8_t> streamed;
    imaging::InflateStream::Status status;
    do {
        status = z.Decode(int64_t(streamed.size()));
        const int64_t from = int64_t(streamed.size());
        streamed.insert(streamed.end(), z.At(from), z.At(from) + (z.Produced() - from));
    } while (status == imaging::InflateStream::Status::MoreOutput);
    if (streamed.size() > capacity) std::abort();
    const size_t common = std::min(streamed.size(), size_t(r.produced));
    if (common > 0 && std::memcmp(streamed.data(), ours.data(), common) != 0) std::abort();
    if (status == imaging::InflateStream::Status::Done) {
        if (!r.ok || streamed.size() != size_t(r.produced)) std::abort();
    } else if (r.ok && z.Why() != imaging::InflateStream::Failure::Checksum) {
        std::abort();
    }

    // The checked one-buffer decode, pausing at bands of its own, must give
    // the one-buffer bytes and the stream's verdict on the Adler-32.
    std::vector<uint8_t> checked(capacity);
    const imaging::InflateResult c = imaging::InflateChecked(checked, stream, 1 + int64_t((seed >> 8) % 5000));
    if (c.produced < 0 || size_t(c.produced) > capacity) std::abort();
    if (c.ok != (status == imaging::InflateStream::Status::Done)) std::abort();
    const size_t same = std::min(size_t(c.produced), size_t(r.produced));
    if (same > 0 && std::memcmp(checked.data(), ours.data(), same) != 0) std::abort();
    if (c.ok && c.produced != r.produced) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> stream;
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0)
        stream = IdatOf(data, size);
    else
        stream.assign(data, data + size);

    // Deflate expands at most 1032:1; keep runs short.
    const size_t capacity = std::min<size_t>(stream.size() * 1032 + 1024, size_t(256) << 10);
    std::vector<uint8_t> ours(capacity);
    const imaging::InflateResult r = imaging::Inflate(ours, stream);
    if (r.produced < 0 || size_t(r.produced) > capacity) std::abort();
    CompareWithPieces(stream, capacity, ours, r);

    // zlib's view of the same bytes: no header, then the zero bytes past the
    // end (a stream shorter than its header has used some of them up).
    const size_t header = std::min<size_t>(2, stream.size());
    std::vector<uint8_t> raw(stream.begin() + ptrdiff_t(header), stream.end());
    const size_t rawInputLength = raw.size();
    raw.insert(raw.end(), kZeroBytesPastEnd - (2 - header), 0);

    std::vector<uint8_t> theirs(capacity);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) std::abort();
    z.next_in = raw.data();
    z.avail_in = uInt(raw.size());
    z.next_out = theirs.data();
    z.avail_out = uInt(capacity);
    struct Block {
        size_t bit, outStart;
    };
    std::vector<Block> blocks{{0, 0}};
    bool zlibOk = false;
    const char* zlibMessage = "";
    for (;;) {
        const int zr = inflate(&z, Z_BLOCK);
        if (zr == Z_STREAM_END) {
            zlibOk = true;
            break;
        }
        if (zr != Z_OK) {  // an error, or no progress possible (input or output used up)
            zlibMessage = z.msg ? z.msg : "";
            break;
        }
        if (z.data_type & 128)  // at a block boundary: the next block starts here
            blocks.push_back({size_t(z.total_in) * 8 - size_t(z.data_type & 7), size_t(z.total_out)});
    }
    const size_t theirSize = size_t(z.total_out);
    inflateEnd(&z);

    const size_t common = std::min(theirSize, size_t(r.produced));
    if (std::memcmp(theirs.data(), ours.data(), common) != 0) std::abort();
    if (zlibOk && r.ok) {
        if (theirSize != size_t(r.produced)) std::abort();
    } else if (zlibOk && !r.ok) {
        // Only at the start of a block we refuse by design.
        bool explained = false;
        for (const Block& b : blocks)
            if (b.outStart == size_t(r.produced) && RefusedByDesign(raw, b.bit, rawInputLength)) explained = true;
        if (!explained) std::abort();
    } else if (!zlibOk && r.ok) {
        if (std::strcmp(zlibMessage, "invalid distance code") != 0 &&
            std::strcmp(zlibMessage, "too many length or distance symbols") != 0)
            std::abort();
    }
    return 0;
}
