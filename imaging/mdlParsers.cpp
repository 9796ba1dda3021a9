/*
 * Pure integer arithmetic for row sizes and byte order.
 */
#include "mdlParsers.h"

namespace imaging {

int64_t AlignedRowBytes(uint8_t bits, int32_t count) {
    // For 24 bits x 5: 120 + 31 = 151, masked to 128 bits, 16 bytes.
    const int64_t rowBits = int64_t{bits} * int64_t{count} + 31;
    return (rowBits & ~int64_t{31}) / 8;
}

uint32_t SwapByteOrder(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

}  // namespace imaging
