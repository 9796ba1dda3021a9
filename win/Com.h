// Owner of one COM interface reference, and OLE initialised for a scope.
#pragma once

#include <ole2.h>
#include <unknwn.h>

#include <utility>

namespace win {

// Released on destruction. Copying adds a reference (both copies then hold
// one), moving hands the one reference over.
template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already holds (no AddRef).
    explicit ComRef(T* adopted) : p_(adopted) {}
    ComRef(const ComRef& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComRef(ComRef&& other) noexcept : p_(other.Release()) {}
    ComRef& operator=(ComRef other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComRef() { Reset(); }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Gives the reference away; the caller releases it.
    T* Release() { return std::exchange(p_, nullptr); }
    void Reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    // For functions that hand out a new reference through T**: whatever
    // was held is released first.
    T** Receive() {
        Reset();
        return &p_;
    }
    // The same for functions that take void** (QueryInterface, OleLoadPicture).
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

private:
    T* p_ = nullptr;
};

// Makes sure OLE is initialised on this thread for the scope: the platform
// picture loader needs it, and a caller that never initialised OLE must not
// make the loader crash. Balanced only when this call did the initialising.
class ScopedOleInit {
public:
    ScopedOleInit() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~ScopedOleInit() {
        if (initialised_) OleUninitialize();
    }
    ScopedOleInit(const ScopedOleInit&) = delete;
    ScopedOleInit& operator=(const ScopedOleInit&) = delete;

private:
    bool initialised_;
};

}  // namespace win
