#pragma once
// The PNG parser: fills a host image from PNG data in a file (Windows) or in
// a range of a byte array.
//
// Answers: true when the PNG signature was found, whether or not the picture
// then decoded (and when GDI+ loaded a file). Whether a picture was decoded is
// told by the host alone: it then holds pixels and ImageType is
// ImageTypePNG. After a failed decoding it was cleared or never touched.
//
// Order of work: the platform attempt (GDI+ on Windows, when lent to the
// parser and switched on) gets the data first; otherwise the chunks are
// walked here (their CRCs checked), and the image data inflated: by zlib's
// uncompress, gathered, when zlib is switched on and the picture is not large;
// by our own inflate straight from the chunks when it is off, zlib refuses or
// the filtered data passes 64 MB, a band of rows at a time.
// The rows are unfiltered and converted as they come; the Adler-32 of the
// data is checked too. One parser object serves one load.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "HostImage.h"
#include "PngScanlineDecoder.h"

namespace imaging {

// Where the last load ended, for tests and tools that want to say why.
enum class PngOutcome {
    NotPng,               // no signature (or the file could not be read)
    LoadedByPlatform,     // GDI+ drew the picture
    Decoded,              // our own decoding filled the host
    BadHeader,            // IHDR field refused, or its CRC
    BadPalette,           // PLTE CRC or length
    BadImageDataCrc,      // IDAT CRC
    BadChunkLength,       // negative length or chunk past the end (also: no IEND)
    NoImageData,          // walk ended well without IDAT bytes
    TooLarge,             // picture beyond the size limits, or no memory for it
    CannotInflateToSize,  // the image data is far too short for the size IHDR declares
    DecompressionFailed,
    HostRefused,  // InitializeDIB failed (size the host cannot hold)
    StoreFailed,  // bad filter type in an interlaced image, or storing failed
};
const char* PngOutcomeName(PngOutcome outcome);

class clsPNGParser {
public:
    // Reads inStream[streamOffset, streamOffset + streamLength) in place. A
    // range outside inStream is not PNG (answer false, host untouched).
    bool LoadStream(std::span<const uint8_t> inStream, HostImage& image, int64_t streamOffset, int64_t streamLength);
    // The same for a whole file. The platform half reads the file:
    // windows/clsPNGParser_win.cpp (which also lends GDI+ the data) or
    // clsPNGParser_posix.cpp.
    bool LoadFile(const std::filesystem::path& filename, HostImage& image);
    // PNG export through the platform's encoder (GDI+, windows/PNGEncoder.h):
    // to Filename, or into outStream when Filename is empty. The host is only
    // read. Where there is no encoder (natively) the answer is false.
    bool SaveTo(const std::filesystem::path& Filename, std::vector<uint8_t>& outStream, const HostImage& cHost);

    // A decoder of the platform that gets PNG data before our own decoding
    // (GDI+ on Windows, lent by the image's loaders; natively there is none).
    // It only sees data whose headers PlatformMayTry accepted, and answers
    // whether it filled the host.
    using PlatformAttempt = std::function<bool(std::span<const uint8_t> data, HostImage& host)>;
    void SetPlatformAttempt(PlatformAttempt attempt) { platformAttempt_ = std::move(attempt); }

    // Decompressed image data larger than this is treated like memory that
    // cannot be had (the load ends with answer true and the host untouched).
    // The default allows every size a PNG header can describe here (2 GiB).
    void SetMaxDecodedBytes(int64_t bytes) { maxDecodedBytes_ = bytes; }

    PngOutcome LastOutcome() const { return outcome_; }
    // Why the last load left no picture although the data was PNG, as one
    // line for the user ("PNG: CRC mismatch in IDAT"); empty otherwise.
    const std::string& RefusalReason() const { return reason_; }
    const PngImageState& ImageState() const { return state_; }

private:
    static bool IsPNGSignature(std::span<const uint8_t> data);
    // Chunk walk from offset 8 and, if it ends well, the decoding.
    void WalkAndDecode(std::span<const uint8_t> data, HostImage& host);
    // Both answer what is wrong with the chunk, or nullptr.
    const char* ReadHeaderChunk(std::span<const uint8_t> typeAndData, uint32_t storedCrc);
    const char* ReadPaletteChunk(std::span<const uint8_t> typeAndData, uint32_t storedCrc);
    void ReadTransparencyChunk(std::span<const uint8_t> typeAndData, uint32_t storedCrc);
    void DecodeImageData(std::span<const std::span<const uint8_t>> idat, HostImage& host);
    // Makes the host for the picture and the rows that fill it; false (the
    // reason given) when the host cannot hold it.
    bool StartRows(HostImage& host, std::unique_ptr<RowStream>& rows);
    bool CrcMismatch(std::span<const uint8_t> typeAndData, uint32_t storedCrc) const;
    void Refuse(PngOutcome outcome, const std::string& why);
    // Whether the data may go to GDI+: every chunk length fits the data, IHDR
    // is sound and within the size limit, and the IDAT bytes can inflate to
    // what it declares. GDI+ would otherwise allocate whatever the file says.
    static bool PlatformMayTry(std::span<const uint8_t> data);

    PngImageState state_;
    int32_t expectedDataSize_ = 0;
    bool crcAvailable_ = false;
    int64_t maxDecodedBytes_ = INT32_MAX;
    PngOutcome outcome_ = PngOutcome::NotPng;
    std::string reason_;
    PlatformAttempt platformAttempt_;
};

}  // namespace imaging
