#pragma once
// What the platform's picture loaders may be given.
//
// The OLE picture loader allocates whatever a file's headers declare and
// decodes pictures that live inside other formats (an icon's PNG entries)
// which our checks never see. It is therefore given only formats whose every
// picture is bounded here from the data itself: bitmaps (RLE too), JPEG, GIF
// and metafiles. Icons and cursors never go to it (our own parser reads
// them), nor does anything it would take for one (data starting with a zero
// word), nor data of any other format.
#include <cstdint>
#include <span>
#include <string>

namespace imaging {

struct LoaderVerdict {
    // The format as reasons name it ("bitmap", "JPEG", "GIF", "metafile");
    // empty when the data is no format the loader may read.
    std::string format;
    // Why the loader may not have the data (without the format's name);
    // empty when it may.
    std::string refusal;
    bool Allowed() const { return !format.empty() && refusal.empty(); }
};

LoaderVerdict JudgeForPictureLoader(std::span<const uint8_t> data);

// A metafile is drawn at its frame's size (at 96 dots per inch here). No
// data bounds a drawing, so its frame is capped: 16 megapixels hold A0, the
// largest paper size (14.3 million pixels at 96 dpi).
inline constexpr uint64_t kMaxMetafilePixels = uint64_t{1} << 24;

// How many of a width × height picture's pixels the RLE8 (`bits` 8) or RLE4
// (`bits` 4) codes reach: runs and literal runs their pixels, an end of line
// the rest of its row, a delta the pixels it steps over, the end of the
// bitmap only the rest of its row. A picture the codes do not reach
// entirely is not backed by its data.
uint64_t RlePixelsReached(std::span<const uint8_t> codes, int64_t width, int64_t height, int bits);

// The most pixels `dataBytes` of GIF LZW data can give with that minimum
// code size: codes are at least minCodeSize + 1 bits wide, and the k-th code
// after a clear gives at most k pixels (each new table entry is one longer
// than an earlier one), never more than the 4096 a full table allows.
uint64_t MaxLzwPixels(uint64_t dataBytes, int minCodeSize);

}  // namespace imaging
