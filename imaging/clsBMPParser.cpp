/*
 * Turns a byte range into an image, either by copying uncompressed 32-bit bitmap rows directly or
 * by handing the data to a picture loader lent from outside. A load clamps the range, checks the
 * signature, then tries its own decoder, which classifies the alpha of what it copied. Bitmaps it
 * does not take must pass a bounds check of headers, colour table and pixels before the loader
 * sees them. The text explaining a failure is shared state, cleared at the start of each load.
 */
#include "clsBMPParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ImageSizeLimit.h"
#include "PictureLoaderBounds.h"
#include "mdlParsers.h"

namespace imaging {

namespace {

// The bytes 0x42, 0x4D read as a little-endian number: 0x4D42.
constexpr uint16_t kSignatureBM = 19778;  // "BM"
constexpr uint32_t kCompressionNone = 0;  // BI_RGB

// A field that does not lie wholly inside the data reads as 0, so callers need no length check of
// their own. Testing `at` first keeps the subtraction from wrapping.
uint32_t ReadLE(std::span<const uint8_t> data, size_t at, size_t size) {
    if (at > data.size() || size > data.size() - at) return 0;
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t(data[at + i]) << (8 * i);
    return value;
}

// Alpha 0 with colour, or colour above a partial alpha, cannot be premultiplied.
bool BreaksPremultiplication(const uint8_t* px) {
    const uint8_t a = px[3];
    if (a == 255) return false;
    if (a == 0) return (px[0] | px[1] | px[2]) != 0;
    // Equality is allowed: colour 100 under alpha 100 is still premultiplied.
    return px[0] > a || px[1] > a || px[2] > a;
}

// Scales in place and rounds down: colour 200 under alpha 100 becomes 20000 / 255 = 78. Running it
// twice would darken the pixels again.
void Premultiply(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint8_t* px = pixels + i * 4;
        const unsigned a = px[3];
        if (a == 255) continue;
        if (a == 0) {
            std::memset(px, 0, 4);
            continue;
        }
        for (int c = 0; c < 3; ++c) px[c] = uint8_t(px[c] * a / 255u);
    }
}

}  // namespace

// These are the offsets of the 40-byte info header; WhyNotFitting reads the 12-byte core header
// separately. Height stays signed because a negative one marks a top-down file.
clsBMPParser::HeaderFields clsBMPParser::ReadHeader(std::span<const uint8_t> bitmap) {
    HeaderFields h;
    h.pixelOffset = ReadLE(bitmap, 10, 4);
    h.width = int32_t(ReadLE(bitmap, 18, 4));
    h.height = int32_t(ReadLE(bitmap, 22, 4));
    h.bitCount = uint16_t(ReadLE(bitmap, 28, 2));
    h.compression = ReadLE(bitmap, 30, 4);
    return h;
}

std::string clsBMPParser::WhyNotFitting(std::span<const uint8_t> bitmap) {
    constexpr size_t kFileHeaderBytes = 14;
    constexpr uint32_t kCoreHeaderBytes = 12;  // the old OS/2 header: 16-bit fields
    constexpr uint32_t kInfoHeaderBytes = 40;
    enum : uint32_t { kRGB = 0, kRLE8 = 1, kRLE4 = 2, kBitFields = 3 };

    constexpr const char* kHeaderCut = "the headers run past the end of the data";
    const size_t size = bitmap.size();
    if (ReadLE(bitmap, 0, 2) != kSignatureBM) return "no bitmap signature";
    // Eighteen bytes are needed before the header size at offset 14 is real, and before the
    // subtraction of 14 below cannot wrap.
    if (size < kFileHeaderBytes + 4) return kHeaderCut;
    const uint32_t infoBytes = ReadLE(bitmap, 14, 4);
    if (infoBytes < kCoreHeaderBytes) return "unknown header size";
    if (infoBytes > size - kFileHeaderBytes) return kHeaderCut;
    const bool core = infoBytes < kInfoHeaderBytes;
    if (core && infoBytes != kCoreHeaderBytes) return "unknown header size";

    int64_t width, height;
    uint32_t bits, compression = kRGB, coloursUsed = 0, imageBytes = 0;
    if (core) {
        width = ReadLE(bitmap, 18, 2);
        height = ReadLE(bitmap, 20, 2);
        bits = ReadLE(bitmap, 24, 2);
    } else {
        width = int32_t(ReadLE(bitmap, 18, 4));
        height = int32_t(ReadLE(bitmap, 22, 4));
        bits = ReadLE(bitmap, 28, 2);
        compression = ReadLE(bitmap, 30, 4);
        imageBytes = ReadLE(bitmap, 34, 4);
        coloursUsed = ReadLE(bitmap, 46, 4);
    }
    // Held in 64 bits, so even INT32_MIN can be negated.
    if (height < 0) height = -height;
    // Refused before the picture loader allocates anything for it.
    if (width <= 0 || height == 0) return "width or height below 1";
    if (!ImageSizeAllowed(width, height)) return "image " + SizeOverLimitText(width, height, ImageSizeLimitPixels());
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "bits per pixel not 1, 4, 8, 16, 24 or 32";

    // Colour table (and the three masks of BITFIELDS) right after the header.
    uint64_t tableBytes = 0;
    if (bits <= 8) {
        const uint32_t maxColours = 1u << bits;
        if (coloursUsed > maxColours) return "more colours than the bit depth can use";
        // A count of 0 means the full table: at 8 bits that is 256 entries of 4 bytes, 1024 in
        // all. Core headers use 3-byte entries.
        tableBytes = uint64_t(coloursUsed ? coloursUsed : maxColours) * (core ? 3 : 4);
    } else if (compression == kBitFields && infoBytes == kInfoHeaderBytes) {
        // Three 4-byte masks follow a 40-byte header; larger headers hold them within their own
        // size.
        tableBytes = 12;
    }
    if (kFileHeaderBytes + infoBytes + tableBytes > size) return "the colour table runs past the end of the data";

    const uint64_t pixelOffset = ReadLE(bitmap, 10, 4);
    // An offset equal to the size is refused too, as it leaves no pixel bytes.
    if (pixelOffset >= size) return "the pixels start past the end of the data";
    const uint64_t pixelBytes = size - pixelOffset;
    switch (compression) {
        case kRGB:
        case kBitFields: {
            const uint64_t rowBytes = uint64_t(AlignedRowBytes(uint8_t(bits), int32_t(width)));
            // Dividing avoids overflow in rows times row bytes. For 3 x 2 at 24 bits a row takes
            // 12 bytes; with 23 bytes left, 23 / 12 gives 1 row, fewer than 2.
            return uint64_t(height) <= pixelBytes / rowBytes ? "" : "rows run past the end of the data";
        }
        // Compressed rows have no fixed length, so only the size the header states can be
        // compared; a stated 0 passes.
        case kRLE8:
        case kRLE4: return imageBytes <= pixelBytes ? "" : "compressed pixels run past the end of the data";
        default:  // embedded JPEG or PNG: the loader reads its own format
            return "";
    }
}

clsBMPParser::AlphaAnalysis clsBMPParser::AnalyzeAlpha(uint8_t* pixels, int32_t width, int32_t height,
                                                       bool premultiply) {
    AlphaAnalysis result;  // all alpha 0: an ordinary bitmap, alpha bytes unused
    if (!pixels || width <= 0 || height <= 0) return result;
    const size_t count = size_t(width) * size_t(height);
    bool anyAlpha = false;
    bool breaks = false;
    // Stops early only when both answers are known. Colour under alpha 0 is not enough by itself,
    // since a later pixel may still decide whether the alpha bytes are used at all.
    for (size_t i = 0; i < count && !(anyAlpha && breaks); ++i) {
        const uint8_t* px = pixels + i * 4;
        anyAlpha = anyAlpha || px[3] != 0;
        breaks = breaks || BreaksPremultiplication(px);
    }
    if (!anyAlpha) return result;
    result.alpha = true;
    if (!breaks) {
        result.type = ImageTypeBitmapPremultiplied;
        return result;
    }
    result.type = ImageTypeBitmapAlpha;
    if (premultiply) Premultiply(pixels, count);
    return result;
}

clsBMPParser::OwnDecode clsBMPParser::Decode32(std::span<const uint8_t> bitmap, const HeaderFields& header,
                                               HostImage& image) {
    // Must come first: the row size below is computed for a positive width only.
    if (header.width <= 0 || header.height == 0) return OwnDecode::Refused;
    const int64_t rows = header.height < 0 ? -int64_t{header.height} : int64_t{header.height};
    // Bytes left over after the pixels the header promises; below 0 the data
    // is shorter than claimed and must not be read here.
    int64_t slack = -1;
    const int64_t afterOffset = int64_t(bitmap.size()) - int64_t{header.pixelOffset};
    // The depth is narrowed to 8 bits for the row size; without this limit 300 would pass as 44.
    if (header.bitCount <= 255 && afterOffset >= 0) {
        // Row bytes times rows can exceed 64 bits for a hostile header;
        // compare by division first.
        const int64_t rowBytes = AlignedRowBytes(uint8_t(header.bitCount), header.width);
        if (rowBytes == 0 || rows <= afterOffset / rowBytes) slack = afterOffset - rowBytes * rows;
    }
    // A truncated 32-bit bitmap also leaves here, so that WhyNotFitting can name the cause.
    // Surplus bytes after the pixels are accepted.
    if (slack < 0 || header.bitCount != 32 || header.compression != kCompressionNone) return OwnDecode::NotOurs;

    if (!image.InitializeDIB(header.width, int32_t(rows)) || !image.BitsPointer())
        return OwnDecode::Decoded;  // recognised, but no memory: the image stays empty
    // The size check above used the file's row bytes, so the copies stay in range only while the
    // scan width equals them.
    const size_t scan = size_t(image.ScanWidth());
    const uint8_t* source = bitmap.data() + header.pixelOffset;
    uint8_t* target = image.BitsPointer();
    if (header.height < 0) {
        // Top-down file: its first row is the picture's top row, which sits
        // last in our bottom-up memory.
        for (int64_t i = 0; i < rows; ++i)
            std::memcpy(target + size_t(i) * scan, source + size_t(rows - i - 1) * scan, scan);
    } else {
        std::memcpy(target, source, scan * size_t(rows));
    }
    // Works on the copy, because the caller's data is read-only and premultiplying rewrites
    // pixels.
    const AlphaAnalysis analysis = AnalyzeAlpha(target, image.Width(), image.Height(), /*premultiply=*/true);
    image.SetAlpha(analysis.alpha);
    image.SetImageType(analysis.type);
    return OwnDecode::Decoded;
}

// Returns false so that a caller can record the reason and fail in one statement.
bool clsBMPParser::Refuse(const std::string& why) {
    reason_ = "bitmap: " + why;
    return false;
}

bool clsBMPParser::LoadStream(std::span<const uint8_t> inStream, HostImage& image, int64_t streamOffset,
                              int64_t streamLength) {
    reason_.clear();
    // The range is the caller's; keep every read inside the array whatever it says.
    if (streamOffset < 0 || streamLength <= 0 || streamOffset >= int64_t(inStream.size())) return false;
    // A length beyond the array is cut to what is left, not refused.
    const int64_t available = int64_t(inStream.size()) - streamOffset;
    const std::span<const uint8_t> bitmap =
        inStream.subspan(size_t(streamOffset), size_t(std::min(streamLength, available)));

    if (ReadLE(bitmap, 0, 2) != kSignatureBM) return pictureLoader_ && LoadWithPictureLoader(bitmap, image, 0);
    const HeaderFields header = ReadHeader(bitmap);
    switch (Decode32(bitmap, header, image)) {
        case OwnDecode::Decoded:
            // A recognised bitmap without memory still returns true; Refuse is called here just
            // for its text, and the missing bits tell the caller there is no picture.
            if (!image.BitsPointer()) {
                const int64_t rows = std::abs(int64_t{header.height});
                Refuse(ImageSizeAllowed(header.width, rows)
                           ? "no memory for a " + SizeText(header.width, rows) + " image"
                           : "image " + SizeOverLimitText(header.width, rows, ImageSizeLimitPixels()));
            }
            return true;
        case OwnDecode::Refused: return Refuse("width or height below 1");
        case OwnDecode::NotOurs: break;
    }
    // Checked before the loader's absence, so a damaged file reports its damage even where no
    // loader is set.
    if (const std::string why = WhyNotFitting(bitmap); !why.empty()) return Refuse(why);
    if (!pictureLoader_) return Refuse("only uncompressed 32-bit bitmaps are read without the platform's loader");
    return LoadWithPictureLoader(bitmap, image, header.bitCount);
}

// Both callers make sure a loader is set, since calling an empty std::function throws.
bool clsBMPParser::LoadWithPictureLoader(std::span<const uint8_t> data, HostImage& image, uint16_t bitCount) {
    const LoaderVerdict verdict = JudgeForPictureLoader(data);
    if (verdict.format.empty()) return false;  // no format of ours: the loader says which it is not
    // The refusal is tested first, so refused data never reaches the loader.
    if (verdict.refusal.empty() && pictureLoader_(data, image, bitCount)) return true;
    reason_ = verdict.format + ": " +
              (verdict.refusal.empty() ? std::string("the platform's picture loader cannot read it") : verdict.refusal);
    return false;
}

}  // namespace imaging
