/*
 * Recognises a picture's format by its first bytes and judges from its headers and coded data
 * whether it declares more pixels than the limit allows or than its data can supply.
 * JudgeForPictureLoader picks the judge for the format and pairs the format's name with the reason
 * that judge returns. An empty reason means no objection, which is also the answer where a judge
 * stops at data it does not follow. Nothing is decoded or allocated for pixels, and no state is
 * kept between calls.
 */
#include "PictureLoaderBounds.h"

#include <algorithm>

#include "ImageSizeLimit.h"

namespace imaging {
namespace {

// These readers do not check bounds: the caller must know that the last byte read lies inside the
// data.
uint32_t LE16(std::span<const uint8_t> d, size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8; }
uint32_t LE32(std::span<const uint8_t> d, size_t at) { return LE16(d, at) | LE16(d, at + 2) << 16; }
uint32_t BE16(std::span<const uint8_t> d, size_t at) { return uint32_t(d[at]) << 8 | uint32_t(d[at + 1]); }

std::string OverLimit(int64_t width, int64_t height) {
    return SizeOverLimitText(width, height, ImageSizeLimitPixels());
}

// Bitmaps: the size limit, and the RLE codes must reach every pixel. Pixels
// coded as embedded JPEG or PNG are another format inside: not handed on.
std::string JudgeBitmap(std::span<const uint8_t> d) {
    if (d.size() < 30) return "the headers run past the end of the data";
    const uint32_t infoBytes = LE32(d, 14);
    if (infoBytes < 40) return {};  // the old core header: no compression, size fits 16 bits
    if (d.size() < 14 + 40) return "the headers run past the end of the data";
    const int64_t width = int32_t(LE32(d, 18));
    int64_t height = int32_t(LE32(d, 22));
    // A negative height marks rows stored top-down. It was widened to 64 bits first, so even
    // INT32_MIN can be negated.
    if (height < 0) height = -height;
    if (width > 0 && height > 0 && !ImageSizeAllowed(width, height)) return "image " + OverLimit(width, height);
    const uint32_t compression = LE32(d, 30);
    if (compression == 4 || compression == 5) return "pixels stored as an embedded JPEG or PNG are not read";
    if (compression != 1 && compression != 2) return {};
    const uint64_t pixelOffset = LE32(d, 10);
    if (width <= 0 || height <= 0 || pixelOffset >= d.size()) return "the pixels start past the end of the data";
    // A 1000x1000 bitmap whose only code is end of bitmap reaches 1000 pixels, the rest of its
    // first row, and is refused.
    const uint64_t reached = RlePixelsReached(d.subspan(size_t(pixelOffset)), width, height, compression == 1 ? 8 : 4);
    if (reached < uint64_t(width) * uint64_t(height))
        return "image " + SizeText(width, height) + " but its " + std::to_string(d.size() - pixelOffset) +
               " bytes of RLE codes reach only " + std::to_string(reached) + " pixels";
    return {};
}

// Skips a chain of GIF sub-blocks from `p`, counting their payload; the
// position after it, or the end.
size_t SkipSubBlocks(std::span<const uint8_t> d, size_t p, uint64_t& payload) {
    // Starts again at 0 on each call, so one frame's count never includes another's. For the bytes
    // 2, a, b, 0 the payload is 2 and the position returned is 4 further on.
    payload = 0;
    while (p < d.size() && d[p] != 0) {
        payload += d[p];
        p += size_t(d[p]) + 1;
    }
    return p < d.size() ? p + 1 : d.size();
}

// GIF: the logical screen and every frame within the size limit, and every
// frame's LZW data able to give its pixels.
std::string JudgeGif(std::span<const uint8_t> d) {
    if (d.size() < 13) return "the header runs past the end of the data";
    // ImageSizeAllowed also refuses sizes of 0, so the two extra tests let a screen without a size
    // pass on to the frames.
    if (!ImageSizeAllowed(LE16(d, 6), LE16(d, 8)) && LE16(d, 6) && LE16(d, 8))
        return "screen " + OverLimit(LE16(d, 6), LE16(d, 8));
    size_t p = 13;
    // The low three bits n stand for 2 << n colours of three bytes: n = 7 skips 768 bytes.
    if (d[10] & 0x80) p += 3 * (size_t(2) << (d[10] & 7));
    uint64_t payload = 0;
    while (p < d.size()) {
        if (d[p] == 0x21) {
            // The sub-blocks of an extension start after its introducer and label, two bytes on.
            p = SkipSubBlocks(d, p + 2, payload);
        } else if (d[p] == 0x2C) {
            // Eleven bytes are the 10-byte descriptor and the code size that follows it when there
            // is no local table.
            if (p + 11 > d.size()) return "a frame runs past the end of the data";
            const int64_t w = LE16(d, p + 5), h = LE16(d, p + 7);
            const uint8_t packed = d[p + 9];
            if (w > 0 && h > 0 && !ImageSizeAllowed(w, h)) return "frame " + OverLimit(w, h);
            p += 10;
            if (packed & 0x80) p += 3 * (size_t(2) << (packed & 7));
            // The local table may have moved the position past the end, so it is checked again
            // before the code size is read.
            if (p >= d.size()) return "a frame runs past the end of the data";
            const int minCodeSize = d[p];
            p = SkipSubBlocks(d, p + 1, payload);
            const uint64_t most = MaxLzwPixels(payload, minCodeSize);
            // The bound is generous, so falling short of it proves that the data cannot fill the
            // frame. A frame of width or height 0 needs no pixels and passes.
            if (most < uint64_t(w) * uint64_t(h))
                return "frame " + SizeText(w, h) + " but its " + std::to_string(payload) +
                       " bytes of LZW data give at most " + std::to_string(most) + " pixels";
        } else {
            return {};  // the trailer, or damage: nothing more is decoded
        }
    }
    return {};
}

// JPEG: every frame header before the first scan within the size limit.
std::string JudgeJpeg(std::span<const uint8_t> d) {
    size_t p = 2;
    while (p + 4 <= d.size()) {
        if (d[p] != 0xFF) return {};
        const uint8_t marker = d[p + 1];
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        // These markers stand alone; reading a length after them would throw the walk out of step.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            p += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return {};  // scan data or the end
        const size_t length = BE16(d, p + 2);
        // C4, C8 and CC lie in the range of the frame headers but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && p + 9 <= d.size()) {
            const int64_t w = BE16(d, p + 7), h = BE16(d, p + 5);
            if (w > 0 && h > 0 && !ImageSizeAllowed(w, h)) return "frame " + OverLimit(w, h);
        }
        // The length counts its own two bytes, so a smaller value is damage; the step below adds 2
        // for the marker.
        if (length < 2) return {};
        p += 2 + length;
    }
    return {};
}

// A drawing's frame in pixels at 96 dpi against the cap.
std::string JudgeFrame(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return "a frame of width or height 0";
    if (uint64_t(width) > kMaxMetafilePixels || uint64_t(height) > kMaxMetafilePixels / uint64_t(width))
        return "frame " + SizeOverLimitText(width, height, kMaxMetafilePixels) + " for drawings";
    return {};
}

// Rounds up for a >= 0 and b > 0, so a tiny but positive extent becomes 1 pixel and 0 stays 0.
int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

bool IsEnhancedMetafile(std::span<const uint8_t> d) {
    return d.size() >= 88 && LE32(d, 0) == 1 && LE32(d, 40) == 0x464D4520u;  // EMR_HEADER, " EMF"
}

// EMF: rclFrame, in 0.01 mm.
std::string JudgeEnhancedMetafile(std::span<const uint8_t> d) {
    // Widening before the subtraction keeps the difference from overflowing. A reversed frame is
    // clamped to 0 below and then refused; a width of 21000 becomes 794 pixels.
    const int64_t w = int64_t(int32_t(LE32(d, 32))) - int32_t(LE32(d, 24));
    const int64_t h = int64_t(int32_t(LE32(d, 36))) - int32_t(LE32(d, 28));
    return JudgeFrame(CeilDiv(std::max<int64_t>(w, 0) * 96, 2540), CeilDiv(std::max<int64_t>(h, 0) * 96, 2540));
}

// Placeable WMF: a box in units of which `inch` make an inch.
std::string JudgePlaceableMetafile(std::span<const uint8_t> d) {
    if (d.size() < 22) return "the header runs past the end of the data";
    const int64_t w = int64_t(int16_t(LE16(d, 10))) - int16_t(LE16(d, 6));
    const int64_t h = int64_t(int16_t(LE16(d, 12))) - int16_t(LE16(d, 8));
    const int64_t inch = LE16(d, 14);
    // The unit count is the divisor below, so 0 has to be turned away first.
    if (inch == 0) return "a frame without units";
    // Box corners may come in either order, hence the absolute values. With 1440 units to the
    // inch, 1440 units make 96 pixels.
    return JudgeFrame(CeilDiv(std::abs(w) * 96, inch), CeilDiv(std::abs(h) * 96, inch));
}

}  // namespace

uint64_t RlePixelsReached(std::span<const uint8_t> c, int64_t width, int64_t height, int bits) {
    if (width <= 0 || height <= 0) return 0;
    const uint64_t total = uint64_t(width) * uint64_t(height);
    uint64_t reached = 0;
    int64_t x = 0, y = 0;
    size_t i = 0;
    // Pixels left in the current row; 0 once x has run past the width, so overlong runs add
    // nothing.
    auto rowRest = [&] { return uint64_t(std::max<int64_t>(width - x, 0)); };
    while (i + 1 < c.size() && y < height) {
        const uint8_t a = c[i], b = c[i + 1];
        i += 2;
        if (a > 0) {  // a run of `a` pixels
            reached += std::min<uint64_t>(a, rowRest());
            x += a;
        } else if (b == 0) {  // end of line
            // Pixels that a code skips count as reached, just like those it paints.
            reached += rowRest();
            x = 0;
            ++y;
        } else if (b == 1) {  // end of bitmap
            reached += rowRest();
            break;
        } else if (b == 2) {  // delta: right dx, up dy
            if (i + 1 >= c.size()) break;
            const int64_t dx = c[i], dy = c[i + 1];
            i += 2;
            if (dy == 0) {
                reached += std::min<uint64_t>(uint64_t(dx), rowRest());
            } else {
                const int64_t rows = std::min(dy, height - y);
                // Counts the rest of this row, the whole rows between, and the landing row up to
                // the new x. With width 10, height 5, x 4, y 0 and a delta of 2, 2 that is 6 + 10
                // + 6 = 22. A landing row beyond the picture adds nothing.
                reached += rowRest() + uint64_t(rows - 1) * uint64_t(width) +
                           uint64_t(std::min(x + dx, width) * (y + dy < height ? 1 : 0));
                y += dy;
            }
            x += dx;
        } else {  // `b` literal pixels, padded to a whole word
            // Four-bit pixels share bytes in pairs: 5 of them take 3 bytes, and the padding makes
            // the step 4.
            const size_t bytes = bits == 8 ? b : (size_t(b) + 1) / 2;
            i += (bytes + 1) & ~size_t(1);
            reached += std::min<uint64_t>(b, rowRest());
            x += b;
        }
    }
    return std::min(reached, total);
}

uint64_t MaxLzwPixels(uint64_t dataBytes, int minCodeSize) {
    constexpr uint64_t kLongest = 4096;
    // A code is at least one bit wider than the minimum code size. The clamp keeps the width
    // between 2 and 12 bits, so the divisor is never 0.
    const uint64_t width = uint64_t(std::clamp(minCodeSize, 1, 11)) + 1;
    const uint64_t codes = dataBytes * 8 / width;
    // A new string is at most one pixel longer than the one before, so code number n gives at most
    // n pixels. Three bytes at code size 2 hold 8 codes, hence at most 36 pixels.
    if (codes <= kLongest) return codes * (codes + 1) / 2;
    // Past 4096 codes the table cannot grow further, so each extra code is counted at the longest
    // length.
    return kLongest * (kLongest + 1) / 2 + (codes - kLongest) * kLongest;
}

LoaderVerdict JudgeForPictureLoader(std::span<const uint8_t> d) {
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return {"bitmap", JudgeBitmap(d)};
    // Setting bit 0x20 turns capital letters into small ones, so GIF8 and gif8 are both
    // recognised.
    if (d.size() >= 4 && (d[0] | 0x20) == 'g' && (d[1] | 0x20) == 'i' && (d[2] | 0x20) == 'f' && d[3] == '8')
        return {"GIF", JudgeGif(d)};
    if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) return {"JPEG", JudgeJpeg(d)};
    if (d.size() >= 4 && LE32(d, 0) == 0x9AC6CDD7u) return {"metafile", JudgePlaceableMetafile(d)};
    if (IsEnhancedMetafile(d)) return {"metafile", JudgeEnhancedMetafile(d)};
    return {};
}

}  // namespace imaging
