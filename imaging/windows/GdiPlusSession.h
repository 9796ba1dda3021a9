#pragma once
// GDI+ for the library's Windows half (the PNG decoding attempt and the PNG
// encoder): loaded from the system folder only, at run time (a program that
// never touches PNG never loads it), and started for the length of one load
// or save. The flat API's routines are looked up by name, once, into one
// table that both users share.
#include <windows.h>
#include <objidl.h>
// GDI+ flat API types from the platform headers; the functions themselves
// are looked up at run time.
#include <gdiplus.h>

#include "Handles.h"

namespace imaging {

// Every GDI+ routine the library calls.
struct GdiPlusRoutines {
    decltype(&Gdiplus::DllExports::GdipLoadImageFromStream) loadFromStream = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageBounds) getBounds = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImagePixelFormat) getPixelFormat = nullptr;
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromScan0) createFromScan0 = nullptr;
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromGdiDib) createFromGdiDib = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageGraphicsContext) graphicsOf = nullptr;
    decltype(&Gdiplus::DllExports::GdipDrawImageRectRectI) drawRectRect = nullptr;
    decltype(&Gdiplus::DllExports::GdipDeleteGraphics) deleteGraphics = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageEncodersSize) encodersSize = nullptr;
    decltype(&Gdiplus::DllExports::GdipGetImageEncoders) encoders = nullptr;
    decltype(&Gdiplus::DllExports::GdipSaveImageToStream) saveToStream = nullptr;
    decltype(&Gdiplus::DllExports::GdipDisposeImage) dispose = nullptr;
};

class GdiPlusSession {
public:
    // Loads gdiplus.dll, finds every routine and starts it; Started() tells
    // whether all of that worked.
    GdiPlusSession();
    ~GdiPlusSession();
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;

    bool Started() const { return token_ != 0; }
    // The routines; all of them set once Started().
    const GdiPlusRoutines& Api() const { return api_; }

private:
    template <typename F>
    bool Find(F& routine, const char* name) const {
        routine = win::RoutineOf<F>(library_.Get(), name);
        return routine != nullptr;
    }

    win::Module library_;
    GdiPlusRoutines api_;
    ULONG_PTR token_ = 0;
    decltype(&Gdiplus::GdiplusShutdown) shutdown_ = nullptr;
};

// Owns a GDI+ image (a loaded picture or a bitmap made by us) and disposes
// of it with the session's routine.
class GdiPlusImage {
public:
    explicit GdiPlusImage(const GdiPlusSession& session) : api_(session.Api()) {}
    ~GdiPlusImage() {
        if (image_) api_.dispose(image_);
    }
    GdiPlusImage(const GdiPlusImage&) = delete;
    GdiPlusImage& operator=(const GdiPlusImage&) = delete;

    Gdiplus::GpImage** Out() { return &image_; }
    // For the routines that make bitmaps (a bitmap is an image).
    Gdiplus::GpBitmap** OutBitmap() { return reinterpret_cast<Gdiplus::GpBitmap**>(&image_); }
    Gdiplus::GpImage* Get() const { return image_; }

private:
    const GdiPlusRoutines& api_;
    Gdiplus::GpImage* image_ = nullptr;
};

}  // namespace imaging
