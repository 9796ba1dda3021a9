/*
 * Runs GDI+ for the lifetime of one object. The constructor looks up every routine before it calls
 * startup, and token_ becomes nonzero only if that call succeeds. Started() and the destructor
 * both go by that token, so a session that never started is not shut down.
 */
#include "GdiPlusSession.h"

namespace imaging {

GdiPlusSession::GdiPlusSession() : library_(LoadLibraryExW(L"gdiplus.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    decltype(&Gdiplus::GdiplusStartup) startup = nullptr;
    GdiPlusRoutines& a = api_;
    const bool complete =
        Find(startup, "GdiplusStartup") && Find(shutdown_, "GdiplusShutdown") &&
        Find(a.loadFromStream, "GdipLoadImageFromStream") && Find(a.getBounds, "GdipGetImageBounds") &&
        Find(a.getPixelFormat, "GdipGetImagePixelFormat") && Find(a.createFromScan0, "GdipCreateBitmapFromScan0") &&
        Find(a.createFromGdiDib, "GdipCreateBitmapFromGdiDib") && Find(a.graphicsOf, "GdipGetImageGraphicsContext") &&
        Find(a.drawRectRect, "GdipDrawImageRectRectI") && Find(a.deleteGraphics, "GdipDeleteGraphics") &&
        Find(a.encodersSize, "GdipGetImageEncodersSize") && Find(a.encoders, "GdipGetImageEncoders") &&
        Find(a.saveToStream, "GdipSaveImageToStream") && Find(a.dispose, "GdipDisposeImage");
    // The && chain stops at the first missing name, leaving later table entries null, so callers
    // must check Started() before using Api().
    if (!complete) return;
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, background thread on
    ULONG_PTR token = 0;
    if (startup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiPlusSession::~GdiPlusSession() {
    if (token_) shutdown_(token_);  // before the library goes
}

}  // namespace imaging
