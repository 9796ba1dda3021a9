// Owners for the handles the programs, controls and image library make:
// kernel objects, GDI objects, device contexts, icons, modules and global
// memory blocks, and a guard that puts back what a SelectObject displaced.
//
// Every owner is move-only and speaks the same way: Get() lends the handle,
// Release() gives it away (to a window, the clipboard, a stream), Reset()
// closes what is held and takes another, and `if (owner)` asks whether
// anything usable is held.
#pragma once

#include <windows.h>

#include <utility>

namespace win {

// One owner template; `Traits` says what "nothing" is, which values are
// usable and how a usable one is given back to the system.
template <typename Traits>
class Owner {
public:
    using Handle = typename Traits::Handle;

    Owner() = default;
    explicit Owner(Handle h) : h_(h) {}
    ~Owner() { Reset(); }
    Owner(Owner&& other) noexcept : h_(other.Release()) {}
    Owner& operator=(Owner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    Handle Get() const { return h_; }
    explicit operator bool() const { return Traits::Usable(h_); }
    Handle Release() { return std::exchange(h_, Traits::None()); }
    // Taking the handle already held again must not close it.
    void Reset(Handle h = Traits::None()) {
        if (h == h_) return;
        const Handle old = std::exchange(h_, h);
        if (Traits::Usable(old)) Traits::Close(old);
    }

private:
    Handle h_ = Traits::None();
};

// The traits of the handles for which null is "nothing" and `Release` gives
// a usable one back to the system.
template <typename H, auto Release>
struct NullMeansNone {
    using Handle = H;
    static Handle None() { return nullptr; }
    static bool Usable(Handle h) { return h != nullptr; }
    static void Close(Handle h) { Release(h); }
};

// Kernel objects (files, processes, mutexes...). The API fails some calls
// with null and others with INVALID_HANDLE_VALUE; both mean "nothing owned".
struct KernelHandleTraits : NullMeansNone<HANDLE, &CloseHandle> {
    static bool Usable(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
};
using KernelHandle = Owner<KernelHandleTraits>;

template <typename H>
using GdiObject = Owner<NullMeansNone<H, &DeleteObject>>;
using Pen = GdiObject<HPEN>;
using Brush = GdiObject<HBRUSH>;
using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;
using Region = GdiObject<HRGN>;
using Palette = GdiObject<HPALETTE>;

// Icons and cursors made by CreateIconIndirect or CopyImage (not shared ones).
using Icon = Owner<NullMeansNone<HICON, &DestroyIcon>>;
// Cursors loaded on their own (LoadImage without LR_SHARED).
using Cursor = Owner<NullMeansNone<HCURSOR, &DestroyCursor>>;

// A DLL this code loaded itself.
using Module = Owner<NullMeansNone<HMODULE, &FreeLibrary>>;

// A routine of a loaded module as the function pointer type `F`; null when
// the module or the routine is missing.
template <typename F>
F RoutineOf(HMODULE module, const char* name) {
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// A global memory block (clipboard data, memory streams).
using GlobalMemory = Owner<NullMeansNone<HGLOBAL, &GlobalFree>>;

// A memory device context, made by the constructor with CreateCompatibleDC
// and deleted with DeleteDC.
class MemoryDC : public Owner<NullMeansNone<HDC, &DeleteDC>> {
public:
    explicit MemoryDC(HDC compatibleWith = nullptr) : Owner(CreateCompatibleDC(compatibleWith)) {}
};

// A window's device context from GetDC (the screen's for a null window),
// given back with ReleaseDC to the same window.
class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), h_(GetDC(window)) {}
    ~WindowDC() { Reset(); }
    WindowDC(WindowDC&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), h_(std::exchange(other.h_, nullptr)) {}
    WindowDC& operator=(WindowDC&& other) noexcept {
        if (this != &other) {
            Reset();
            window_ = std::exchange(other.window_, nullptr);
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC Get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    void Reset() {
        if (h_) ReleaseDC(window_, std::exchange(h_, nullptr));
    }

private:
    HWND window_;
    HDC h_;
};

// The whole screen's device context.
class ScreenDC : public WindowDC {
public:
    ScreenDC() : WindowDC(nullptr) {}
};

// Objects selected into one DC. The first object a Select displaced is put
// back when the selection ends (Restore or the end of the scope), however
// many objects were selected in between, so the owners of the selected
// objects can delete them afterwards.
class Selection {
public:
    explicit Selection(HDC dc = nullptr) : dc_(dc) {}
    Selection(HDC dc, HGDIOBJ object) : dc_(dc) { Select(object); }
    ~Selection() { Restore(); }
    Selection(Selection&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr)), original_(std::exchange(other.original_, nullptr)) {}
    Selection& operator=(Selection&& other) noexcept {
        if (this != &other) {
            Restore();
            dc_ = std::exchange(other.dc_, nullptr);
            original_ = std::exchange(other.original_, nullptr);
        }
        return *this;
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

    // False (and nothing changed) when there is no DC or object, or GDI refuses.
    bool Select(HGDIOBJ object) {
        if (!dc_ || !object) return false;
        const HGDIOBJ displaced = SelectObject(dc_, object);
        if (!displaced || displaced == HGDI_ERROR) return false;
        if (!original_) original_ = displaced;
        return true;
    }
    void Restore() {
        if (original_) SelectObject(dc_, std::exchange(original_, nullptr));
    }

private:
    HDC dc_;
    HGDIOBJ original_ = nullptr;
};

}  // namespace win
