#pragma once
/* The Wuffs PNG decoder as pngbench calls it (present only when WUFFS_C was
 * given). */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
/* Decodes to premultiplied BGRA in a fresh buffer; 1 when it succeeded.
 * `checksums` 0 skips the CRC and Adler-32 checks. */
int WuffsDecodePng(const uint8_t* data, size_t size, int checksums);
#ifdef __cplusplus
}
#endif
