/* pngbench's Wuffs column: its single-file C release, given by path at
 * configure time (WUFFS_C), compiled here and called through one function. */
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__ADLER32
#define WUFFS_CONFIG__MODULE__CRC32
#define WUFFS_CONFIG__MODULE__DEFLATE
#define WUFFS_CONFIG__MODULE__ZLIB
#define WUFFS_CONFIG__MODULE__PNG
#include WUFFS_C_PATH

#include <stdlib.h>

#include "WuffsPeer.h"

/* Returns 1 only when the whole frame decoded; the pixels are then discarded. Each stage runs only
   while st.repr is NULL, so a failure falls through to the shared frees with ok still 0. */
int WuffsDecodePng(const uint8_t* data, size_t size, int checksums) {
    int ok = 0;
    wuffs_png__decoder* dec = (wuffs_png__decoder*)malloc(sizeof__wuffs_png__decoder());
    if (!dec) return 0;
    /* The flag spares clearing the decoder's large internal buffers, which malloc leaves with
       arbitrary contents. */
    wuffs_base__status st = wuffs_png__decoder__initialize(dec, sizeof__wuffs_png__decoder(), WUFFS_VERSION,
                                                           WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED);
    if (!checksums) wuffs_png__decoder__set_quirk(dec, WUFFS_BASE__QUIRK_IGNORE_CHECKSUM, 1);
    /* The final true marks the input as complete, with no more bytes to follow. */
    wuffs_base__io_buffer src = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
    wuffs_base__image_config ic;
    uint8_t* pixels = NULL;
    uint8_t* work = NULL;
    if (st.repr == NULL) st = wuffs_png__decoder__decode_image_config(dec, &ic, &src);
    if (st.repr == NULL) {
        const uint32_t w = wuffs_base__pixel_config__width(&ic.pixcfg);
        const uint32_t h = wuffs_base__pixel_config__height(&ic.pixcfg);
        /* The same output as ours: premultiplied BGRA. */
        wuffs_base__pixel_config__set(&ic.pixcfg, WUFFS_BASE__PIXEL_FORMAT__BGRA_PREMUL,
                                      WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
        /* Widening w first keeps the product in 64 bits: 65536 x 65536 x 4 would wrap to 0 in 32. */
        const uint64_t bytes = (uint64_t)w * h * 4;
        const uint64_t workLen = wuffs_png__decoder__workbuf_len(dec).max_incl;
        /* malloc(0) may return NULL, which the check below would take for a failed allocation. */
        pixels = (uint8_t*)malloc(bytes ? bytes : 1);
        work = (uint8_t*)malloc(workLen ? workLen : 1);
        wuffs_base__pixel_buffer pb;
        if (pixels && work &&
            wuffs_base__pixel_buffer__set_from_slice(&pb, &ic.pixcfg, wuffs_base__make_slice_u8(pixels, bytes)).repr ==
                NULL) {
            /* SRC blending replaces the destination, so the uninitialised pixel buffer does not
               affect the picture. */
            st = wuffs_png__decoder__decode_frame(dec, &pb, &src, WUFFS_BASE__PIXEL_BLEND__SRC,
                                                  wuffs_base__make_slice_u8(work, workLen), NULL);
            ok = st.repr == NULL;
        }
    }
    /* free accepts NULL, so this also serves the paths that never allocated the buffers. */
    free(work);
    free(pixels);
    free(dec);
    return ok;
}
