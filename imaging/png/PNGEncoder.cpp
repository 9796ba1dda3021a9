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
using GpBitmap = Gdiplus::GpBitmap;

constexpr GpStatus kOk = Gdiplus::Ok;
constexpr Gdiplus::PixelFormat kPremultipliedArgb = 0x000E200B;  // 32 bpp, premultiplied

// The GDI+ routines the encoder uses, looked up in the session's copy.
struct EncoderApi {
    explicit EncoderApi(const GdiPlusSession& gdi)
        : complete(gdi.Find(createFromScan0, "GdipCreateBitmapFromScan0") &&
                   gdi.Find(createFromGdiDib, "GdipCreateBitmapFromGdiDib") &&
                   gdi.Find(encodersSize, "GdipGetImageEncodersSize") && gdi.Find(encoders, "GdipGetImageEncoders") &&
                   gdi.Find(saveToFile, "GdipSaveImageToFile") && gdi.Find(saveToStream, "GdipSaveImageToStream") &&
                   gdi.Find(dispose, "GdipDisposeImage")) {}
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromScan0) createFromScan0 = nullptr;
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromGdiDib) createFromGdiDib = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageEncodersSize) encodersSize = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageEncoders) encoders = nullptr;
    decltype(&Gdiplus::DllExports::GdipSaveImageToFile) saveToFile = nullptr;
    decltype(&Gdiplus::DllExports::GdipSaveImageToStream) saveToStream = nullptr;
    decltype(&Gdiplus::DllExports::GdipDisposeImage) dispose = nullptr;
    const bool complete;
};

// A GDI+ bitmap over pixels we hold, disposed with the object.
class GdiPlusBitmap {
public:
    GdiPlusBitmap(const EncoderApi& gdi, const HostImage& host) : gdi_(gdi) {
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
            gdi_.createFromScan0(width, height, INT(stride), kPremultipliedArgb, pixels_.data(), &bitmap_);
        } else {
            // A positive height tells GDI+ the rows are bottom-up; the fourth
            // byte of each pixel is not used.
            BITMAPINFO info{};
            info.bmiHeader = win::DibHeader(width, height, 32);
            gdi_.createFromGdiDib(&info, host.BitsPointer(), &bitmap_);
        }
    }
    ~GdiPlusBitmap() {
        if (bitmap_) gdi_.dispose(bitmap_);
    }
    GdiPlusBitmap(const GdiPlusBitmap&) = delete;
    GdiPlusBitmap& operator=(const GdiPlusBitmap&) = delete;

    GpImage* get() const { return bitmap_; }

private:
    const EncoderApi& gdi_;
    std::vector<uint8_t> pixels_;
    GpBitmap* bitmap_ = nullptr;
};

// The class identifier of the encoder for `mimeType`: the 1-based index of
// the first encoder whose MIME type matches without regard to case, or -1
// (classId unchanged). The records are the platform's own ImageCodecInfo.
int FindEncoderClsid(const EncoderApi& gdi, const wchar_t* mimeType, CLSID& classId) {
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

bool SaveToBytes(const EncoderApi& gdi, GpImage* bitmap, const CLSID& encoder, std::vector<uint8_t>& outStream) {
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
    const EncoderApi gdi(session);
    if (!session.Started() || !gdi.complete) return false;

    GdiPlusBitmap bitmap(gdi, host);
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
    return files::ReplaceFileSafely(filename,
                                    [&](HANDLE file) { return files::WriteAll(file, bytes.data(), bytes.size()); });
}

bool clsPNGParser::SaveTo(const std::wstring& Filename, std::vector<uint8_t>& outStream, const HostImage& cHost) {
    return SavePictureAsPNG(Filename, outStream, cHost);
}

}  // namespace imaging
