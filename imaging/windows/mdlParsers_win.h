#pragma once
// Helpers of the library's Windows half: reading a file, OLE pictures made
// from bytes, and GDI regions from the alpha of an image.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "Com.h"

namespace imaging {

class HostImage;

// The whole file into `bytes`; false (and `bytes` empty) when it cannot be
// opened or read completely, is empty, or is 2 GiB or larger.
bool ReadWholeFile(const std::wstring& filename, std::vector<uint8_t>& bytes);

// An OLE picture object made by the platform's picture loader from
// `length` bytes at index `start`; empty when the loader does not read them,
// the range lies outside `bytes`, or JudgeForPictureLoader does not let the
// loader have them.
win::ComRef<IPicture> PictureFromBytes(std::span<const uint8_t> bytes, int64_t start, int64_t length);

// A region covering every pixel of the image whose alpha byte is not 0 (the
// whole image when its alpha is not used); 0 when nothing is covered. The
// caller owns the region.
HRGN RegionFromAlpha(const HostImage& image);

// A region from rects[first..last]; the two records before `first` are
// overwritten with the region header (ExtCreateRegion takes header and
// rectangles as one block). 0 on failure or a range the array cannot hold.
HRGN RegionFromRects(std::vector<RECT>& rects, int64_t first, int64_t last, int32_t left, int32_t width);

// The same region built from batches of 2001 rectangles joined with
// CombineRgn, for systems whose ExtCreateRegion refuses long lists.
// Rectangles start at index 2.
HRGN RegionFromRectBatches(std::vector<RECT>& rects, int64_t last, int32_t left, int32_t width);

}  // namespace imaging
