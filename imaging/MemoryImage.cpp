/*
 * Holds the pixels in one heap block at four bytes each; both initialisers drop the old image
 * first, so a failed call leaves it empty.
 */
#include "MemoryImage.h"

#include <cstdlib>
#include <new>

#include "ImageSizeLimit.h"

namespace imaging {

bool MemoryImage::InitializeDIB(int32_t width, int32_t height) { return Allocate(width, height, true); }

bool MemoryImage::InitializeForOverwrite(int32_t width, int32_t height) { return Allocate(width, height, false); }

bool MemoryImage::Allocate(int32_t width, int32_t height, bool cleared) {
    DestroyDIB();
    // INT32_MIN is refused because its positive counterpart does not fit the int32_t height_.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const int64_t rows = height < 0 ? -int64_t{height} : int64_t{height};
    // A size beyond the library's limit is refused like a failed allocation.
    if (!ImageSizeAllowed(width, rows)) return false;
    const uint64_t bytes = uint64_t(width) * uint64_t(rows) * 4u;
    // The trailing parentheses zero the block; without them its contents are indeterminate.
    pixels_.reset(cleared ? new (std::nothrow) uint8_t[bytes]() : new (std::nothrow) uint8_t[bytes]);
    if (!pixels_) return false;
    width_ = width;
    height_ = int32_t(rows);
    return true;
}

void MemoryImage::DestroyDIB() {
    pixels_.reset();
    width_ = height_ = 0;
    alpha_ = false;
    type_ = ImageTypeNone;
}

}  // namespace imaging
