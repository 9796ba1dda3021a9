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

// Deflate turns one input byte into at most 1032 output bytes (a 258-byte
// match coded in two bits). The slack covers the few bytes a decoder may read
// past the end of a stream that was cut off.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlackBytes = 16;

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

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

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
    // A stored CRC of 0 means "not checked", also when zlib is off (then
    // every stored value reads as 0).
    if (!crcAvailable_ || storedCrc == 0) return false;
    const uLong crc = crc32(0L, typeAndData.data(), uInt(typeAndData.size()));
    return uint32_t(crc) != storedCrc;
}

void clsPNGParser::Refuse(PngOutcome outcome, const std::string& why) {
    outcome_ = outcome;
    reason_ = "PNG: " + why;
}

void clsPNGParser::WalkAndDecode(std::span<const uint8_t> data, HostImage& host) {
    crcAvailable_ = Switches().zlibEnabled;
    std::vector<uint8_t> idat;
    try {
        idat.reserve(data.size() / 2);
    } catch (const std::bad_alloc&) {
        Refuse(PngOutcome::TooLarge, "no memory for the image data");
        return;
    }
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
        const uint32_t storedCrc = crcAvailable_ ? BigEndian32(data.data() + pos + 8 + size_t(length)) : 0;

        if (TypeIs(typeAndData, "IEND")) break;
        if (length > 0) {
            if (TypeIs(typeAndData, "IHDR")) {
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
                // Grow only when the chunk does not fit: to what is gathered,
                // plus this chunk, plus a quarter of the data length.
                if (idat.capacity() < idat.size() + size_t(length)) {
                    try {
                        idat.reserve(idat.size() + size_t(length) + data.size() / 4 + 1);
                    } catch (const std::bad_alloc&) {
                        Refuse(PngOutcome::TooLarge, "no memory for the image data");
                        return;
                    }
                }
                idat.insert(idat.end(), typeAndData.begin() + 4, typeAndData.end());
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
    expectedDataSize_ = png::ExpectedDataSize(state_);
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
    const int32_t expected = png::ExpectedDataSize(header);
    return expected > 0 && CanInflateTo(idatBytes, uint64_t(expected));
}

void clsPNGParser::DecodeImageData(std::span<const uint8_t> idat, HostImage& host) {
    const int32_t expected = expectedDataSize_;
    // Refused before anything is allocated: a picture beyond the library's
    // size limit, or one its compressed data cannot possibly fill (a header
    // of a few bytes may claim gigabytes). A cut-off stream that could have
    // filled the picture still decodes what it holds.
    if (!ImageSizeAllowed(state_.width, state_.height)) {
        Refuse(PngOutcome::TooLarge, "image " + SizeOverLimitText(state_.width, state_.height, ImageSizeLimitPixels()));
        return;
    }
    if (expected > maxDecodedBytes_) {
        Refuse(PngOutcome::TooLarge, "image data of " + std::to_string(expected) + " bytes over the limit of " +
                                         std::to_string(maxDecodedBytes_));
        return;
    }
    if (!CanInflateTo(idat.size(), uint64_t(expected))) {
        Refuse(PngOutcome::CannotInflateToSize,
               "image data far too short for a " + SizeText(state_.width, state_.height) + " image");
        return;
    }
    // Rows the stream does not reach must read as zero. Small buffers are
    // cleared only behind what the decompressor wrote; large ones come
    // zeroed from calloc, whose fresh pages cost nothing until written (a
    // header may claim 2 GB for a stream of a few bytes).
    constexpr int32_t kLazyZeroBytes = 32 << 20;
    const bool zeroed = expected >= kLazyZeroBytes;
    std::unique_ptr<uint8_t, FreeDeleter> buffer(
        static_cast<uint8_t*>(zeroed ? std::calloc(size_t(expected), 1) : std::malloc(size_t(expected) + 1)));
    if (!buffer) {
        Refuse(PngOutcome::TooLarge, "no memory for the image data");
        return;
    }
    const std::span<uint8_t> output(buffer.get(), size_t(expected));
    bool inflated = false;
    size_t produced = 0;
    size_t written = 0;  // bytes that may differ from zero
    if (Switches().zlibEnabled && idat.size() <= ULONG_MAX) {
        uLongf n = uLongf(expected);
        inflated = uncompress(output.data(), &n, idat.data(), uLong(idat.size())) == Z_OK;
        produced = written = std::min<size_t>(n, output.size());
    }
    if (!inflated) {
        const InflateResult r = Inflate(output, idat);
        inflated = r.ok;
        produced = size_t(r.produced);
        written = std::min(output.size(), std::max(written, produced + size_t(kInflateOvershoot)));
    }
    if (!inflated) {
        Refuse(PngOutcome::DecompressionFailed, "the image data does not decompress");
        return;
    }
    const size_t clearTo = zeroed ? written : output.size();
    if (clearTo > produced) std::memset(output.data() + produced, 0, clearTo - produced);
    png::BuildDefaultPalette(state_);
    if (!host.InitializeDIB(state_.width, state_.height)) {
        host.DestroyDIB();
        Refuse(PngOutcome::HostRefused, "no memory for a " + SizeText(state_.width, state_.height) + " image");
        return;
    }
    const bool stored = state_.interlaceMethod == 1 ? png::DecodeInterlaced(state_, output, host)
                                                    : png::DecodeNonInterlaced(state_, output, host);
    if (!stored) {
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
