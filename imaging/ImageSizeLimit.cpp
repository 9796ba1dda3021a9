/*
 * Turns the byte limit in the switches into a pixel limit, tests sizes against it and words the
 * refusals.
 */
#include "ImageSizeLimit.h"

#include "LibrarySwitches.h"

namespace imaging {

uint64_t ImageSizeLimitPixels() { return Switches().maxImageBytes / 4; }

bool ImageSizeAllowed(int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return false;
    const uint64_t pixels = ImageSizeLimitPixels();
    // Dividing the limit avoids a product that could overflow: with the default 2^28 pixels, width
    // 20000 allows heights up to 13421.
    return uint64_t(width) <= pixels && uint64_t(height) <= pixels / uint64_t(width);
}

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + "\xC3\x97" + std::to_string(height);  // U+00D7, the multiplication sign
}

std::string SizeOverLimitText(int64_t width, int64_t height, uint64_t limitPixels) {
    constexpr uint64_t kMegapixel = uint64_t{1} << 20;
    // A limit of 0 would pass the remainder test, so it is sent to the pixel wording.
    const std::string limit = limitPixels % kMegapixel == 0 && limitPixels > 0
                                  ? std::to_string(limitPixels / kMegapixel) + "-megapixel limit"
                                  : "limit of " + std::to_string(limitPixels) + " pixels";
    return SizeText(width, height) + " over the " + limit;
}

}  // namespace imaging
