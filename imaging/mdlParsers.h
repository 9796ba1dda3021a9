#pragma once
// Small stateless helpers shared by the image class and the format parsers.
//
// The first group is portable (the decoders use it in the native build too);
// the second needs the Windows platform (OLE pictures, GDI regions).
#include <cstdint>
#include <span>

#ifdef _WIN32
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <vector>

#include "ComRef.h"
#endif

namespace imaging {

class HostImage;

// True when the byte array holds no bytes at all. A span cannot tell "never
// sized" from "sized to nothing"; both mean there is nothing to read.
inline bool ArrayIsEmpty(std::span<const uint8_t> bytes) { return bytes.empty(); }

// Bytes in one DIB row of `count` items at `bits` bits each (or the reverse),
// padded to a multiple of four bytes. `bits` is 8-bit on purpose: callers
// rely on values above 255 being impossible there. Computed in 64 bits so
// that no header value can overflow it.
int64_t AlignedRowBytes(uint8_t bits, int32_t count);

// The four bytes of `value` in reverse order (big-endian file fields).
uint32_t SwapByteOrder(uint32_t value);

#ifdef _WIN32
// An OLE picture object made by the platform's picture loader from
// `length` bytes at index `start`; empty when the loader does not read them
// or the range lies outside `bytes`.
ComRef<IPicture> PictureFromBytes(std::span<const uint8_t> bytes, int64_t start, int64_t length);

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
#endif

}  // namespace imaging
