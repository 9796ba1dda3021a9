// Fuzz target for the icon and cursor parser: any bytes as an icon file,
// asked for at the default size and at 16 pixels.
//
// Checks beyond the sanitizers: the caller's bytes are never written, a
// refused file leaves the image as it was, and a picture with Alpha true has
// premultiplied colours.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "LibrarySwitches.h"
#include "MemoryImage.h"
#include "clsICOparser.h"

namespace {

void LoadAt(const std::vector<uint8_t>& bytes, int32_t size) {
    imaging::MemoryImage image;
    if (!image.InitializeDIB(2, 3)) std::abort();
    imaging::clsICOparser parser;
    parser.SetMaxPNGDecodedBytes(int64_t{1} << 24);  // PNG entries up to 16 MiB: quick runs
    const bool taken = parser.LoadStream(bytes, size, size, image, 0, int64_t(bytes.size()));
    if (!taken) {
        if (image.Width() != 2 || image.Height() != 3) std::abort();
        return;
    }
    const uint8_t* p = image.BitsPointer();
    if (p == nullptr || !image.Alpha()) return;
    const size_t pixels = size_t(image.Width()) * size_t(image.Height());
    for (size_t i = 0; i < pixels; ++i, p += 4)
        if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A small size limit keeps every input quick: 16 MiB of pixels (2048 x 2048).
    imaging::Switches().maxImageBytes = uint64_t{16} << 20;
    const std::vector<uint8_t> bytes(data, data + size);
    LoadAt(bytes, 0);
    LoadAt(bytes, 16);
    if (size != 0 && std::memcmp(bytes.data(), data, size) != 0) std::abort();
    return 0;
}
