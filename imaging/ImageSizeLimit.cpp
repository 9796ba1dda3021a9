#include "ImageSizeLimit.h"

#include "LibrarySwitches.h"

namespace imaging {
namespace {

uint32_t LE16(std::span<const uint8_t> d, size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8; }
uint32_t LE32(std::span<const uint8_t> d, size_t at) { return LE16(d, at) | LE16(d, at + 2) << 16; }
uint32_t BE16(std::span<const uint8_t> d, size_t at) { return uint32_t(d[at]) << 8 | uint32_t(d[at + 1]); }
uint32_t BE32(std::span<const uint8_t> d, size_t at) { return BE16(d, at) << 16 | BE16(d, at + 2); }

// A declared size of zero or below is the format parser's business, not a
// size this limit has to refuse.
bool Allowed(int64_t width, int64_t height) { return width <= 0 || height <= 0 || ImageSizeAllowed(width, height); }

bool BitmapAllowed(std::span<const uint8_t> d) {
    if (d.size() < 26) return true;
    const uint32_t infoBytes = LE32(d, 14);
    if (infoBytes == 12) return Allowed(LE16(d, 18), LE16(d, 20));
    int64_t height = int32_t(LE32(d, 22));
    if (height < 0) height = -height;
    return Allowed(int32_t(LE32(d, 18)), height);
}

// Skips a chain of GIF sub-blocks from `p`; the position after it, or the end.
size_t SkipSubBlocks(std::span<const uint8_t> d, size_t p) {
    while (p < d.size() && d[p] != 0) p += size_t(d[p]) + 1;
    return p < d.size() ? p + 1 : d.size();
}

// The logical screen and every image descriptor of a GIF.
bool GifAllowed(std::span<const uint8_t> d) {
    if (d.size() < 13) return true;
    if (!Allowed(LE16(d, 6), LE16(d, 8))) return false;
    size_t p = 13;
    if (d[10] & 0x80) p += 3 * (size_t(2) << (d[10] & 7));
    while (p < d.size()) {
        const uint8_t block = d[p];
        if (block == 0x21) {
            p = SkipSubBlocks(d, p + 2);
        } else if (block == 0x2C) {
            if (p + 10 > d.size()) return true;
            if (!Allowed(LE16(d, p + 5), LE16(d, p + 7))) return false;
            const uint8_t packed = d[p + 9];
            p += 10;
            if (packed & 0x80) p += 3 * (size_t(2) << (packed & 7));
            p = SkipSubBlocks(d, p + 1);
        } else {
            return true;  // trailer, or damage: nothing more declares a size
        }
    }
    return true;
}

// Every frame header (SOFn) before the first scan of a JPEG.
bool JpegAllowed(std::span<const uint8_t> d) {
    size_t p = 2;
    while (p + 4 <= d.size()) {
        if (d[p] != 0xFF) return true;
        const uint8_t marker = d[p + 1];
        if (marker == 0xFF) {  // fill byte
            ++p;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            p += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return true;  // scan data or the end
        const size_t length = BE16(d, p + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && p + 9 <= d.size() && !Allowed(BE16(d, p + 7), BE16(d, p + 5))) return false;
        if (length < 2) return true;
        p += 2 + length;
    }
    return true;
}

bool PngAllowed(std::span<const uint8_t> d) {
    if (d.size() < 24 || BE32(d, 12) != 0x49484452u) return true;  // "IHDR" first, as it must be
    return Allowed(int32_t(BE32(d, 16)), int32_t(BE32(d, 20)));
}

}  // namespace

uint64_t ImageSizeLimitPixels() { return Switches().maxImageBytes / 4; }

bool ImageSizeAllowed(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return false;
    const uint64_t pixels = ImageSizeLimitPixels();
    return uint64_t(width) <= pixels && uint64_t(height) <= pixels / uint64_t(width);
}

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + "\xC3\x97" + std::to_string(height);  // U+00D7, the multiplication sign
}

std::string SizeOverLimitText(int64_t width, int64_t height, uint64_t limitPixels) {
    constexpr uint64_t kMegapixel = uint64_t{1} << 20;
    const std::string limit = limitPixels % kMegapixel == 0 && limitPixels > 0
                                  ? std::to_string(limitPixels / kMegapixel) + "-megapixel limit"
                                  : "limit of " + std::to_string(limitPixels) + " pixels";
    return SizeText(width, height) + " over the " + limit;
}

bool DeclaredSizeAllowed(std::span<const uint8_t> d) {
    if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M') return BitmapAllowed(d);
    if (d.size() >= 4 && (d[0] | 0x20) == 'g' && (d[1] | 0x20) == 'i' && (d[2] | 0x20) == 'f' && d[3] == '8')
        return GifAllowed(d);
    if (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) return JpegAllowed(d);
    if (d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return PngAllowed(d);
    return true;
}

}  // namespace imaging
