// Owners for the GDI handles the control host and the controls create, so no
// path can leak one, and a guard that puts back what a SelectObject displaced.
#pragma once

#include <windows.h>

#include <utility>

namespace controls {

// Owns one GDI object (pen, brush, font, bitmap, region) and deletes it.
template <typename Handle>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(Handle h) : h_(h) {}
    ~GdiObject() { Reset(); }
    GdiObject(GdiObject&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Gives the handle away (a region handed to SetWindowRgn belongs to the window).
    Handle Release() { return std::exchange(h_, nullptr); }
    void Reset(Handle h = nullptr) {
        if (h_) DeleteObject(h_);
        h_ = h;
    }

private:
    Handle h_ = nullptr;
};

using Pen = GdiObject<HPEN>;
using Brush = GdiObject<HBRUSH>;
using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;
using Region = GdiObject<HRGN>;

// Owns a memory device context made with CreateCompatibleDC.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith = nullptr) : h_(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() {
        if (h_) DeleteDC(h_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HDC h_;
};

// A window's device context from GetDC, released with ReleaseDC.
class WindowDC {
public:
    explicit WindowDC(HWND hwnd) : hwnd_(hwnd), h_(GetDC(hwnd)) {}
    ~WindowDC() {
        if (h_) ReleaseDC(hwnd_, h_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HWND hwnd_;
    HDC h_;
};

// Selects an object into a DC for the guard's lifetime, then selects back
// whatever it displaced.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectGuard() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace controls
