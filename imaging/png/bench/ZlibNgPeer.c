/* pngbench's zlib-ng column: its native (zng_-prefixed) build, given by path
 * at configure time (ZLIBNG_DIR), called through one function in a file of
 * its own so that its header never meets zlib's. */
#include <zlib-ng.h>

#include "ZlibNgPeer.h"

int ZlibNgUncompress(uint8_t* out, size_t capacity, const uint8_t* stream, size_t size) {
    size_t produced = capacity;
    return zng_uncompress(out, &produced, stream, size) == Z_OK;
}
