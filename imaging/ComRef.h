#pragma once
// Owner of one COM interface reference (Windows only). Released on
// destruction; copying adds a reference, moving hands it over.
#include <unknwn.h>

#include <utility>

namespace imaging {

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already holds (no AddRef).
    explicit ComRef(T* adopted) : p_(adopted) {}
    ComRef(const ComRef& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComRef() { Reset(); }

    void Reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For functions that hand out a new reference through T**.
    T** Receive() {
        Reset();
        return &p_;
    }

private:
    T* p_ = nullptr;
};

}  // namespace imaging

#include <ole2.h>

namespace imaging {

// Makes sure OLE is initialised on this thread for the scope: the platform
// picture loader needs it, and a caller that never initialised OLE must not
// make the loader crash. Balanced only when this call did the initialising.
class ScopedComInit {
public:
    ScopedComInit() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~ScopedComInit() {
        if (initialised_) OleUninitialize();
    }
    ScopedComInit(const ScopedComInit&) = delete;
    ScopedComInit& operator=(const ScopedComInit&) = delete;

private:
    bool initialised_;
};

}  // namespace imaging
