// PNG export: the pixels go to GDI+'s PNG encoder, found by its MIME type;
// this file deals with the bitmap handed to it and the target file or memory
// around it (GDI+'s loading and lifetime: GdiPlusSession).
#include "PNGEncoder.h"

#include <algorithm>
#include <cstring>

#include "GdiPlusSession.h"
#include "Graphics.h"
#include "LibrarySwitches.h"
#include "MemoryStream.h"
#include "SafeFileReplace.h"
#include "clsPNGParser.h"

namespace imaging {
namespace {

using GpStatus = Gdiplus::GpStatus;
using GpImage = Gdiplus::GpImage;

constexpr GpStatus kOk = Gdiplus::Ok;
constexpr Gdiplus::PixelFormat kPremultipliedArgb = 0x000E200B;  // 32 bpp, premultiplied

// A GDI+ bitmap of the host's picture; rows copied when GDI+ needs them
// another way round.
class HostBitmap {
public:
    HostBitmap(const GdiPlusSession& gdi, const HostImage& host) : bitmap_(gdi) {
        const GdiPlusRoutines& api = gdi.Api();
        const int32_t width = host.Width(), height = host.Height();
        const size_t stride = size_t(host.ScanWidth());
        if (host.Alpha()) {
            // GDI+ takes the first row in memory as the top row. Our copy
            // puts the rows top-down, which keeps the picture upright without
            // asking GDI+ to flip a bitmap that might share memory with the
            // host (the host is only read).
            pixels_.resize(stride * size_t(height));
            for (int32_t row = 0; row < height; ++row)
                std::memcpy(pixels_.data() + size_t(row) * stride,
                            host.BitsPointer() + size_t(height - 1 - row) * stride, stride);
            api.createFromScan0(width, height, INT(stride), kPremultipliedArgb, pixels_.data(), bitmap_.OutBitmap());
        } else {
            // A positive height tells GDI+ the rows are bottom-up; the fourth
            // byte of each pixel is not used.
            BITMAPINFO info{};
            info.bmiHeader = win::DibHeader(width, height, 32);
            api.createFromGdiDib(&info, host.BitsPointer(), bitmap_.OutBitmap());
        }
    }

    GpImage* get() const { return bitmap_.Get(); }

private:
    std::vector<uint8_t> pixels_;  // declared first: the bitmap goes before them
    GdiPlusImage bitmap_;
};

// The class identifier of the encoder for `mimeType`: the 1-based index of
// the first encoder whose MIME type matches without regard to case, or -1
// (classId unchanged). The records are the platform's own ImageCodecInfo.
int FindEncoderClsid(const GdiPlusRoutines& gdi, const wchar_t* mimeType, CLSID& classId) {
    UINT count = 0, bytes = 0;
    if (gdi.encodersSize(&count, &bytes) != kOk || bytes == 0) return -1;
    if (uint64_t(count) * sizeof(Gdiplus::ImageCodecInfo) > bytes) return -1;
    // Aligned storage: the buffer starts with the records, their strings follow.
    std::vector<Gdiplus::ImageCodecInfo> buffer(bytes / sizeof(Gdiplus::ImageCodecInfo) + 1);
    if (gdi.encoders(count, bytes, buffer.data()) != kOk) return -1;
    for (UINT i = 0; i < count; ++i) {
        const wchar_t* mime = buffer[i].MimeType;
        if (mime && lstrcmpiW(mime, mimeType) == 0) {
            classId = buffer[i].Clsid;
            return int(i) + 1;
        }
    }
    return -1;
}

bool SaveToBytes(const GdiPlusRoutines& gdi, GpImage* bitmap, const CLSID& encoder, std::vector<uint8_t>& outStream) {
    // GDI+ writes into a memory stream; only the stream's own length is PNG
    // data (the block behind it may be larger).
    const win::ComRef<IStream> stream = win::MemoryStreamOver({});
    if (!stream) return false;
    if (gdi.saveToStream(bitmap, stream.Get(), &encoder, nullptr) != kOk) return false;
    std::vector<uint8_t> bytes = win::MemoryStreamBytes(stream.Get());
    if (bytes.empty()) return false;
    outStream = std::move(bytes);
    return true;
}

}  // namespace

bool SavePictureAsPNG(const std::wstring& filename, std::vector<uint8_t>& outStream, const HostImage& host) {
    if (host.BitsPointer() == nullptr || host.Width() <= 0 || host.Height() <= 0) return false;
    if (!Switches().gdiplusEnabled) return false;
    const GdiPlusSession session;
    if (!session.Started()) return false;
    const GdiPlusRoutines& gdi = session.Api();

    HostBitmap bitmap(session, host);
    if (!bitmap.get()) return false;
    if (filename.empty()) outStream.clear();
    // Without a PNG encoder the identifier stays all zero and GDI+ refuses
    // the save.
    CLSID encoder{};
    FindEncoderClsid(gdi, L"image/png", encoder);
    if (filename.empty()) return SaveToBytes(gdi, bitmap.get(), encoder, outStream);
    // A file gets the encoded bytes through the same safe replacement as
    // every other file we write: flushed in a temporary file beside the
    // target, which only then takes the target's place.
    std::vector<uint8_t> bytes;
    if (!SaveToBytes(gdi, bitmap.get(), encoder, bytes)) return false;
    return win::ReplaceFileSafely(filename,
                                  [&](HANDLE file) { return win::WriteAll(file, bytes.data(), bytes.size()); });
}

bool clsPNGParser::SaveTo(const std::filesystem::path& Filename, std::vector<uint8_t>& outStream,
                          const HostImage& cHost) {
    return SavePictureAsPNG(Filename.native(), outStream, cHost);
}

}  // namespace imaging
