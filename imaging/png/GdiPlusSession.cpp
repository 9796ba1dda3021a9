#include "GdiPlusSession.h"

namespace imaging {

GdiPlusSession::GdiPlusSession() : library_(LoadLibraryExW(L"gdiplus.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    decltype(&Gdiplus::GdiplusStartup) startup = nullptr;
    if (!Find(startup, "GdiplusStartup") || !Find(shutdown_, "GdiplusShutdown")) return;
    Gdiplus::GdiplusStartupInput input;  // version 1, no callback, background thread on
    ULONG_PTR token = 0;
    if (startup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GdiPlusSession::~GdiPlusSession() {
    if (token_) shutdown_(token_);  // before the library goes
}

}  // namespace imaging
