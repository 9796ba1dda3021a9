#pragma once
// GDI+ for the Windows half of the PNG code (decoding attempt and encoder):
// loaded from the system folder only, at run time (a program that never
// touches PNG never loads it), and started for the length of one load or
// save. The flat API's routines are looked up by name.
#include <windows.h>
#include <objidl.h>
// GDI+ flat API types from the platform headers; the functions themselves
// are looked up at run time.
#include <gdiplus.h>

#include "Handles.h"

namespace imaging {

class GdiPlusSession {
public:
    // Loads gdiplus.dll and starts it; Started() tells whether both worked.
    GdiPlusSession();
    ~GdiPlusSession();
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;

    bool Started() const { return token_ != 0; }

    // The routine of that name into `routine`; false when it is missing.
    template <typename F>
    bool Find(F& routine, const char* name) const {
        routine = win::RoutineOf<F>(library_.Get(), name);
        return routine != nullptr;
    }

private:
    win::Module library_;
    ULONG_PTR token_ = 0;
    decltype(&Gdiplus::GdiplusShutdown) shutdown_ = nullptr;
};

}  // namespace imaging
