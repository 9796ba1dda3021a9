#pragma once
// Small stateless helpers shared by the image class and the format parsers
// (portable: the decoders use them in the native build too). The Windows
// half's helpers are in mdlParsers_win.h.
#include <cstdint>
#include <span>

namespace imaging {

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

}  // namespace imaging
