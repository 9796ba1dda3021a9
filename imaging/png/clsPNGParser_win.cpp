// Windows half of clsPNGParser: loading from a file, and the platform attempt
// through GDI+ (loaded at run time from the system folder only).
#include <windows.h>
#include <objidl.h>
// GDI+ flat API types from the platform headers; the functions themselves
// are looked up at run time.
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "ImageSizeLimit.h"
#include "LibrarySwitches.h"
#include "clsPNGParser.h"

namespace imaging {
namespace {

namespace gp = Gdiplus;

// Owns a module handle.
class Library {
public:
    explicit Library(const wchar_t* name) : module_(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
    ~Library() {
        if (module_) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    template <typename F>
    F Routine(const char* name) const {
        return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }
    bool Loaded() const { return module_ != nullptr; }

private:
    HMODULE module_;
};

// Owns an open file.
class FileHandle {
public:
    explicit FileHandle(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr)) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool IsOpen() const { return h_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (IsOpen()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }
    int64_t Size() const {
        LARGE_INTEGER size;
        return GetFileSizeEx(h_, &size) ? int64_t(size.QuadPart) : -1;
    }
    bool Rewind() {
        LARGE_INTEGER start{};
        return SetFilePointerEx(h_, start, nullptr, FILE_BEGIN) != 0;
    }
    bool Read(uint8_t* into, size_t count) {
        while (count > 0) {
            const DWORD chunk = DWORD(std::min<size_t>(count, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(h_, into, chunk, &got, nullptr) || got == 0) return false;
            into += got;
            count -= got;
        }
        return true;
    }

private:
    HANDLE h_;
};

// Releases a COM interface.
template <typename T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease() {
        if (p) p->Release();
    }
};

// An OLE memory stream over a movable global block holding a copy of the
// bytes (the stream owns the block).
IStream* StreamFromBytes(std::span<const uint8_t> bytes) {
    IStream* stream = nullptr;
    if (bytes.empty()) return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ? stream : nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return nullptr;
    }
    return stream;
}

// The GDI+ routines the platform attempt uses, looked up in one loaded copy.
struct GdiPlusApi {
    explicit GdiPlusApi(const Library& lib)
        : startup(lib.Routine<decltype(&gp::GdiplusStartup)>("GdiplusStartup")),
          shutdown(lib.Routine<decltype(&gp::GdiplusShutdown)>("GdiplusShutdown")),
          loadFromFile(lib.Routine<decltype(&gp::DllExports::GdipLoadImageFromFile)>("GdipLoadImageFromFile")),
          loadFromStream(lib.Routine<decltype(&gp::DllExports::GdipLoadImageFromStream)>("GdipLoadImageFromStream")),
          getBounds(lib.Routine<decltype(&gp::DllExports::GdipGetImageBounds)>("GdipGetImageBounds")),
          getPixelFormat(lib.Routine<decltype(&gp::DllExports::GdipGetImagePixelFormat)>("GdipGetImagePixelFormat")),
          createBitmap(lib.Routine<decltype(&gp::DllExports::GdipCreateBitmapFromScan0)>("GdipCreateBitmapFromScan0")),
          graphicsOf(
              lib.Routine<decltype(&gp::DllExports::GdipGetImageGraphicsContext)>("GdipGetImageGraphicsContext")),
          drawRectRect(lib.Routine<decltype(&gp::DllExports::GdipDrawImageRectRectI)>("GdipDrawImageRectRectI")),
          deleteGraphics(lib.Routine<decltype(&gp::DllExports::GdipDeleteGraphics)>("GdipDeleteGraphics")),
          dispose(lib.Routine<decltype(&gp::DllExports::GdipDisposeImage)>("GdipDisposeImage")) {}
    bool Complete() const {
        return startup && shutdown && loadFromFile && loadFromStream && getBounds && getPixelFormat && createBitmap &&
               graphicsOf && drawRectRect && deleteGraphics && dispose;
    }
    decltype(&gp::GdiplusStartup) startup;
    decltype(&gp::GdiplusShutdown) shutdown;
    decltype(&gp::DllExports::GdipLoadImageFromFile) loadFromFile;
    decltype(&gp::DllExports::GdipLoadImageFromStream) loadFromStream;
    decltype(&gp::DllExports::GdipGetImageBounds) getBounds;
    decltype(&gp::DllExports::GdipGetImagePixelFormat) getPixelFormat;
    decltype(&gp::DllExports::GdipCreateBitmapFromScan0) createBitmap;
    decltype(&gp::DllExports::GdipGetImageGraphicsContext) graphicsOf;
    decltype(&gp::DllExports::GdipDrawImageRectRectI) drawRectRect;
    decltype(&gp::DllExports::GdipDeleteGraphics) deleteGraphics;
    decltype(&gp::DllExports::GdipDisposeImage) dispose;
};

// GdiplusStartup / GdiplusShutdown around one attempt.
class GdiPlusSession {
public:
    explicit GdiPlusSession(const GdiPlusApi& api) : api_(api) {
        gp::GdiplusStartupInput input;  // version 1, no callback, background thread on
        if (api_.startup(&token_, &input, nullptr) != gp::Ok) token_ = 0;
    }
    ~GdiPlusSession() {
        if (token_) api_.shutdown(token_);
    }
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;
    bool Started() const { return token_ != 0; }

private:
    const GdiPlusApi& api_;
    ULONG_PTR token_ = 0;
};

// Disposes a GDI+ image (pictures and bitmaps alike).
class GdiPlusImage {
public:
    explicit GdiPlusImage(const GdiPlusApi& api) : api_(api) {}
    ~GdiPlusImage() {
        if (image_) api_.dispose(image_);
    }
    GdiPlusImage(const GdiPlusImage&) = delete;
    GdiPlusImage& operator=(const GdiPlusImage&) = delete;
    gp::GpImage** Out() { return &image_; }
    gp::GpImage* Get() const { return image_; }

private:
    const GdiPlusApi& api_;
    gp::GpImage* image_ = nullptr;
};

constexpr gp::PixelFormat kFormat32bppARGB = 0x0026200A;
constexpr gp::PixelFormat kFormat32bppPARGB = 0x000E200B;

}  // namespace

bool clsPNGParser::LoadWithGdiPlus(const std::wstring* filename, std::span<const uint8_t> bytes, HostImage& host) {
    if (!Switches().gdiplusEnabled) return false;
    const Library library(L"gdiplus.dll");
    const GdiPlusApi api(library);
    if (!library.Loaded() || !api.Complete()) return false;
    const GdiPlusSession session(api);
    if (!session.Started()) return false;

    GdiPlusImage picture(api);
    ComRelease<IStream> stream;
    if (filename) {
        if (api.loadFromFile(filename->c_str(), picture.Out()) != gp::Ok) return false;
    } else {
        stream.p = StreamFromBytes(bytes);
        if (!stream.p || api.loadFromStream(stream.p, picture.Out()) != gp::Ok) return false;
    }
    if (!picture.Get()) return false;

    gp::RectF bounds;
    gp::Unit unit = gp::UnitPixel;
    if (api.getBounds(picture.Get(), &bounds, &unit) != gp::Ok) {
        host.DestroyDIB();
        return false;
    }
    const double w = std::nearbyint(bounds.Width), h = std::nearbyint(bounds.Height);
    if (!(w >= 1 && h >= 1 && w <= INT32_MAX && h <= INT32_MAX) || !host.InitializeDIB(int32_t(w), int32_t(h))) {
        host.DestroyDIB();
        return false;
    }
    const int32_t width = host.Width(), height = host.Height();
    // GDI+ draws into a premultiplied 32-bit bitmap laid over the host's own
    // pixel memory; the negative stride turns its top-down rows into our
    // bottom-up ones. This works for any host, DIB section or not.
    const int32_t stride = width * 4;
    GdiPlusImage target(api);
    gp::GpGraphics* graphics = nullptr;
    if (api.createBitmap(width, height, -stride, kFormat32bppPARGB,
                         host.BitsPointer() + size_t(height - 1) * size_t(stride),
                         reinterpret_cast<gp::GpBitmap**>(target.Out())) != gp::Ok ||
        api.graphicsOf(target.Get(), &graphics) != gp::Ok) {
        host.DestroyDIB();
        return false;
    }
    api.drawRectRect(graphics, picture.Get(), 0, 0, width, height, int32_t(bounds.X), int32_t(bounds.Y), width, height,
                     gp::UnitPixel, nullptr, nullptr, nullptr);
    api.deleteGraphics(graphics);

    gp::PixelFormat format = 0;
    api.getPixelFormat(picture.Get(), &format);
    host.SetAlpha(format == kFormat32bppARGB || format == kFormat32bppPARGB);
    host.SetImageType(ImageTypePNG);
    return true;
}

bool clsPNGParser::LoadFile(const std::wstring& filename, HostImage& image) {
    state_.transparentKey = -1;
    outcome_ = PngOutcome::NotPng;
    FileHandle file(filename);
    if (!file.IsOpen()) return false;
    const int64_t size = file.Size();
    if (size < 0) return false;
    // Files under 56 bytes are not tested for the signature (and cannot hold
    // a picture our own decoder would finish); only GDI+ may take them.
    bool answer = false;
    if (size >= 56) {
        uint8_t head[8];
        if (!file.Read(head, 8) || !IsPNGSignature(head)) return false;
        answer = true;
    }
    // The whole file is read first: its headers are checked before GDI+ may
    // see it, and the chunk walk needs it anyway.
    std::vector<uint8_t> bytes;
    if (uint64_t(size) > SIZE_MAX) return answer;
    try {
        bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        outcome_ = PngOutcome::TooLarge;
        return answer;
    }
    if (!file.Rewind() || !file.Read(bytes.data(), bytes.size())) {
        outcome_ = PngOutcome::BadChunkLength;  // the walk ran out of data
        return answer;
    }
    file.Close();
    // A file under 56 bytes may be any format GDI+ reads.
    const bool platformMayTry = IsPNGSignature(bytes) ? PlatformMayTry(bytes) : DeclaredSizeAllowed(bytes);
    if (platformMayTry && LoadWithGdiPlus(&filename, {}, image)) {
        outcome_ = PngOutcome::LoadedByPlatform;
        return true;
    }
    if (!answer) return false;
    WalkAndDecode(bytes, image);
    return true;
}

}  // namespace imaging
