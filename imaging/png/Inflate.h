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

}  // namespace imaging
