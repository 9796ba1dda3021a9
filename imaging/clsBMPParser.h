#pragma once
// The last parser the image loader tries: 32-bit uncompressed Windows
// bitmaps are decoded here (they may carry alpha); on Windows everything else
// goes to the platform's OLE picture loader and is drawn into the image.
//
// The 32-bit path and the alpha analysis are portable; the picture loader is
// lent by the library's Windows half (PlatformDecoders.h), which also turns
// picture objects into images (PictureObjects.h). Without a loader, as in
// the native build, data that would need it is simply not taken.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "HostImage.h"

namespace imaging {

class clsBMPParser {
public:
    // True when the image holds the picture afterwards; False for data that
    // is neither a readable bitmap nor anything the picture loader reads, and
    // for a bitmap header with a width below 1 or a height of 0.
    bool LoadStream(std::span<const uint8_t> inStream, HostImage& image, int64_t streamOffset, int64_t streamLength);

    // The platform's picture loader (OLE on Windows, lent by the image's
    // loaders), for everything the own decoder does not take: other depths,
    // compressed bitmaps, and formats that are no bitmap at all, as far as
    // JudgeForPictureLoader lets it have them (PictureLoaderBounds.h).
    // `bitCount` is the bitmap header's, or 0. Without one such data is not
    // taken.
    using PictureLoader = std::function<bool(std::span<const uint8_t> data, HostImage& image, uint16_t bitCount)>;
    void SetPictureLoader(PictureLoader loader) { pictureLoader_ = std::move(loader); }

    // Why the last load left no picture although the data began as a
    // bitmap ("BM") or another format the picture loader reads, as one line
    // for the user ("bitmap: ...", "metafile: ..."); empty otherwise.
    const std::string& RefusalReason() const { return reason_; }

    struct AlphaAnalysis {
        bool alpha = false;
        ImageTypes type = ImageTypeBitmap;
    };
    // Decides whether 32-bit pixels carry usable alpha and whether it is
    // already premultiplied; with `premultiply` it premultiplies pixels whose
    // alpha is not. Rows of width * 4 bytes, no gaps.
    static AlphaAnalysis AnalyzeAlpha(uint8_t* pixels, int32_t width, int32_t height, bool premultiply);

    // The header fields the parser reads; a field beyond the data reads as 0.
    struct HeaderFields {
        uint32_t pixelOffset = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint16_t bitCount = 0;
        uint32_t compression = 0;
    };
    static HeaderFields ReadHeader(std::span<const uint8_t> bitmap);

    // Whether a "BM" bitmap's headers, colour table and pixel rows lie
    // inside its data. Bitmaps that do not are never handed to the platform
    // picture loader, which (under Wine) reads such files past their end.
    static bool BitmapFitsItsData(std::span<const uint8_t> bitmap) { return WhyNotFitting(bitmap).empty(); }

private:
    enum class OwnDecode { Decoded, Refused, NotOurs };
    // `bitmap` is exactly the caller's range; the pixel data offset counts
    // from its start, so a bitmap inside a larger array reads its own pixels.
    static OwnDecode Decode32(std::span<const uint8_t> bitmap, const HeaderFields& header, HostImage& image);
    // What lies outside the data (see BitmapFitsItsData); empty when nothing.
    static std::string WhyNotFitting(std::span<const uint8_t> bitmap);
    bool Refuse(const std::string& why);
    // The picture loader, when the data is a format it may read and bounded.
    bool LoadWithPictureLoader(std::span<const uint8_t> data, HostImage& image, uint16_t bitCount);

    PictureLoader pictureLoader_;
    std::string reason_;
};

}  // namespace imaging
