#pragma once
// What a format parser needs of the image it fills.
//
// Pixel format every parser writes: four bytes per pixel in memory order
// blue, green, red, alpha; rows bottom-up (first row in memory is the bottom
// row of the picture), stride Width * 4 with no gap bytes; colours premultiplied
// by alpha when Alpha() is true. Fresh pixel memory is all zero.
//
// On Windows cls32bppDIB implements this over a DIB section; the portable
// MemoryImage implements it over plain zeroed memory, for native tests,
// fuzzers and benchmarks.
#include <cstdint>

namespace imaging {

// What an image was loaded from.
enum ImageTypes : int32_t {
    ImageTypeNone = 0,
    ImageTypeBitmap = 1,
    ImageTypeMetafile = 2,
    ImageTypeIcon = 3,
    ImageTypeEnhMetafile = 4,
    ImageTypeCursor = 5,
    ImageTypeBitmapAlpha = 6,
    ImageTypeBitmapPremultiplied = 7,
    ImageTypeIconAlpha = 8,
    ImageTypeGIF = 9,
    ImageTypePNG = 10,
    ImageTypePNGIcon = 11,
    ImageTypeCursorAlpha = 12,
};

class HostImage {
public:
    virtual ~HostImage() = default;

    // Creates an empty (all-zero) image of that size, dropping any previous one.
    // A negative height counts as its absolute value; width < 0 or height 0 fail.
    virtual bool InitializeDIB(int32_t width, int32_t height) = 0;
    // The same for a caller that writes every pixel before the image is
    // used: an image whose memory is not cleared by the system anyway may
    // then leave it as it comes (the pixels are undefined until written).
    virtual bool InitializeForOverwrite(int32_t width, int32_t height) { return InitializeDIB(width, height); }
    virtual void DestroyDIB() = 0;

    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    int32_t ScanWidth() const { return Width() * 4; }
    // First byte of the pixel memory; nullptr when empty.
    virtual uint8_t* BitsPointer() const = 0;

    virtual bool Alpha() const = 0;
    virtual void SetAlpha(bool alpha) = 0;
    virtual ImageTypes ImageType() const = 0;
    virtual void SetImageType(ImageTypes type) = 0;
};

}  // namespace imaging
