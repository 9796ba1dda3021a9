#pragma once
// PNG data as the platform's decoder (GDI+) is given it, and what that
// decoder costs. GDI+ inflates every text chunk whatever its size and keeps
// copies of the picture of its own; it is therefore given only the checked
// bytes without their text chunks, and only pictures whose copies stay
// within the size limit together with ours.
#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

// The PNG without its tEXt, zTXt and iTXt chunks (they carry no pixels);
// empty when it has none, so the caller keeps using the bytes it has. The
// chunk lengths must have been found to lie inside the data.
std::vector<uint8_t> PngWithoutTextChunks(std::span<const uint8_t> png);

// The memory GDI+ holds while it decodes a PNG with this IHDR, our host
// image included: the host (4 bytes a pixel), GDI+'s own bitmap (8 bytes a
// pixel for 16-bit samples, else 4), and, for an interlaced or 16-bit
// picture, the whole decoded picture once more before it is converted.
uint64_t PlatformPngWorkingBytes(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t interlace);

// Whether the platform may decode this PNG within Switches().maxImageBytes
// (PlatformPngWorkingBytes of its IHDR); false for data without one.
bool PlatformPngFitsTheLimit(std::span<const uint8_t> png);

}  // namespace imaging
