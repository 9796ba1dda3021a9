// The central loader of cls32bppDIB: the data is offered to the format
// parsers in a fixed order -- PNG, GIF, icon and cursor, bitmap -- and the
// first one that recognises it fills the image. Each parser has exactly one
// Offer* function below; a parser whose header is not in the tree is
// skipped, so the list stays valid while the parsers are being added.
#include <algorithm>
#include <limits>

#include "GdiHandles.h"
#include "OfferToParsers.h"
#include "clsBMPParser.h"
#include "cls32bppDIB.h"

#if __has_include("png/clsPNGParser.h")
#include "png/clsPNGParser.h"
#define IMAGING_HAVE_PNG_PARSER 1
#endif
#if __has_include("clsGIFparser.h")
#include "clsGIFparser.h"
#define IMAGING_HAVE_GIF_PARSER 1
#endif
#if __has_include("clsICOparser.h")
#include "clsICOparser.h"
#define IMAGING_HAVE_ICO_PARSER 1
#endif

namespace imaging {

namespace {

// --- One function per parser, in the order the dispatcher tries them ---

bool OfferFileToPNG([[maybe_unused]] const std::wstring& filename, [[maybe_unused]] HostImage& image) {
#ifdef IMAGING_HAVE_PNG_PARSER
    return clsPNGParser().LoadFile(filename, image);
#else
    return false;
#endif
}

bool OfferToPNG([[maybe_unused]] std::span<const uint8_t> data, [[maybe_unused]] HostImage& image,
                [[maybe_unused]] int64_t offset, [[maybe_unused]] int64_t length) {
#ifdef IMAGING_HAVE_PNG_PARSER
    return clsPNGParser().LoadStream(data, image, offset, length);
#else
    return false;
#endif
}

bool OfferToGIF([[maybe_unused]] std::span<const uint8_t> data, [[maybe_unused]] HostImage& image,
                [[maybe_unused]] int64_t offset, [[maybe_unused]] int64_t length) {
#ifdef IMAGING_HAVE_GIF_PARSER
    return clsGIFparser().LoadStream(data, image, offset, length);
#else
    return false;
#endif
}

bool OfferToICO([[maybe_unused]] std::span<const uint8_t> data, [[maybe_unused]] int32_t iconCx,
                [[maybe_unused]] int32_t iconCy, [[maybe_unused]] HostImage& image, [[maybe_unused]] int64_t offset,
                [[maybe_unused]] int64_t length) {
#ifdef IMAGING_HAVE_ICO_PARSER
    return clsICOparser().LoadStream(data, iconCx, iconCy, image, offset, length);
#else
    return false;
#endif
}

bool OfferToBMP(std::span<const uint8_t> data, HostImage& image, int64_t offset, int64_t length) {
    return clsBMPParser().LoadStream(data, image, offset, length);
}

// The whole file, or nothing when it cannot be read completely.
std::vector<uint8_t> ReadWholeFile(HANDLE file) {
    std::vector<uint8_t> bytes;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > std::numeric_limits<int32_t>::max())
        return bytes;
    bytes.resize(size_t(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        if (!ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0) {
            bytes.clear();
            break;
        }
        done += got;
    }
    return bytes;
}

OwnedHandle OpenForReading(const std::wstring& filename) {
    return OwnedHandle(CreateFileW(filename.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace

bool OfferPictureToIconParser([[maybe_unused]] IPicture* picture, [[maybe_unused]] cls32bppDIB& image) {
#ifdef IMAGING_HAVE_ICO_PARSER
    return clsICOparser().ConvertstdPicTo32bpp(picture, image);
#else
    return false;
#endif
}

bool cls32bppDIB::LoadPicture_Dispatch(const std::wstring& filename, std::span<const uint8_t> inStream, int32_t iconCx,
                                       int32_t iconCy, int64_t streamOffset, int64_t streamLength, bool saveFormat) {
    DestroyDIB();
    OwnedHandle file;
    if (!filename.empty()) {
        file = OpenForReading(filename);
        if (!file.valid()) return false;
    }
    if (iconCx < 0) iconCx = 0;
    if (iconCy < 0) iconCy = 0;

    std::vector<uint8_t> fileBytes;  // owns the data when it came from a file
    bool taken =
        file.valid() ? OfferFileToPNG(filename, *this) : OfferToPNG(inStream, *this, streamOffset, streamLength);
    if (!taken && file.valid()) {
        fileBytes = ReadWholeFile(file.get());
        inStream = fileBytes;
        streamOffset = 0;
        streamLength = int64_t(fileBytes.size());
    }
    file.Close();
    if (!taken) taken = OfferToGIF(inStream, *this, streamOffset, streamLength);
    if (!taken) taken = OfferToICO(inStream, iconCx, iconCy, *this, streamOffset, streamLength);
    if (!taken) OfferToBMP(inStream, *this, streamOffset, streamLength);

    if (!dib_) return false;
    if (saveFormat) {
        // The PNG parser reads a file itself; keep that file's bytes too.
        if (inStream.empty() && !filename.empty()) {
            OwnedHandle again = OpenForReading(filename);
            if (again.valid()) StoreSourceBytes(ReadWholeFile(again.get()));
        } else {
            StoreSourceBytes(inStream);
        }
    }
    return true;
}

}  // namespace imaging
