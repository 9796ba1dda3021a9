// Fuzz target for the PNG loader in stream mode (GDI+ off), through zlib and
// through our own inflate.
//
// Checks beyond the sanitizers: a decoded host has the header's size and
// ImageType PNG; a failed one holds no pixels; where both decompressors
// decode, the two paths give the same pixels (the CRCs and the Adler-32 are
// ours on both).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "clsPNGParser.h"

namespace {

// Keeps single inputs fast: pictures whose decompressed data would pass
// this are refused like an allocation that cannot be had.
constexpr int64_t kMaxDecodedBytes = int64_t(16) << 20;

struct Result {
    bool answer;
    imaging::MemoryImage image;
};

void Load(std::span<const uint8_t> bytes, bool zlib, Result& r) {
    imaging::Switches().gdiplusEnabled = false;
    imaging::Switches().zlibEnabled = zlib;
    imaging::clsPNGParser parser;
    parser.SetMaxDecodedBytes(kMaxDecodedBytes);
    r.answer = parser.LoadStream(bytes, r.image, 0, int64_t(bytes.size()));
    if (r.image.BitsPointer()) {
        if (r.image.ImageType() != imaging::ImageTypePNG) std::abort();
        if (r.image.Width() != parser.ImageState().width || r.image.Height() != parser.ImageState().height)
            std::abort();
    } else if (r.image.ImageType() != imaging::ImageTypeNone) {
        std::abort();
    }
    if (r.image.BitsPointer() && !r.answer) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small size limit keeps every input quick: 16 MiB of pixels (2048 x 2048).
    imaging::Switches().maxImageBytes = uint64_t{16} << 20;
    const std::span<const uint8_t> bytes(data, size);
    Result own, zlib;
    Load(bytes, false, own);
    Load(bytes, true, zlib);
    if (own.answer != zlib.answer) std::abort();
    // The decompressors differ on a few streams on purpose (see the inflate
    // target); where both decode they must agree pixel for pixel.
    if (own.image.BitsPointer() && zlib.image.BitsPointer()) {
        if (own.image.Width() != zlib.image.Width() || own.image.Height() != zlib.image.Height() ||
            own.image.Alpha() != zlib.image.Alpha() ||
            std::memcmp(own.image.BitsPointer(), zlib.image.BitsPointer(),
                        size_t(own.image.Width()) * size_t(own.image.Height()) * 4) != 0)
            std::abort();
    }
    return 0;
}
