// Windows half of clsPNGParser: loading from a file, and the platform attempt
// through GDI+ (loaded at run time from the system folder only) that the
// image's loaders lend the parser.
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
#include "PlatformDecoders.h"
#include "clsPNGParser.h"
#include "mdlParsers_win.h"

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

// GDI+ draws the picture into the host; by file name when there is one.
bool LoadWithGdiPlus(const std::wstring* filename, std::span<const uint8_t> bytes, HostImage& host) {
    if (!Switches().gdiplusEnabled) return false;
    const Library library(L"gdiplus.dll");
    const GdiPlusApi api(library);
    if (!library.Loaded() || !api.Complete()) return false;
    const GdiPlusSession session(api);
    if (!session.Started()) return false;

    GdiPlusImage picture(api);
    ComRef<IStream> stream;
    if (filename) {
        if (api.loadFromFile(filename->c_str(), picture.Out()) != gp::Ok) return false;
    } else {
        stream = StreamFromBytes(bytes);
        if (!stream || api.loadFromStream(stream.get(), picture.Out()) != gp::Ok) return false;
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

}  // namespace

void LendPlatformDecoders(clsPNGParser& parser, std::wstring filename) {
    parser.SetPlatformAttempt([filename = std::move(filename)](std::span<const uint8_t> data, HostImage& host) {
        return LoadWithGdiPlus(filename.empty() ? nullptr : &filename, data, host);
    });
}

void LendPlatformDecoders(clsICOparser& parser) {
    parser.SetPlatformPngAttempt(
        [](std::span<const uint8_t> data, HostImage& host) { return LoadWithGdiPlus(nullptr, data, host); });
}

bool clsPNGParser::LoadFile(const std::wstring& filename, HostImage& image) {
    state_.transparentKey = -1;
    outcome_ = PngOutcome::NotPng;
    reason_.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(filename, bytes)) return false;
    // Files under 56 bytes are not tested for the signature (and cannot hold
    // a picture our own decoder would finish); only GDI+ may take them, as
    // any format it reads.
    if (bytes.size() < 56) {
        const bool platformMayTry = IsPNGSignature(bytes) ? PlatformMayTry(bytes) : DeclaredSizeAllowed(bytes);
        if (!platformMayTry || !LoadWithGdiPlus(&filename, {}, image)) return false;
        outcome_ = PngOutcome::LoadedByPlatform;
        return true;
    }
    LendPlatformDecoders(*this, filename);
    return LoadStream(bytes, image, 0, int64_t(bytes.size()));
}

}  // namespace imaging
