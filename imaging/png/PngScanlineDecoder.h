#pragma once
// PNG scanline decoding: image geometry, the five filters, Adam7, and the
// conversion of every bit depth and colour type into premultiplied B, G, R, A
// pixels written straight into the host image (bottom-up rows).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "HostImage.h"

namespace imaging {

// The colour types IHDR may name, with the numbers it stores them as.
enum class PngColourType : uint8_t {
    Grey = 0,
    Rgb = 2,
    Palette = 3,
    GreyAlpha = 4,
    RgbAlpha = 6,
};

// What the chunk reader learned from IHDR, PLTE and tRNS.
struct PngImageState {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t bitDepth = 0;
    PngColourType colourType = PngColourType::Grey;  // also before any IHDR
    uint8_t interlaceMethod = 0;
    std::vector<uint8_t> palette;       // R, G, B triples; empty when none stored
    std::vector<uint8_t> transparency;  // tRNS data; palette images: at least 256 entries
    // -1: no transparent colour. Grey: the sample value; RGB: B + G*256 + R*65536
    // (low bytes of the 16-bit values); palette: 0, meaning tRNS applies.
    int32_t transparentKey = -1;
};

int BitsPerPixel(const PngImageState& s);
// Filter distance: bytes per complete pixel, at least 1.
int BytesPerPixel(const PngImageState& s);
// Bytes of `pixels` packed samples, without the filter-type byte; -1 when it
// does not fit in 32 bits.
int64_t RowByteCount(const PngImageState& s, int64_t pixels);

struct PassGeometry {
    int32_t firstRow, firstColumn, rowStep, columnStep;
};
// Passes 1..7 of Adam7; pass 8 is the whole image (non-interlaced).
PassGeometry Pass(int pass);
int32_t PassWidth(const PngImageState& s, int pass);
int32_t PassHeight(const PngImageState& s, int pass);

// Size of the decompressed image data; 0 when it overflows 32 bits.
int32_t ExpectedDataSize(const PngImageState& s);

// Palette for grey images (the grey ramp) and for palette images without PLTE.
void BuildDefaultPalette(PngImageState& s);

uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c);

class RowConverter;

// Unfilters the decompressed rows as they arrive, the whole image's rows or
// the seven Adam7 passes in turn, and stores each row's pixels in the host
// while the row is still in the cache. Only two rows are held.
class RowStream {
public:
    // The host must already be initialised with the image's width and height.
    RowStream(const PngImageState& s, HostImage& host);
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // Bytes of decompressed data the rows take (at most ExpectedDataSize:
    // an Adam7 pass without columns takes none).
    static int64_t DataBytes(const PngImageState& s);
    // The longest row with its filter byte.
    static int64_t LongestRow(const PngImageState& s);

    // Unfilters and stores the whole rows at the start of data[0, n) and
    // answers how many bytes they took.
    int64_t Consume(const uint8_t* data, int64_t n);
    // Every row stored.
    bool Finished() const { return pass_ > 8; }
    // An interlaced row with a filter type above 4 (non-interlaced rows with
    // one are taken as they are), or a host that does not fit the image.
    bool Failed() const { return failed_; }

private:
    void StartPass(int pass);

    const PngImageState& s_;
    std::unique_ptr<RowConverter> convert_;
    uint8_t* bits_ = nullptr;
    size_t bpp_ = 1;
    int pass_ = 0;
    int32_t row_ = 0, rows_ = 0, columns_ = 0;
    size_t rowBytes_ = 0;
    std::vector<uint8_t> previous_, current_;  // the filter byte, then the row
    bool failed_ = false;
};

}  // namespace imaging
