#pragma once
// Our own decoder of the zlib streams inside PNG image data, used when zlib is
// switched off or refuses the data.
//
// What it accepts is deliberately stricter than RFC 1950/1951 in one way and
// looser in others, and the PNG loader depends on exactly this behaviour:
// - the two zlib header bytes are skipped without a look, the Adler-32 trailer
//   is never read;
// - every Huffman code must be complete: incomplete and over-subscribed codes
//   are refused, also the lone one-bit distance code RFC 1951 tolerates;
// - up to 288 literal/length and 32 distance code lengths may be declared;
//   distance codes 30 and 31 decode as 32769 and 49153 plus 14 extra bits,
//   symbols 286 and 287 fail only when they are actually decoded;
// - input that runs out inside a Huffman block reads as zero bits, but a
//   stream that needs more than four zero bytes past the end fails (it
//   could otherwise go on producing output from nothing);
// - a stored block needs at least five input bytes from where the byte-wise
//   bit reader would stand (its look-ahead included), then LEN, NLEN and its
//   data inside the input;
// - output beyond the capacity, also from a back-reference, is a failure.
#include <cstdint>
#include <memory>
#include <span>

namespace imaging {

struct InflateResult {
    bool ok = false;
    // Bytes written from output[0]. Up to kInflateOvershoot bytes past them
    // (inside the output) may have been written by the word-wise copies and
    // the two-byte literal stores.
    int32_t produced = 0;
};
constexpr int32_t kInflateOvershoot = 16;

// Decodes `input` (a zlib stream starting at index 0) into `output`, whose
// size is the capacity (at most INT32_MAX). ok is true when the final block
// was decoded without failure.
InflateResult Inflate(std::span<uint8_t> output, std::span<const uint8_t> input);

// As Inflate(), and in addition the Adler-32 after the final block must
// match the output (a stream that ends without one is not judged). The
// decode pauses every `bandBytes` of output to sum the band while it is
// still in the cache.
constexpr int64_t kInflateCheckedBand = 256 << 10;
InflateResult InflateChecked(std::span<uint8_t> output, std::span<const uint8_t> input,
                             int64_t bandBytes = kInflateCheckedBand);

// Deflate turns one input byte into at most 1032 output bytes (a 258-byte
// match coded in two bits). The slack covers the few bytes a decoder may read
// past the end of a stream that was cut off.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlackBytes = 16;

class InflateDecoder;

// The same decoder over a stream lying in several pieces (the data of the
// IDAT chunks, read where they lie), handing the output over a band at a
// time instead of into one buffer of the whole size. It accepts and refuses
// what Inflate() does over the pieces put together, and in addition
// - checks the Adler-32 after the final block (a stream that ends without
//   one is not judged);
// - fails as soon as the input left could no longer give the output it
//   must fill (at kMaxInflateRatio): blocks that write nothing back nothing.
class InflateStream {
public:
    // `pieces` must outlive the stream; `capacity` is the whole output's
    // size, `mustFill` the output the stream has to be able to give (at
    // most the capacity), `bandBytes` how much new output one Decode() may
    // hand over.
    InflateStream(std::span<const std::span<const uint8_t>> pieces, int64_t capacity, int64_t mustFill,
                  int64_t bandBytes);
    ~InflateStream();
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    enum class Status { MoreOutput, Done, Failed };
    enum class Failure { Data, Checksum, CannotFill };
    // Decodes on. Output from `keepFrom` on (an output position) stays
    // readable; bytes before it may go. MoreOutput: the band is full, call
    // again once its bytes are used.
    Status Decode(int64_t keepFrom);
    // Output bytes so far; bytes [keepFrom, Produced()) are at At(keepFrom)
    // on, one after the other.
    int64_t Produced() const;
    const uint8_t* At(int64_t position) const;
    Failure Why() const;

private:
    std::unique_ptr<InflateDecoder> decoder_;
};

}  // namespace imaging
