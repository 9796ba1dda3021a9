// Portable half of clsPNGParser: signature, chunk walk, decompression and the
// hand-over to the scanline decoder. The Windows half (files, GDI+) is in
// clsPNGParser_win.cpp.
#include "clsPNGParser.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "Checksums.h"
#include "ImageSizeLimit.h"
#include "Inflate.h"
#include "LibrarySwitches.h"

namespace imaging {
namespace {

uint32_t BigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool TypeIs(std::span<const uint8_t> typeAndData, const char (&type)[5]) {
    return std::memcmp(typeAndData.data(), type, 4) == 0;
}

bool CanInflateTo(uint64_t compressedBytes, uint64_t declaredBytes) {
    return declaredBytes <= (compressedBytes + kInflateSlackBytes) * kMaxInflateRatio;
}

// The IHDR fields into `s`; what is wrong with them, or nullptr.
const char* ReadHeaderFields(const uint8_t (&h)[13], PngImageState& s) {
    const int32_t width = int32_t(BigEndian32(h));
    const int32_t height = int32_t(BigEndian32(h + 4));
    const uint8_t bitDepth = h[8], colourType = h[9], compression = h[10], filter = h[11], interlace = h[12];
    if (width <= 0 || height <= 0) return "IHDR width or height out of range";
    if (compression != 0 || filter != 0) return "unknown compression or filter method in IHDR";
    if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
        return "bit depth in IHDR is not 1, 2, 4, 8 or 16";
    switch (PngColourType(colourType)) {
        case PngColourType::Grey:
        case PngColourType::Rgb:
        case PngColourType::Palette:
        case PngColourType::GreyAlpha:
        case PngColourType::RgbAlpha: break;
        default: return "unknown colour type in IHDR";
    }
    if (interlace > 1) return "unknown interlace method in IHDR";
    s.width = width;
    s.height = height;
    s.bitDepth = bitDepth;
    s.colourType = PngColourType(colourType);
    s.interlaceMethod = interlace;
    return nullptr;
}

}  // namespace

const char* PngOutcomeName(PngOutcome outcome) {
    switch (outcome) {
        case PngOutcome::NotPng: return "not PNG";
        case PngOutcome::LoadedByPlatform: return "loaded by GDI+";
        case PngOutcome::Decoded: return "decoded";
        case PngOutcome::BadHeader: return "bad IHDR";
        case PngOutcome::BadPalette: return "bad PLTE";
        case PngOutcome::BadImageDataCrc: return "IDAT CRC mismatch";
        case PngOutcome::BadChunkLength: return "bad chunk length or missing IEND";
        case PngOutcome::NoImageData: return "no image data";
        case PngOutcome::TooLarge: return "image data too large";
        case PngOutcome::CannotInflateToSize: return "image data too short for the declared size";
        case PngOutcome::DecompressionFailed: return "decompression failed";
        case PngOutcome::HostRefused: return "image size refused by the host";
        case PngOutcome::StoreFailed: return "unfiltering or storing failed";
    }
    return "?";
}

bool clsPNGParser::IsPNGSignature(std::span<const uint8_t> data) {
    static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= 8 && std::memcmp(data.data(), kSignature, 8) == 0;
}

bool clsPNGParser::LoadStream(std::span<const uint8_t> inStream, HostImage& image, int64_t streamOffset,
                              int64_t streamLength) {
    state_.transparentKey = -1;
    outcome_ = PngOutcome::NotPng;
    reason_.clear();
    if (streamOffset < 0 || streamLength < 0 || uint64_t(streamOffset) > inStream.size() ||
        uint64_t(streamLength) > inStream.size() - uint64_t(streamOffset))
        return false;
    const std::span<const uint8_t> data = inStream.subspan(size_t(streamOffset), size_t(streamLength));
    if (!IsPNGSignature(data)) return false;
    if (platformAttempt_ && PlatformMayTry(data) && platformAttempt_(data, image)) {
        outcome_ = PngOutcome::LoadedByPlatform;
        return true;
    }
    WalkAndDecode(data, image);
    return true;
}

bool clsPNGParser::CrcMismatch(std::span<const uint8_t> typeAndData, uint32_t storedCrc) const {
    // A stored CRC of 0 means "not checked".
    if (!crcAvailable_ || storedCrc == 0) return false;
    return Crc32(0, typeAndData) != storedCrc;
}

void clsPNGParser::Refuse(PngOutcome outcome, const std::string& why) {
    outcome_ = outcome;
    reason_ = "PNG: " + why;
}

void clsPNGParser::WalkAndDecode(std::span<const uint8_t> data, HostImage& host) {
    // Our own CRC: checked whether zlib is there or not, so that damaged
    // data is never decoded as if it were sound.
    crcAvailable_ = true;
    // The image data is read where it lies, chunk by chunk.
    std::vector<std::span<const uint8_t>> idat;
    bool headerSeen = false;
    size_t pos = 8;
    for (;;) {
        // Length, type and CRC need 12 bytes; a walk that runs out of data
        // before IEND ends here.
        if (data.size() - pos < 12) {
            Refuse(PngOutcome::BadChunkLength, "data ends before IEND");
            return;
        }
        const int32_t length = int32_t(BigEndian32(data.data() + pos));
        if (length < 0 || size_t(length) > data.size() - pos - 12) {
            Refuse(PngOutcome::BadChunkLength, "a chunk runs past the end of the data");
            return;
        }
        const std::span<const uint8_t> typeAndData = data.subspan(pos + 4, size_t(length) + 4);
        const uint32_t storedCrc = BigEndian32(data.data() + pos + 8 + size_t(length));

        if (TypeIs(typeAndData, "IEND")) break;
        if (length > 0) {
            if (TypeIs(typeAndData, "IHDR")) {
                // One header per picture: a second one could change the
                // size under data already judged by the first.
                if (headerSeen) {
                    Refuse(PngOutcome::BadHeader, "a second IHDR");
                    return;
                }
                headerSeen = true;
                if (const char* why = ReadHeaderChunk(typeAndData, storedCrc)) {
                    Refuse(PngOutcome::BadHeader, why);
                    return;
                }
            } else if (TypeIs(typeAndData, "PLTE")) {
                if (const char* why = ReadPaletteChunk(typeAndData, storedCrc)) {
                    Refuse(PngOutcome::BadPalette, why);
                    return;
                }
            } else if (TypeIs(typeAndData, "tRNS")) {
                ReadTransparencyChunk(typeAndData, storedCrc);
            } else if (TypeIs(typeAndData, "IDAT")) {
                if (CrcMismatch(typeAndData, storedCrc)) {
                    Refuse(PngOutcome::BadImageDataCrc, "CRC mismatch in IDAT");
                    return;
                }
                idat.push_back(typeAndData.subspan(4));
            }
            // Every other chunk, critical or not, has no effect.
        }
        pos += 12 + size_t(length);
    }
    if (idat.empty()) {
        Refuse(PngOutcome::NoImageData, "no image data (IDAT)");
        return;
    }
    DecodeImageData(idat, host);
}

const char* clsPNGParser::ReadHeaderChunk(std::span<const uint8_t> typeAndData, uint32_t storedCrc) {
    if (CrcMismatch(typeAndData, storedCrc)) return "CRC mismatch in IHDR";
    // A header shorter than 13 bytes is not refused for that; its missing
    // fields read as 0.
    uint8_t h[13] = {};
    std::memcpy(h, typeAndData.data() + 4, std::min<size_t>(13, typeAndData.size() - 4));
    if (const char* why = ReadHeaderFields(h, state_)) return why;
    expectedDataSize_ = ExpectedDataSize(state_);
    return expectedDataSize_ != 0 ? nullptr : "image data of the size in IHDR would exceed 2 GiB";
}

const char* clsPNGParser::ReadPaletteChunk(std::span<const uint8_t> typeAndData, uint32_t storedCrc) {
    // Grey images, and any palette before a header, ignore PLTE.
    if (state_.colourType == PngColourType::Grey || state_.colourType == PngColourType::GreyAlpha) return nullptr;
    if (CrcMismatch(typeAndData, storedCrc)) return "CRC mismatch in PLTE";
    const size_t length = typeAndData.size() - 4;
    if (length % 3 != 0) return "PLTE length is not a multiple of 3";
    state_.palette.assign(typeAndData.begin() + 4, typeAndData.end());
    return nullptr;
}

void clsPNGParser::ReadTransparencyChunk(std::span<const uint8_t> typeAndData, uint32_t storedCrc) {
    if (state_.colourType == PngColourType::GreyAlpha || state_.colourType == PngColourType::RgbAlpha) return;
    if (CrcMismatch(typeAndData, storedCrc)) return;  // the image loads without it
    const std::span<const uint8_t> bytes = typeAndData.subspan(4);
    state_.transparency.assign(bytes.begin(), bytes.end());
    switch (state_.colourType) {
        case PngColourType::Grey:
            if (bytes.size() >= 2) {
                const int d = state_.bitDepth;
                // Low byte of the 16-bit grey value; at 16 bits it only marks
                // that a key exists (pixels then compare tRNS byte 0).
                state_.transparentKey = d == 16 ? bytes[1] : (bytes[1] & ((1 << d) - 1));
            }
            break;
        case PngColourType::Rgb:
            if (bytes.size() >= 6) state_.transparentKey = bytes[5] + bytes[3] * 256 + bytes[1] * 65536;
            break;
        case PngColourType::Palette:
            if (state_.transparency.size() < 256) state_.transparency.resize(256, 255);
            state_.transparentKey = 0;
            break;
        default: break;
    }
}

bool clsPNGParser::PlatformMayTry(std::span<const uint8_t> data) {
    if (!IsPNGSignature(data)) return false;
    PngImageState header;
    bool headerRead = false;
    uint64_t idatBytes = 0;
    size_t pos = 8;
    while (pos < data.size()) {
        if (data.size() - pos < 12) return false;
        const int32_t length = int32_t(BigEndian32(data.data() + pos));
        if (length < 0 || size_t(length) > data.size() - pos - 12) return false;
        const std::span<const uint8_t> typeAndData = data.subspan(pos + 4, size_t(length) + 4);
        if (TypeIs(typeAndData, "IEND")) break;
        if (TypeIs(typeAndData, "IHDR") && length > 0) {
            if (headerRead) return false;  // a second IHDR
            uint8_t h[13] = {};
            std::memcpy(h, typeAndData.data() + 4, std::min<size_t>(13, size_t(length)));
            headerRead = ReadHeaderFields(h, header) == nullptr;
            if (!headerRead) return false;
        } else if (TypeIs(typeAndData, "IDAT")) {
            idatBytes += uint64_t(length);
        }
        pos += 12 + size_t(length);
    }
    if (!headerRead || !ImageSizeAllowed(header.width, header.height)) return false;
    const int32_t expected = ExpectedDataSize(header);
    return expected > 0 && CanInflateTo(idatBytes, uint64_t(expected));
}

namespace {

// New image data handed to the rows at a time: large enough that the
// window's history moves seldom, small enough to stay in the cache.
constexpr int64_t kBandBytes = 256 << 10;

// Within this many bytes of the picture's data a stream that ends early is
// padded with zeros; one that ends further from it is refused.
constexpr int64_t kShortDataAllowed = int64_t(kInflateSlackBytes * kMaxInflateRatio);

// zlib's one call holds the gathered stream and the whole filtered image
// beside the picture: two or three times its memory for a large one. Past
// this much filtered data our own inflate, which checks the same sums and
// hands the rows over in bands, decodes it instead.
constexpr int64_t kOneCallBytes = int64_t(64) << 20;

}  // namespace

bool clsPNGParser::StartRows(HostImage& host, std::unique_ptr<RowStream>& rows) {
    // The rows write every pixel (the seven passes together too, and rows
    // the data does not reach as zeros): nothing to clear first.
    if (!host.InitializeForOverwrite(state_.width, state_.height)) {
        host.DestroyDIB();
        Refuse(PngOutcome::HostRefused, "no memory for a " + SizeText(state_.width, state_.height) + " image");
        return false;
    }
    rows = std::make_unique<RowStream>(state_, host);
    return true;
}

void clsPNGParser::DecodeImageData(std::span<const std::span<const uint8_t>> idat, HostImage& host) {
    const int32_t expected = expectedDataSize_;
    uint64_t idatBytes = 0;
    for (const auto& piece : idat) idatBytes += piece.size();
    // Refused before anything is allocated: a picture beyond the library's
    // size limit, or one its compressed data cannot possibly fill (a header
    // of a few bytes may claim gigabytes).
    if (!ImageSizeAllowed(state_.width, state_.height)) {
        Refuse(PngOutcome::TooLarge, "image " + SizeOverLimitText(state_.width, state_.height, ImageSizeLimitPixels()));
        return;
    }
    if (expected > maxDecodedBytes_) {
        Refuse(PngOutcome::TooLarge, "image data of " + std::to_string(expected) + " bytes over the limit of " +
                                         std::to_string(maxDecodedBytes_));
        return;
    }
    if (!CanInflateTo(idatBytes, uint64_t(expected))) {
        Refuse(PngOutcome::CannotInflateToSize,
               "image data far too short for a " + SizeText(state_.width, state_.height) + " image");
        return;
    }
    BuildDefaultPalette(state_);
    const int64_t needed = RowStream::DataBytes(state_);
    const std::string tooShort = "image data ends too early for a " + SizeText(state_.width, state_.height) + " image";
    std::unique_ptr<RowStream> rows;
    // What is left of the rows once the data ends: a stream that stops
    // a little short reads as zeros to the end (as if the data were there).
    const auto finish = [&](const uint8_t* rest, int64_t n, int64_t used) {
        std::vector<uint8_t> tail(size_t(std::max<int64_t>(needed - used, n)), 0);
        if (n > 0) std::memcpy(tail.data(), rest, size_t(n));
        rows->Consume(tail.data(), int64_t(tail.size()));
    };

    bool decoded = false;
    if (Switches().zlibEnabled && idatBytes <= ULONG_MAX && expected <= kOneCallBytes) {
        // zlib's uncompress takes the stream in one piece and gives the
        // whole output at once.
        // Only what uncompress writes is read: the output is not cleared
        // (its untouched pages cost nothing, whatever size a header claims).
        std::vector<uint8_t> gathered;
        std::unique_ptr<uint8_t[]> output(new (std::nothrow) uint8_t[size_t(expected)]);
        try {
            if (!output) throw std::bad_alloc();
            gathered.reserve(size_t(idatBytes));
            for (const auto& piece : idat) gathered.insert(gathered.end(), piece.begin(), piece.end());
        } catch (const std::bad_alloc&) {
            Refuse(PngOutcome::TooLarge, "no memory for the image data");
            return;
        }
        uLongf n = uLongf(expected);
        if (uncompress(output.get(), &n, gathered.data(), uLong(gathered.size())) == Z_OK) {
            const int64_t produced = std::min<int64_t>(int64_t(n), expected);
            if (needed - produced > kShortDataAllowed) {
                Refuse(PngOutcome::CannotInflateToSize, tooShort);
                return;
            }
            if (!StartRows(host, rows)) return;
            const int64_t used = rows->Consume(output.get(), produced);
            if (!rows->Finished() && !rows->Failed()) finish(output.get() + used, produced - used, used);
            decoded = true;
        }
    }
    if (!decoded) {
        // Our own inflate straight from the chunks, a band of rows at a
        // time: neither the gathered stream nor the whole filtered image is
        // ever held.
        const int64_t band = std::max<int64_t>(kBandBytes, 2 * RowStream::LongestRow(state_));
        InflateStream stream(idat, expected, needed, band);
        int64_t used = 0;  // output the rows have taken
        InflateStream::Status status;
        do {
            status = stream.Decode(used);
            if (status == InflateStream::Status::Failed) break;
            const int64_t produced = stream.Produced();
            if (!rows && (produced - used >= RowStream::LongestRow(state_) || status == InflateStream::Status::Done)) {
                if (status == InflateStream::Status::Done && needed - produced > kShortDataAllowed) break;
                if (!StartRows(host, rows)) return;
            }
            if (!rows) continue;
            used += rows->Consume(stream.At(used), produced - used);
            // Data past the rows is still decoded and checked, not kept.
            if (rows->Finished() || rows->Failed()) used = produced;
        } while (status == InflateStream::Status::MoreOutput);
        if (status == InflateStream::Status::Failed) {
            if (rows) host.DestroyDIB();
            switch (stream.Why()) {
                case InflateStream::Failure::Checksum:
                    Refuse(PngOutcome::DecompressionFailed, "Adler-32 mismatch in the image data");
                    break;
                case InflateStream::Failure::CannotFill: Refuse(PngOutcome::CannotInflateToSize, tooShort); break;
                case InflateStream::Failure::Data:
                    Refuse(PngOutcome::DecompressionFailed, "the image data does not decompress");
                    break;
            }
            return;
        }
        if (!rows || needed - stream.Produced() > kShortDataAllowed) {
            if (rows) host.DestroyDIB();
            Refuse(PngOutcome::CannotInflateToSize, tooShort);
            return;
        }
        if (!rows->Finished() && !rows->Failed()) finish(stream.At(used), stream.Produced() - used, used);
    }
    if (rows->Failed() || !rows->Finished()) {
        host.DestroyDIB();
        Refuse(PngOutcome::StoreFailed, "unknown filter type in the image data");
        return;
    }
    const bool alpha = state_.colourType == PngColourType::Rgb || state_.colourType == PngColourType::GreyAlpha ||
                       state_.colourType == PngColourType::RgbAlpha || state_.transparentKey != -1 ||
                       !state_.transparency.empty();
    if (alpha) host.SetAlpha(true);
    host.SetImageType(ImageTypePNG);
    outcome_ = PngOutcome::Decoded;
}

}  // namespace imaging
