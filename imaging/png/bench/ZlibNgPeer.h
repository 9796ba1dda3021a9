#pragma once
/* zlib-ng's one-call inflate as pngbench calls it (present only when
 * ZLIBNG_DIR was given). */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
/* Decodes the zlib stream (its Adler-32 checked) into `out`, whose size is
 * the capacity; 1 when it succeeded. */
int ZlibNgUncompress(uint8_t* out, size_t capacity, const uint8_t* stream, size_t size);
#ifdef __cplusplus
}
#endif
