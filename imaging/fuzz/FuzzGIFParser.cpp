// Fuzz target for the GIF parser: any bytes as a GIF, into a memory image.
//
// Checks beyond the sanitizers: a refused GIF leaves the image as it was, a
// picture has the pixel format every parser promises (premultiplied colours
// when Alpha is true), and the image type is the GIF's.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "clsGIFparser.h"

// Frames up to a megapixel: larger ones only repeat the same code paths,
// slowly under the sanitizers.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small size limit keeps every input quick: 16 MiB of pixels (2048 x 2048).
    imaging::Switches().maxImageBytes = uint64_t{16} << 20;
    imaging::MemoryImage image;
    if (!image.InitializeDIB(2, 3)) std::abort();
    imaging::clsGIFparser parser;
    parser.SetMaxFramePixels(kMaxPixels);
    const bool taken = parser.LoadStream(std::span<const uint8_t>(data, size), image, 0, int64_t(size));
    if (!taken) {
        if (image.Width() != 2 || image.Height() != 3) std::abort();
        return 0;
    }
    if (image.BitsPointer() == nullptr) {
        if (image.Width() != 0 || image.ImageType() != imaging::ImageTypeNone) std::abort();
        return 0;
    }
    if (image.ImageType() != imaging::ImageTypeGIF) std::abort();
    const uint8_t* p = image.BitsPointer();
    const size_t pixels = size_t(image.Width()) * size_t(image.Height());
    for (size_t i = 0; i < pixels; ++i, p += 4) {
        if (image.Alpha() && (p[0] > p[3] || p[1] > p[3] || p[2] > p[3])) std::abort();
    }
    return 0;
}
