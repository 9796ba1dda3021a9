/*
 * Decodes a PNG file in one call, giving tests pixels to compare with. ReferenceDecode has libpng
 * read the whole image into row buffers, then walks it pixel by pixel, picks colour and alpha by
 * colour type and lets Put store the result in a zeroed buffer. Callers check ok first: a file
 * that cannot be opened, or that libpng rejects, yields an empty Reference.
 */
#pragma once
// The independent reference for PNG pixels in native tests: libpng reads the
// samples (its own inflate, filters and de-interlacing) and this code turns
// them into premultiplied bottom-up BGRA by our rules: 16-bit samples to
// their high byte, the grey-16 and RGB-16 transparency rules (high bytes
// against tRNS bytes 0, 2, 4), the 8-bit keys from the low bytes, no gamma.
// Test-only.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace imaging::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Reference {
    bool ok = false;
    int32_t width = 0, height = 0;
    bool alpha = false;
    Bytes pixels;  // premultiplied BGRA, bottom-up
};

inline void Put(uint8_t* dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    // Leaves dst untouched, so a transparent pixel is four zeros only because the caller cleared
    // the buffer.
    if (a == 0) return;
    // The division rounds down: alpha 128 with blue 200 gives 25600 / 255 = 100.
    dst[0] = uint8_t(a * b / 255);
    dst[1] = uint8_t(a * g / 255);
    dst[2] = uint8_t(a * r / 255);
    dst[3] = uint8_t(a);
}

inline Reference ReferenceDecode(const fs::path& path, bool checkCrc) {
    Reference ref;
    FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f) return ref;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows;
    // With no error handler given, libpng reports a fatal error by jumping back here. Both libpng
    // structures and the file are released, and a fresh Reference goes out so that no half-filled
    // result escapes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Reference{};
    }
    // Lets tests read files with wrong checksums: libpng then uses the chunk data without a
    // warning.
    if (!checkCrc) png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_init_io(png, f);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
    if (depth < 8) png_set_packing(png);  // one sample per byte, values unscaled
    png_set_interlace_handling(png);
    // Must follow the transformation settings and precede png_get_rowbytes, which then reports the
    // unpacked size: a 1-bit row of 10 pixels needs 10 bytes, not 2.
    png_read_update_info(png, info);
    rows.assign(h, Bytes(png_get_rowbytes(png, info)));
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());
    png_read_image(png, pointers.data());

    png_colorp palette = nullptr;
    int paletteCount = 0;
    png_get_PLTE(png, info, &palette, &paletteCount);
    // For palette images tRNS fills transAlpha, for grey and RGB transColour. These pointers and
    // the palette belong to the libpng structures, so they are used only before those are
    // destroyed.
    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    const bool hasTrns = png_get_tRNS(png, info, &transAlpha, &transCount, &transColour) != 0;

    ref.width = int32_t(w);
    ref.height = int32_t(h);
    // RGB counts as having alpha even without tRNS; grey and palette images only with it.
    ref.alpha = type == 2 || type == 4 || type == 6 || hasTrns;
    ref.pixels.assign(size_t(w) * h * 4, 0);
    const int bytes = depth == 16 ? 2 : 1;
    for (png_uint_32 y = 0; y < h; ++y) {
        const uint8_t* src = rows[y].data();
        for (png_uint_32 x = 0; x < w; ++x) {
            // Turns the picture bottom-up: source row 0 lands in the last row of the buffer.
            uint8_t* dst = ref.pixels.data() + ((size_t(h - 1 - y) * w) + x) * 4;
            switch (type) {
                case 0: {
                    const uint8_t* s = src + x * bytes;
                    if (depth == 16) {
                        // Only high bytes are compared, so a key of 0x1234 clears each sample from
                        // 0x1200 to 0x12FF.
                        const bool clear = hasTrns && s[0] == (transColour->gray >> 8);
                        Put(dst, s[0], s[0], s[0], clear ? 0 : 255);
                    } else {
                        // Spreads the sample over 0..255; the division is exact for depths 1, 2, 4
                        // and 8. At depth 2, max is 3 and sample 2 becomes 2 * 85 = 170.
                        const unsigned max = (1u << depth) - 1, grey = s[0] * (255 / max);
                        const bool clear = hasTrns && s[0] == ((transColour->gray & 0xFF) & max);
                        Put(dst, grey, grey, grey, clear ? 0 : 255);
                    }
                    break;
                }
                case 2: {
                    const uint8_t* s = src + x * 3 * bytes;
                    // 16-bit samples are stored high byte first, so stepping by `bytes` picks each
                    // channel's high byte: offsets 0, 2, 4 instead of 0, 1, 2.
                    const unsigned r = s[0], g = s[bytes], b = s[2 * bytes];
                    bool clear;
                    if (depth == 16)
                        clear = hasTrns && r == (transColour->red >> 8u) && g == (transColour->green >> 8u) &&
                                b == (transColour->blue >> 8u);
                    else
                        clear = hasTrns && r == (transColour->red & 0xFFu) && g == (transColour->green & 0xFFu) &&
                                b == (transColour->blue & 0xFFu);
                    Put(dst, r, g, b, clear ? 0 : 255);
                    break;
                }
                case 3: {
                    const unsigned i = src[x];
                    unsigned r = 0, g = 0, b = 0;
                    // An index beyond the palette stays black instead of reading past its end.
                    if (int(i) < paletteCount) r = palette[i].red, g = palette[i].green, b = palette[i].blue;
                    // tRNS may be shorter than the palette; entries it does not cover are opaque.
                    const unsigned a = !hasTrns ? 255 : int(i) < transCount ? transAlpha[i] : 255;
                    Put(dst, r, g, b, a);
                    break;
                }
                case 4: {
                    const uint8_t* s = src + x * 2 * bytes;
                    Put(dst, s[0], s[0], s[0], s[bytes]);
                    break;
                }
                case 6: {
                    const uint8_t* s = src + x * 4 * bytes;
                    Put(dst, s[0], s[bytes], s[2 * bytes], s[3 * bytes]);
                    break;
                }
            }
        }
    }
    ref.ok = true;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ref;
}

}  // namespace imaging::testing
