#pragma once
// One size limit for every picture the library makes, whatever loads it: the
// host image's pixel memory, width × height × 4 bytes. Loaders compare what
// a file's headers declare with it before they allocate anything or hand the
// data to a platform loader (GDI+, the OLE picture loader: see
// PictureLoaderBounds.h), so that a file of a few bytes cannot make the
// process allocate gigabytes.
#include <cstdint>
#include <string>

namespace imaging {

// True when an image of width × height pixels (both positive) stays within
// Switches().maxImageBytes.
bool ImageSizeAllowed(int64_t width, int64_t height);

// The size of a picture as the parsers' reasons give it: "640×480" (UTF-8).
std::string SizeText(int64_t width, int64_t height);

// Why a picture of width × height pixels is refused by a limit of
// `limitPixels`: "20000×20000 over the 256-megapixel limit" (a megapixel
// being 2^20 pixels; other limits are given in pixels).
std::string SizeOverLimitText(int64_t width, int64_t height, uint64_t limitPixels);

// The limit ImageSizeAllowed applies, in pixels.
uint64_t ImageSizeLimitPixels();

}  // namespace imaging
