#pragma once
// The 32-bit Windows bitmap the image library writes: a 54-byte header
// (file header and BITMAPINFOHEADER, little-endian) and then the pixel
// memory exactly as held -- bottom-up rows, blue, green, red, alpha.
// Portable: the same bytes in the native build.
#include <array>
#include <cstdint>
#include <vector>

#include "HostImage.h"

namespace imaging {

inline constexpr uint32_t kBitmapHeaderBytes = 54;

// The header for a width x height image; false when the sizes cannot be
// written (not positive, or a file larger than the 32-bit size field).
bool BuildBitmapFileHeader(int32_t width, int32_t height, std::array<uint8_t, kBitmapHeaderBytes>& header);

// Header and pixels of `image`; false (and `out` emptied) when there is no
// picture or the bytes cannot be made.
bool WriteBitmapFile(const HostImage& image, std::vector<uint8_t>& out);

}  // namespace imaging
