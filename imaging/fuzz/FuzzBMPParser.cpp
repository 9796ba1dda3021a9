// Fuzz target for the bitmap parser: any bytes as a bitmap, into a memory
// image. In the native build only 32-bit uncompressed bitmaps are decoded
// (the rest needs the platform picture loader), which is the code that
// reads header fields and copies rows.
//
// Checks beyond the sanitizers: a refused bitmap leaves the image as it
// was; a decoded one has one of the bitmap kinds and, with Alpha, the
// premultiplied pixel format every parser promises.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "clsBMPParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small size limit keeps every input quick: 16 MiB of pixels (2048 x 2048).
    imaging::Switches().maxImageBytes = uint64_t{16} << 20;
    imaging::MemoryImage image;
    if (!image.InitializeDIB(2, 3)) std::abort();
    const bool taken =
        imaging::clsBMPParser().LoadStream(std::span<const uint8_t>(data, size), image, 0, int64_t(size));
    // No picture loader is lent: what the parser does not take leaves the
    // image as it was, and what it takes is a bitmap.
    if (!taken) {
        if (image.Width() != 2 || image.Height() != 3) std::abort();
        return 0;
    }
    if (image.BitsPointer() == nullptr) return 0;
    const imaging::ImageTypes type = image.ImageType();
    if (type != imaging::ImageTypeBitmap && type != imaging::ImageTypeBitmapAlpha &&
        type != imaging::ImageTypeBitmapPremultiplied)
        std::abort();
    if (type == imaging::ImageTypeBitmap && image.Alpha()) std::abort();
    const uint8_t* p = image.BitsPointer();
    const size_t pixels = size_t(image.Width()) * size_t(image.Height());
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        if (image.Alpha() && (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])) std::abort();
    }
    return 0;
}
